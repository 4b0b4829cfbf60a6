// Thumbnail loading figures for one folder, the window's loader side by side
// with the strategy it replaced:
//
//   bench_thumbs FOLDER [--rounds N]
//
// "before" is the earlier strategy, rebuilt here as a model: the folder is
// listed on the user-interface thread inside SetFolder, every item gets a full
// 80 x 97 slot for as long as the folder is shown, and one thread decodes the
// items in list order with the decode size that covers the cell. "after" is
// CThumbnailWnd as it is. Each runs in a child process of its own, so that peak
// memory is its own. Both show six visible cells (2 x 3) and print the time to
// the first screenful, the time per decoded file, the longest time the
// user-interface thread's event loop went without running a 1 ms timer (the
// listing included), the time until the cells show after jumps to eight places
// in the folder, and the peak resident memory; beside the wall-clock times,
// CPU times that a busy machine does not blur: the first screenful's, the
// loader thread's per file, and the user-interface thread's longest step
// between two ticks. When built with libjpeg the folder's JPEGs are also
// decoded at 1/8 scale with libjpeg alone: the floor any thumbnail loader works
// against; and at the scale the loader itself must use (a picture less than
// eight times its cell cannot be shrunk by 1/8), the floor that says what is
// left to win. With --rounds N the loader's run and the floor are then repeated N
// times more, one after the other, and the median of the N ratios of their CPU
// times per file is printed with its range: a shared machine's load changes
// from one moment to the next, and each ratio is taken at one moment. The
// ratio is given twice: for the first fill of the cache, and for the refills
// after the jumps, which take the memory of the thumbnails that left it.
#include "bench_clock.h"
#include "pages/ThumbnailWnd.h"
#include "pictures/Picture.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#ifdef SLEEVIX_HAVE_LIBJPEG
#include <csetjmp>
#include <jpeglib.h>
#endif

namespace {

// CPU time of the whole process (every thread), in ms.
double ProcessCpuMs()
{
    return BenchClockMs(CLOCK_PROCESS_CPUTIME_ID);
}

// CPU time of the calling thread, in ms.
double ThreadCpuMs()
{
    return BenchClockMs(CLOCK_THREAD_CPUTIME_ID);
}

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

// The scale the loader decodes a w x h JPEG at for a thumbnail cell: the
// smallest of libjpeg's power-of-two steps (down to 1/8) that still covers the
// picture fitted into the cell. A picture smaller than its cell is decoded whole.
unsigned LoaderDenominator(unsigned w, unsigned h)
{
    const QSize full{int(w), int(h)};
    QSize want = full;
    const QSize scaled = full.scaled(QSize(thumbgrid::kThumbWidth, thumbgrid::kThumbHeight), Qt::KeepAspectRatio);
    if (scaled.width() < want.width() && scaled.height() < want.height())
        want = scaled;
    unsigned step = 1;
    while (step < 8 && int(w / (step * 2)) >= want.width() && int(h / (step * 2)) >= want.height())
        step *= 2;
    return step;
}

// Decodes one file at 1/8 scale, or at the scale the loader uses, into RGB
// lines; false when it can't.
bool DecodeScaled(const QString& path, std::vector<unsigned char>& buffer, bool loaderScale)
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
    info.scale_denom = loaderScale ? LoaderDenominator(info.image_width, info.image_height) : 8;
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

// Decodes the first `limit` JPEGs of the folder at 1/8 scale (or the loader's);
// the time in ms, the listing left out (the loader's figure starts after its
// listing too).
double DecodeFolderScaled(const QString& folder, int limit, int& decoded, double& cpuMs, bool loaderScale = false)
{
    std::vector<unsigned char> buffer;
    decoded = 0;
    const QStringList paths = CThumbnailWnd::ScanFolder(folder);
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = ThreadCpuMs();
    for (const QString& path : paths) {
        if (decoded >= limit)
            break;
        if (path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) && DecodeScaled(path, buffer, loaderScale))
            ++decoded;
    }
    cpuMs = ThreadCpuMs() - cpuStart;
    return double(timer.nsecsElapsed()) / 1e6;
}
#endif

