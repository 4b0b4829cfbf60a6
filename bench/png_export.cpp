// PNG export figures, side by side in one run:
//
//   bench_png_export [FILE.slx ...]
//
// For each document (the examples' CD back and front covers when none is
// given) and each resolution, three ways to a PNG of the label as printed:
//   whole   the earlier way: the picture drawn in one piece, then written by
//           the image writer (refused above 100 megapixels, as it was);
//   banded  ExportLabelPng as it is: drawn and written band by band;
//   poppler pdftoppm rasterising our own PDF export at the same resolution.
// Each runs in a child process of its own, so that its peak resident memory is
// its own; times are wall clock and CPU (user + system) of that process.
#include "doc/SleevixDoc.h"
#include "render/LabelExport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Figures {
    bool ok = false;
    double wallS = 0;
    double cpuS = 0;
    double peakMb = 0;
    QString note;
};

double CpuSeconds(const rusage& u)
{
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs argv as a child process and measures it.
Figures Measure(const QStringList& args)
{
    Figures f;
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid < 0)
        return f;
    if (pid == 0) {
        std::vector<QByteArray> bytes;
        for (const QString& a : args)
            bytes.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            dup2(devnull, STDOUT_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return f;
    f.wallS = double(clock.nsecsElapsed()) / 1e9;
    f.cpuS = CpuSeconds(usage);
    f.peakMb = double(usage.ru_maxrss) / 1024.0;
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        f.note = QStringLiteral("refused");
    return f;
}

// A document spec: FILE.slx, or FILE.slx@WxH with the label size replaced
// (tenths of a millimetre), for sizes no example has.
bool ReadDoc(const QString& spec, CSleevixDoc& doc, QString* error)
{
    const qsizetype at = spec.lastIndexOf(QLatin1Char('@'));
    if (!doc.ReadFile(at < 0 ? spec : spec.left(at), error))
        return false;
    if (at >= 0) {
        const QStringList wh = spec.mid(at + 1).split(QLatin1Char('x'));
        if (wh.size() != 2)
            return false;
        doc.Edit([&](CLabelData& d) { d.m_nLabelWidth = wh[0].toInt(); });
        doc.Edit([&](CLabelData& d) { d.m_nLabelHeight = wh[1].toInt(); });
    }
    return true;
}

// The child side: one export, exit 0 on success, 3 when refused, 1 on failure.
int RunOne(const QString& mode, const QString& slx, int dpi, const QString& out)
{
    CSleevixDoc doc;
    QString error;
    if (!ReadDoc(slx, doc, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(slx), qPrintable(error));
        return 1;
    }
    if (mode == QLatin1String("banded"))
        return ExportLabelPng(doc.Data(), out, dpi, 0, &error) ? 0 : 1;
    if (mode == QLatin1String("pdf"))
        return ExportLabel(doc.Data(), out, dpi, &error) ? 0 : 1;
    // whole: one image of the whole canvas, as export did before it was banded.
    const QSize canvas = ExportPngSize(doc.Data(), dpi, &error);
    if (canvas.isEmpty())
        return 1;
    if (qint64(canvas.width()) * canvas.height() > 100'000'000)
        return 3;
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return 1;
    RenderLabelBand(doc.Data(), dpi, canvas, 0, image);
    return image.save(out, "PNG") ? 0 : 1;
}

QString Cell(const Figures& f)
{
    if (!f.ok)
        return f.note.isEmpty() ? QStringLiteral("failed") : f.note;
    return QStringLiteral("%1 s %2 cpu %3 MB").arg(f.wallS, 0, 'f', 2).arg(f.cpuS, 0, 'f', 2).arg(f.peakMb, 0, 'f', 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc == 6 && QByteArray(argv[1]) == "--one") {
        QGuiApplication app(argc, argv);
        return RunOne(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]),
                      QString::fromLocal8Bit(argv[5]));
    }
    QGuiApplication app(argc, argv);
    QStringList docs;
    for (int i = 1; i < argc; ++i)
        docs << QString::fromLocal8Bit(argv[i]);
    if (docs.isEmpty()) {
        const QString examples = QStringLiteral(SLEEVIX_SOURCE_DIR "/examples");
        // The examples as they are, a CD back cover at its true 150 x 120 mm, and a 1000 mm label.
        docs << examples + QStringLiteral("/cd_back.slx") << examples + QStringLiteral("/cd_front.slx")
             << examples + QStringLiteral("/cd_back.slx@1500x1200")
             << examples + QStringLiteral("/cd_front.slx@10000x10000");
    }
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    QTemporaryDir tmp;
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("%-22s %5s %-14s %-30s %-30s %-30s %s\n", "document", "dpi", "pixels", "whole (before)",
                "banded (after)", "pdftoppm", "banded / pdftoppm cpu");
    for (const QString& slx : docs) {
        const bool large = slx.contains(QLatin1Char('@'));
        for (int dpi :
             large ? QList<int>{slx.contains(QLatin1String("10000x")) ? 300 : 2400} : QList<int>{300, 1200, 2400}) {
            CSleevixDoc doc;
            QString error;
            if (!ReadDoc(slx, doc, &error)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(slx), qPrintable(error));
                return 1;
            }
            const QSize canvas = ExportPngSize(doc.Data(), dpi, &error);
            const QString png = tmp.filePath(QStringLiteral("out.png"));
            const QString pdf = tmp.filePath(QStringLiteral("out.pdf"));
            const Figures whole = Measure({self, "--one", "whole", slx, QString::number(dpi), png});
            const Figures banded = Measure({self, "--one", "banded", slx, QString::number(dpi), png});
            Figures poppler;
            poppler.note = QStringLiteral("pdftoppm not found");
            if (!pdftoppm.isEmpty() && Measure({self, "--one", "pdf", slx, QString::number(dpi), pdf}).ok)
                poppler = Measure({pdftoppm, "-png", "-r", QString::number(dpi), "-singlefile", pdf,
                                   tmp.filePath(QStringLiteral("poppler"))});
            const QString ratio = banded.ok && poppler.ok && poppler.cpuS > 0
                                      ? QString::number(banded.cpuS / poppler.cpuS, 'f', 2)
                                      : QStringLiteral("-");
            std::printf("%-22s %5d %-14s %-30s %-30s %-30s %s\n", qPrintable(QFileInfo(slx).fileName().left(22)), dpi,
                        qPrintable(QStringLiteral("%1x%2").arg(canvas.width()).arg(canvas.height())),
                        qPrintable(Cell(whole)), qPrintable(Cell(banded)), qPrintable(Cell(poppler)),
                        qPrintable(ratio));
            std::fflush(stdout);
        }
    }
    return 0;
}
