// Thumbnail loading figures for one folder:
//
//   bench_thumbs FOLDER
//
// Shows a thumbnail window with six visible cells (2 x 3), points it at FOLDER
// and prints the time until the first screenful is done, the time for every
// item, the time per file, the peak resident memory and the longest time the
// user-interface thread's event loop went without running a 1 ms timer while
// loading. When built with libjpeg it then decodes the folder's JPEGs at 1/8
// scale with libjpeg alone, the floor any thumbnail loader has to work against.
#include "pages/ThumbnailWnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifdef SLEEVIX_HAVE_LIBJPEG
#include <csetjmp>
#include <jpeglib.h>
#endif

namespace {

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

#ifdef SLEEVIX_HAVE_LIBJPEG
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Decodes one file at 1/8 scale into RGB lines; false when it can't.
bool DecodeEighth(const QString& path, std::vector<unsigned char>& buffer)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return false;
    jpeg_decompress_struct info{};
    ErrorManager error{};
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = OnJpegError;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * info.output_components;
    buffer.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = buffer.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

// Decodes every JPEG of the folder at 1/8 scale; the time in ms.
double DecodeFolderEighth(const QString& folder, int& decoded)
{
    std::vector<unsigned char> buffer;
    decoded = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QString& path : CThumbnailWnd::ScanFolder(folder)) {
        if (path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) && DecodeEighth(path, buffer))
            ++decoded;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "not a folder: %s\n", argv[1]);
        return 2;
    }

    CThumbnailWnd wnd;
    wnd.show();
    for (int k = 0; k < 4; ++k) { // a client area of 200 x 400: 2 columns, 3 rows
        QCoreApplication::processEvents();
        const QSize vp = wnd.viewport()->size();
        wnd.resize(wnd.size() + QSize(200 - vp.width(), 400 - vp.height()));
    }
    QCoreApplication::processEvents();
    const double rssBefore = PeakRssMb();

    QElapsedTimer clock;
    qint64 firstScreenNs = -1, allNs = -1, lastTickNs = 0, maxGapNs = 0;
    bool loading = false;
    auto checkFirstScreen = [&] {
        if (!loading || firstScreenNs >= 0)
            return;
        const int n = std::min(wnd.GetVisibleCount(), wnd.GetItemCount());
        for (int i = 0; i < n; ++i)
            if (wnd.GetItemState(i) == CThumbnailWnd::ItemState::Pending)
                return;
        firstScreenNs = clock.nsecsElapsed();
    };
#ifdef SLEEVIX_HAVE_LIBJPEG
    int decodedBefore = 0;
#endif
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        maxGapNs = std::max(maxGapNs, now - lastTickNs);
        lastTickNs = now;
        checkFirstScreen();
    });
    QObject::connect(&wnd, &CThumbnailWnd::thumbnailLoaded, [&](int) { checkFirstScreen(); });
    QObject::connect(&wnd, &CThumbnailWnd::loaderFinished, [&] {
        checkFirstScreen();
        allNs = clock.nsecsElapsed();
        ticker.stop();
        QCoreApplication::quit();
    });

    // The same timer with nothing loading: what the machine's scheduler alone
    // costs the event loop, to read the gap figure against.
    clock.start();
    ticker.start();
    QTimer::singleShot(1000, &app, &QCoreApplication::quit);
    app.exec();
    ticker.stop();
    const qint64 idleGapNs = maxGapNs;
    maxGapNs = 0;

#ifdef SLEEVIX_HAVE_LIBJPEG
    const double baseBeforeMs = DecodeFolderEighth(folder, decodedBefore);
#endif

    loading = true;
    clock.start();
    wnd.SetFolder(folder);
    wnd.UpdateScrollRange();
    const qint64 scanNs = clock.nsecsElapsed();
    lastTickNs = scanNs;
    ticker.start();
    app.exec();

    const int n = wnd.GetItemCount();
    int loaded = 0, failed = 0;
    for (int i = 0; i < n; ++i) {
        loaded += wnd.GetItemState(i) == CThumbnailWnd::ItemState::Loaded ? 1 : 0;
        failed += wnd.GetItemState(i) == CThumbnailWnd::ItemState::Failed ? 1 : 0;
    }
    const double allMs = double(allNs) / 1e6;
    std::printf("folder                      %s\n", argv[1]);
    std::printf("items                       %d (%d loaded, %d failed)\n", n, loaded, failed);
    std::printf("scan on the UI thread       %.1f ms\n", double(scanNs) / 1e6);
    std::printf("first screenful (6 cells)   %.1f ms\n", double(firstScreenNs) / 1e6);
    std::printf("all items                   %.1f ms\n", allMs);
    std::printf("per file                    %.2f ms\n", n > 0 ? allMs / n : 0.0);
    std::printf("longest UI event-loop gap   %.1f ms while loading, %.1f ms idle (1 ms timer)\n",
                double(maxGapNs) / 1e6, double(idleGapNs) / 1e6);
    std::printf("peak resident memory        %.1f MB (%.1f MB before loading)\n", PeakRssMb(), rssBefore);

#ifdef SLEEVIX_HAVE_LIBJPEG
    // Decoded once before and once after the thumbnails, so that a change in
    // the machine's load during the run shows.
    int decoded = 0;
    const double baseAfterMs = DecodeFolderEighth(folder, decoded);
    const double baseMs = (baseBeforeMs + baseAfterMs) / 2;
    std::printf("libjpeg 1/8 baseline        %.1f ms before, %.1f ms after, for %d JPEGs (%.2f ms per file)\n",
                baseBeforeMs, baseAfterMs, decoded, decoded > 0 ? baseMs / decoded : 0.0);
    if (decoded > 0 && decoded == n && decodedBefore == decoded)
        std::printf("thumbnails / baseline       %.2f x\n", allMs / baseMs);
#else
    std::printf("libjpeg baseline            not built (libjpeg not found)\n");
#endif
    return 0;
}