// The folder's files as the earlier strategy listed them: the directory's own
// order, the four extensions it knew.
QStringList DirectoryOrderScan(const QString& folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString suffix = it.fileInfo().suffix().toUpper();
        if (!it.fileInfo().isDir() && (suffix == "BMP" || suffix == "JPG" || suffix == "WMF" || suffix == "GIF"))
            paths.append(it.filePath());
    }
    return paths;
}

// The earlier strategy, as a model with the same observable costs: listing on
// the calling thread, a full slot per item kept for the folder's lifetime,
// list order, and the decode size that covers the 80 x 97 cell.
class LegacyGrid : public QObject {
public:
    ~LegacyGrid() override
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    void SetFolder(const QString& folder)
    {
        m_paths = DirectoryOrderScan(folder);
        const size_t n = size_t(m_paths.size());
        m_state = std::make_unique<std::atomic<int>[]>(n);
        constexpr size_t kPerStrip = 200;
        for (size_t s = 0; s < (n + kPerStrip - 1) / kPerStrip; ++s)
            m_strips.emplace_back(new std::uint32_t[kPerStrip * kSlot]); // left uninitialised, as it was
        m_thread = std::thread([this] { Run(); });
    }
    int Count() const { return int(m_paths.size()); }
    bool Done(int i) const { return m_state[size_t(i)].load(std::memory_order_acquire) != 0; }
    std::function<void(int)> onLoaded;
    std::function<void()> onFinished;

private:
    static constexpr int kW = thumbgrid::kThumbWidth, kH = thumbgrid::kThumbHeight;
    static constexpr size_t kSlot = size_t(kW) * kH;
    void Run()
    {
        for (int i = 0; i < Count() && !m_stop; ++i) {
            CPicture picture;
            // The cell-covering size: 129 x 97 for the 4:3 pictures of the bench folders.
            if (picture.Load(m_paths[i], QSize(129, 97))) {
                const QSize fit = CThumbnailWnd::FitThumbnail(picture, kW, kH);
                QImage slot(reinterpret_cast<uchar*>(m_strips[size_t(i) / 200].get() + (size_t(i) % 200) * kSlot), kW,
                            kH, kW * 4, QImage::Format_RGB32);
                slot.fill(Qt::black);
                if (!fit.isEmpty()) {
                    QPainter painter(&slot);
                    picture.RenderTo(painter, QRectF(0, 0, fit.width(), fit.height()));
                }
            }
            m_state[size_t(i)].store(1, std::memory_order_release);
            QMetaObject::invokeMethod(
                this,
                [this, i] {
                    if (onLoaded)
                        onLoaded(i);
                },
                Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (onFinished)
                    onFinished();
            },
            Qt::QueuedConnection);
    }
    QStringList m_paths;
    std::unique_ptr<std::atomic<int>[]> m_state;
    std::vector<std::unique_ptr<std::uint32_t[]>> m_strips;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Runs one strategy in this process and prints its figures as key=value lines.
int RunOne(QApplication& app, const QString& folder, bool before)
{
    constexpr int kVisible = 6;
    CThumbnailWnd wnd;
    LegacyGrid legacy;
    if (!before) {
        // The scroll bar always there, so that the grid keeps its 2 x 3 cells.
        wnd.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        wnd.show();
        for (int k = 0; k < 4; ++k) { // a client area of 200 x 400: 2 columns, 3 rows
            QCoreApplication::processEvents();
            const QSize vp = wnd.viewport()->size();
            wnd.resize(wnd.size() + QSize(200 - vp.width(), 400 - vp.height()));
        }
        QCoreApplication::processEvents();
    }
    auto count = [&] { return before ? legacy.Count() : wnd.GetItemCount(); };
    int top = 0;
    auto shown = [&] {
        const int n = std::min(top + kVisible, count());
        if (n <= top)
            return false;
        for (int i = top; i < n; ++i) {
            if (before ? !legacy.Done(i) : wnd.GetItemState(i) == CThumbnailWnd::ItemState::Pending)
                return false;
        }
        return true;
    };

    QElapsedTimer clock;
    qint64 firstScreenNs = -1, doneNs = -1, lastTickNs = 0, maxGapNs = 0;
    double doneCpuMs = -1, listedCpuMs = -1;
    std::atomic<int> decoded{0};
    // Decoding time alone: from the first decode past the first screenful (the
    // loader has handed every name over by then) to the end of loading.
    std::atomic<qint64> restStartNs{-1};
    std::atomic<double> restStartCpuMs{0};
    // The loader thread's own CPU time from that decode to the start of the
    // last one: what decoding costs, without the event loop's share.
    std::atomic<double> loaderStartCpuMs{0}, loaderLastCpuMs{0};
    std::atomic<int> loaderFiles{0};
    // The same while the loader fills the cache again after the jumps below:
    // it then takes the memory of the thumbnails that left the cache, as in a
    // long browse, where the first fill also pays for memory never used before.
    std::atomic<bool> jumping{false};
    std::atomic<int> refillDecodes{0}, refillFiles{0};
    std::atomic<double> refillStartCpuMs{0}, refillLastCpuMs{0};
    if (!before)
        wnd.SetLoadObserver([&](int, const QString&) {
            if (jumping.load()) {
                const int j = refillDecodes++;
                if (j == 0) {
                    refillStartCpuMs = ThreadCpuMs();
                } else if (j % 16 == 0) {
                    refillLastCpuMs = ThreadCpuMs();
                    refillFiles = j;
                }
                return;
            }
            const int n = decoded.load();
            if (n == kVisible) {
                restStartNs = clock.nsecsElapsed();
                restStartCpuMs = ProcessCpuMs();
                loaderStartCpuMs = ThreadCpuMs();
            } else if (n > kVisible && (n - kVisible) % 16 == 0) {
                // Reading the thread's clock is a system call that costs about
                // a tenth of decoding a tiny file: sampled, it stays out of the figure.
                loaderLastCpuMs = ThreadCpuMs();
                loaderFiles = n - kVisible;
            }
            ++decoded;
        });
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    // The user-interface thread's own CPU time between two ticks: its longest
    // step, whatever the scheduler adds on a busy machine.
    double lastTickCpuMs = ThreadCpuMs(), maxStepCpuMs = 0, firstScreenCpuMs = -1, setStartCpuMs = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        maxGapNs = std::max(maxGapNs, now - lastTickNs);
        lastTickNs = now;
        const double cpu = ThreadCpuMs();
        maxStepCpuMs = std::max(maxStepCpuMs, cpu - lastTickCpuMs);
        lastTickCpuMs = cpu;
        if (firstScreenNs < 0 && shown()) {
            firstScreenNs = now;
            firstScreenCpuMs = ProcessCpuMs() - setStartCpuMs;
        }
    });
    qint64 scannedNs = -1;
    QObject::connect(&wnd, &CThumbnailWnd::folderScanned, [&] { scannedNs = clock.nsecsElapsed(); });
    bool finished = false;
    auto onFinished = [&] {
        finished = true;
        if (doneNs < 0) {
            doneNs = clock.nsecsElapsed();
            doneCpuMs = ProcessCpuMs();
        }
        if (firstScreenNs < 0 && shown())
            firstScreenNs = doneNs;
    };
    legacy.onFinished = onFinished;
    QObject::connect(&wnd, &CThumbnailWnd::loaderFinished, onFinished);
    qint64 listedNs = -1;
    int decodedAtListed = 0;
    auto waitFor = [&](auto predicate, int limitMs) {
        QElapsedTimer t;
        t.start();
        // Waits for the next event (the 1 ms ticker at the latest). The overload
        // with a time limit never waits: it would spin a core, which the loader
        // and the other processes of a small machine then lack.
        while (!predicate() && t.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return predicate();
    };

    // The same timer with nothing loading: what the machine's scheduler alone
    // costs the event loop, to read the gap figures against.
    clock.start();
    ticker.start();
    const double idleCpuStartMs = ThreadCpuMs();
    waitFor([&] { return clock.elapsed() >= 1000; }, 2000);
    const double idleUiCpuMs = (ThreadCpuMs() - idleCpuStartMs) * 1000.0 / double(std::max<qint64>(1, clock.elapsed()));
    const qint64 idleGapNs = maxGapNs;
    const double idleStepCpuMs = maxStepCpuMs;
    maxGapNs = 0;
    maxStepCpuMs = 0;

    // Load: the ticker runs across SetFolder, so a listing on this thread shows as a gap.
    clock.start();
    lastTickNs = 0;
    QCoreApplication::processEvents();
    const qint64 setStartNs = clock.nsecsElapsed();
    setStartCpuMs = ProcessCpuMs();
    lastTickCpuMs = ThreadCpuMs();
    if (before) {
        legacy.SetFolder(folder);
    } else {
        wnd.SetFolder(folder);
        wnd.UpdateScrollRange();
    }
    const qint64 setFolderNs = clock.nsecsElapsed() - setStartNs;
    if (before) {
        listedNs = clock.nsecsElapsed();
        listedCpuMs = ProcessCpuMs();
    }
    waitFor([&] { return finished; }, 600000);
    if (!before) // the jumps go through the whole folder
        waitFor([&] { return wnd.IsScanComplete(); }, 600000);
    const qint64 loadGapNs = maxGapNs;
    const double loadStepCpuMs = maxStepCpuMs;
    if (before)
        scannedNs = setStartNs + setFolderNs;
    const int decodedLoad = before ? legacy.Count() : decoded.load();
    if (!before && restStartNs.load() >= 0) {
        listedNs = restStartNs.load();
        listedCpuMs = restStartCpuMs.load();
        decodedAtListed = kVisible;
    }
    const int decodedAfterListing = decodedLoad - decodedAtListed;
    const double perFileMs = decodedAfterListing > 0 ? double(doneNs - listedNs) / 1e6 / decodedAfterListing : 0.0;
    const double cpuPerFileMs = decodedAfterListing > 0 ? (doneCpuMs - listedCpuMs) / decodedAfterListing : 0.0;
    const double loaderCpuPerFileMs =
        loaderFiles.load() > 0 ? (loaderLastCpuMs.load() - loaderStartCpuMs.load()) / loaderFiles.load() : 0.0;
    const double peakAfterLoad = PeakRssMb();

    // Jumps to eight places, each waiting until its six cells show.
    jumping = true;
    std::vector<double> jumpMs;
    std::uint64_t seed = 12345;
    const int rows = (count() + 1) / 2;
    for (int k = 0; k < 8 && rows > 3; ++k) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const int row = int((seed >> 33) % std::uint64_t(rows - 2));
        QElapsedTimer t;
        t.start();
        top = row * 2;
        if (!before) {
            QScrollBar* bar = wnd.verticalScrollBar();
            bar->setSliderDown(true);
            bar->setSliderPosition(row);
            bar->setSliderDown(false);
            top = wnd.GetTopIndex();
        }
        waitFor(shown, 60000);
        jumpMs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!before) // let the cache settle before the next jump (a jump inside it brings no work)
            waitFor([&] { return !wnd.IsLoaderRunning(); }, 60000);
    }
    ticker.stop();
    std::sort(jumpMs.begin(), jumpMs.end());

    int loaded = 0;
    if (!before)
        for (int i = 0; i < wnd.GetItemCount(); ++i)
            loaded += wnd.GetItemState(i) == CThumbnailWnd::ItemState::Loaded ? 1 : 0;
    std::printf("items=%d\n", count());
    std::printf("setfolder_ms=%.1f\n", double(setFolderNs) / 1e6);
    std::printf("first_screen_ms=%.1f\n", double(firstScreenNs) / 1e6);
    std::printf("first_screen_cpu_ms=%.1f\n", firstScreenCpuMs);
    std::printf("scanned_ms=%.1f\n", double(scannedNs) / 1e6);
    std::printf("load_ms=%.1f\n", double(doneNs) / 1e6);
    std::printf("decoded=%d\n", decodedLoad);
    std::printf("per_file_ms=%.4f\n", perFileMs);
    std::printf("cpu_per_file_ms=%.4f\n", cpuPerFileMs);
    std::printf("loader_cpu_per_file_ms=%.4f\n", loaderCpuPerFileMs);
    std::printf("refill_loader_cpu_per_file_ms=%.4f\n",
                refillFiles.load() > 0 ? (refillLastCpuMs.load() - refillStartCpuMs.load()) / refillFiles.load() : 0.0);
    std::printf("gap_load_ms=%.1f\n", double(loadGapNs) / 1e6);
    std::printf("gap_all_ms=%.1f\n", double(maxGapNs) / 1e6);
    std::printf("gap_idle_ms=%.1f\n", double(idleGapNs) / 1e6);
    std::printf("step_cpu_load_ms=%.1f\n", loadStepCpuMs);
    std::printf("step_cpu_idle_ms=%.1f\n", idleStepCpuMs);
    std::printf("ui_cpu_idle_ms_per_s=%.1f\n", idleUiCpuMs);
    std::printf("jump_median_ms=%.1f\n", jumpMs.empty() ? 0.0 : jumpMs[jumpMs.size() / 2]);
    std::printf("jump_worst_ms=%.1f\n", jumpMs.empty() ? 0.0 : jumpMs.back());
    std::printf("held_at_end=%d\n", before ? legacy.Count() : loaded);
    std::printf("peak_after_load_mb=%.1f\n", peakAfterLoad);
    std::printf("peak_mb=%.1f\n", PeakRssMb());
    (void)app;
    return 0;
}

QMap<QString, QString> RunChild(const char* self, const QString& folder, const char* mode)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(self), {folder, QStringLiteral("--one"), QString::fromLatin1(mode)});
    QMap<QString, QString> values;
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "the %s run failed\n", mode);
        return values;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromLatin1(line.left(eq)), QString::fromLatin1(line.mid(eq + 1)));
    }
    return values;
}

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
    if (argc >= 4 && QByteArray(argv[2]) == "--one")
        return RunOne(app, folder, QByteArray(argv[3]) == "before");
    int rounds = 0;
    if (argc >= 4 && QByteArray(argv[2]) == "--rounds") {
        rounds = std::atoi(argv[3]);
        if (rounds < 1) {
            std::fprintf(stderr, "--rounds needs a count of at least 1\n");
            return 2;
        }
    }

    const QMap<QString, QString> before = RunChild(argv[0], folder, "before");
    const QMap<QString, QString> after = RunChild(argv[0], folder, "after");
    if (before.isEmpty() || after.isEmpty())
        return 1;
    struct Row {
        const char* label;
        const char* key;
    };
    const Row rows[] = {
        {"items", "items"},
        {"SetFolder call (ms)", "setfolder_ms"},
        {"first screenful, 6 cells (ms)", "first_screen_ms"},
        {"first screenful, CPU all threads (ms)", "first_screen_cpu_ms"},
        {"every name listed in the window (ms)", "scanned_ms"},
        {"loading done (ms)", "load_ms"},
        {"files decoded", "decoded"},
        {"per decoded file past the first screen (ms)", "per_file_ms"},
        {"CPU per decoded file, all threads (ms)", "cpu_per_file_ms"},
        {"CPU per decoded file, loader thread (ms)", "loader_cpu_per_file_ms"},
        {"the same, refills after the jumps (ms)", "refill_loader_cpu_per_file_ms"},
        {"longest UI event-loop gap, loading (ms)", "gap_load_ms"},
        {"longest UI event-loop gap, all (ms)", "gap_all_ms"},
        {"longest UI event-loop gap, idle (ms)", "gap_idle_ms"},
        {"longest UI-thread step, CPU, loading (ms)", "step_cpu_load_ms"},
        {"longest UI-thread step, CPU, idle (ms)", "step_cpu_idle_ms"},
        {"UI-thread CPU with nothing loading (ms/s)", "ui_cpu_idle_ms_per_s"},
        {"cells shown after a jump, median (ms)", "jump_median_ms"},
        {"cells shown after a jump, worst (ms)", "jump_worst_ms"},
        {"thumbnails held at the end", "held_at_end"},
        {"peak resident memory (MB)", "peak_mb"},
    };
    std::printf("folder %s\n", argv[1]);
    std::printf("%-42s %14s %14s\n", "", "before", "after");
    for (const Row& r : rows)
        std::printf("%-42s %14s %14s\n", r.label, qPrintable(before.value(QString::fromLatin1(r.key))),
                    qPrintable(after.value(QString::fromLatin1(r.key))));

#ifdef SLEEVIX_HAVE_LIBJPEG
    // The same number of files as "after" decoded, so that the per-file floor
    // compares like with like.
    const int limit = std::max(1, after.value(QStringLiteral("decoded")).toInt());
    int decoded = 0;
    double baseCpuMs = 0;
    const double baseMs = DecodeFolderScaled(folder, limit, decoded, baseCpuMs);
    const double basePer = decoded > 0 ? baseMs / decoded : 0.0;
    const double baseCpuPer = decoded > 0 ? baseCpuMs / decoded : 0.0;
    std::printf("libjpeg 1/8 floor: %.4f ms per file (CPU %.4f ms) over %d JPEGs\n", basePer, baseCpuPer, decoded);
    if (basePer > 0)
        std::printf("%-42s %14.2f %14.2f\n", "per decoded file / floor",
                    before.value("per_file_ms").toDouble() / basePer, after.value("per_file_ms").toDouble() / basePer);
    if (baseCpuPer > 0)
        std::printf("%-42s %14.2f %14.2f\n", "CPU per decoded file / floor CPU",
                    before.value("cpu_per_file_ms").toDouble() / baseCpuPer,
                    after.value("cpu_per_file_ms").toDouble() / baseCpuPer);
    if (baseCpuPer > 0) {
        std::printf("%-42s %14s %14.2f\n", "loader CPU per file / floor CPU", "",
                    after.value("loader_cpu_per_file_ms").toDouble() / baseCpuPer);
        // A folder the cache holds whole has nothing to load again.
        const double refill = after.value("refill_loader_cpu_per_file_ms").toDouble();
        if (refill > 0)
            std::printf("%-42s %14s %14.2f\n", "the same, refills after the jumps", "", refill / baseCpuPer);
    }
    // The same files at the scale the loader must decode them at: a picture
    // smaller than 8 x its cell cannot be decoded at 1/8 by the loader either.
    int decodedAtScale = 0;
    double scaleCpuMs = 0;
    const double scaleMs = DecodeFolderScaled(folder, limit, decodedAtScale, scaleCpuMs, true);
    const double scalePer = decodedAtScale > 0 ? scaleMs / decodedAtScale : 0.0;
    const double scaleCpuPer = decodedAtScale > 0 ? scaleCpuMs / decodedAtScale : 0.0;
    std::printf("libjpeg floor at the loader's scale: %.4f ms per file (CPU %.4f ms) over %d JPEGs\n", scalePer,
                scaleCpuPer, decodedAtScale);
    if (scaleCpuPer > 0)
        std::printf("%-42s %14s %14.2f\n", "loader CPU per file / its-scale floor CPU", "",
                    after.value("loader_cpu_per_file_ms").toDouble() / scaleCpuPer);
    std::vector<double> ratios, refillRatios, scaleRatios;
    for (int r = 0; r < rounds; ++r) {
        const QMap<QString, QString> again = RunChild(argv[0], folder, "after");
        double cpuMs = 0;
        int n = 0;
        DecodeFolderScaled(folder, std::max(1, again.value(QStringLiteral("decoded")).toInt()), n, cpuMs);
        double scaleCpu = 0;
        int m = 0;
        DecodeFolderScaled(folder, std::max(1, again.value(QStringLiteral("decoded")).toInt()), m, scaleCpu, true);
        if (m > 0 && scaleCpu > 0)
            scaleRatios.push_back(again.value("loader_cpu_per_file_ms").toDouble() / (scaleCpu / m));
        if (n > 0 && cpuMs > 0) {
            ratios.push_back(again.value("loader_cpu_per_file_ms").toDouble() / (cpuMs / n));
            const double refill = again.value("refill_loader_cpu_per_file_ms").toDouble();
            if (refill > 0)
                refillRatios.push_back(refill / (cpuMs / n));
        }
    }
    const auto printMedian = [](const char* label, std::vector<double>& values) {
        if (values.empty())
            return;
        std::sort(values.begin(), values.end());
        std::printf("%-42s %14s %14.2f (%.2f-%.2f over %zu rounds)\n", label, "", values[values.size() / 2],
                    values.front(), values.back(), values.size());
    };
    printMedian("first fill / floor, median", ratios);
    printMedian("refills / floor, median", refillRatios);
    printMedian("first fill / its-scale floor, median", scaleRatios);
#else
    std::printf("libjpeg floor: not built (libjpeg not found)\n");
#endif
    return 0;
}
