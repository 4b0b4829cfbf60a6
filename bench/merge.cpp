// Data merge into a PDF of sheets: labels per second and peak memory for
// several table lengths (each run in a fresh process, so its peak memory is
// its own), and the size of a PDF sheet of 100 copies of a label with a 1 MB
// JPEG picture.
//
// With --pictures N, a merge of N rows with the same 1 MB JPEG on every label
// (solid fill, no hatch) against the floor: a bare QPainter program writing the
// same pages, each label a filled rounded frame clipping the picture and its
// two lines of text. --compare OTHER-BENCH-MERGE runs the same merge with
// another build in the same rounds. CPU medians over --rounds R.
//
//   bench_merge [--rows N,N,...] [--keep DIR]
//   bench_merge --pictures N [--rounds R] [--compare OTHER-BENCH-MERGE] [--keep DIR]
//
// The template is a floppy label with a hatched fill, a centred picture (one
// of two, alternating by row) and two lines of text from the row.
#include "sheet/Merge.h"
#include "bench_clock.h"
#include "doc/SleevixDoc.h"
#include "sheet/SheetLayout.h"
#include "sheet/SheetRender.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>

namespace {

double Now(clockid_t clock)
{
    return BenchClockMs(clock) / 1e3;
}

// A photo-like picture: smooth shapes with a little grain, about `bytes` as JPEG.
QString WritePhoto(const QString& path, qint64 bytes, quint32 seed)
{
    QRandomGenerator rng(seed);
    int w = 1200;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int h = w * 3 / 4;
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const double fx = double(x) / w, fy = double(y) / h;
                const int g = int(rng.bounded(24)) - 12;
                const int r = int(120 + 100 * std::sin(fx * 9 + fy * 4)) + g;
                const int gg = int(120 + 90 * std::cos(fy * 7 - fx * 3)) + g;
                const int b = int(110 + 80 * std::sin((fx + fy) * 13)) + g;
                line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(gg, 0, 255), std::clamp(b, 0, 255));
            }
        }
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        writer.write(img);
        const qint64 got = QFileInfo(path).size();
        if (std::abs(double(got - bytes)) < bytes * 0.05)
            break;
        w = int(w * std::sqrt(double(bytes) / double(std::max<qint64>(got, 1))));
    }
    return path;
}

void MakeTemplate(const QString& path)
{
    CSleevixDoc doc;
    doc.OnNewDocument();
    doc.Edit([&](CLabelData& d) { d.m_nLabelType = 0; });
    doc.Edit([&](CLabelData& d) { d.m_bSolidFill = 0; });
    doc.Edit([&](CLabelData& d) { d.m_nHatchStyle = HS_BDIAGONAL; });
    doc.Edit([&](CLabelData& d) { d.m_crFill = RGB(200, 210, 240); });
    doc.Edit([&](CLabelData& d) { d.m_nImageMode = 0; });
    doc.Edit([&](CLabelData& d) { d.m_nTextAlign = DT_CENTER; });
    QString error;
    if (!doc.WriteFile(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
}

// One run: merge `rows` rows; prints "rows pages wall cpu maxrssKB pdfBytes".
int Child(int rows, const QString& dirPath)
{
    const QDir dir(dirPath);
    const QString table = dir.filePath(QStringLiteral("rows%1.csv").arg(rows));
    {
        QFile f(table);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("text,picturePath,fillColor\n");
        for (int i = 0; i < rows; ++i)
            f.write(QStringLiteral("\"Archive %1\nBox %2, shelf %3\",%4,#%5\n")
                        .arg(i + 1)
                        .arg(i / 40 + 1)
                        .arg(i % 7)
                        .arg(i % 2 ? QStringLiteral("b.jpg") : QStringLiteral("a.jpg"))
                        .arg(0xC0C0C0 + (i * 2654435761u) % 0x3F3F3F, 6, 16, QLatin1Char('0'))
                        .toUtf8());
    }
    CSleevixDoc templ;
    QString error;
    if (!templ.ReadFile(dir.filePath(QStringLiteral("template.slx")), &error))
        return 1;
    const QString out = dir.filePath(QStringLiteral("merged%1.pdf").arg(rows));
    sheet::MergeResult result;
    const double wall0 = Now(CLOCK_MONOTONIC), cpu0 = Now(CLOCK_PROCESS_CPUTIME_ID);
    if (!sheet::MergeToPdf(table, templ.Data(), {}, sheet::LayoutOptions(), out, &result, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double wall = Now(CLOCK_MONOTONIC) - wall0, cpu = Now(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%d %d %.3f %.3f %ld %lld\n", result.rows, result.pages, wall, cpu, ru.ru_maxrss,
                static_cast<long long>(QFileInfo(out).size()));
    return 0;
}

// The picture merge's table: every row names the same 1 MB photo.
QString WritePictureTable(const QDir& dir, int rows)
{
    const QString table = dir.filePath(QStringLiteral("pictures%1.csv").arg(rows));
    QFile f(table);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("text,picturePath\n");
    for (int i = 0; i < rows; ++i)
        f.write(QStringLiteral("\"Archive %1\nBox %2\",photo.jpg\n").arg(i + 1).arg(i / 40 + 1).toUtf8());
    return table;
}

// One picture merge; prints "cpu-seconds".
int PictureChild(int rows, const QString& dirPath)
{
    const QDir dir(dirPath);
    const QString table = WritePictureTable(dir, rows);
    CSleevixDoc templ;
    QString error;
    if (table.isEmpty() || !templ.ReadFile(dir.filePath(QStringLiteral("picture-template.slx")), &error))
        return 1;
    const double cpu0 = Now(CLOCK_PROCESS_CPUTIME_ID);
    sheet::MergeResult result;
    if (!sheet::MergeToPdf(table, templ.Data(), {}, sheet::LayoutOptions(),
                           dir.filePath(QStringLiteral("pictures.pdf")), &result, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%.3f\n", Now(CLOCK_PROCESS_CPUTIME_ID) - cpu0);
    return 0;
}

// The floor of a picture merge: the same pages drawn with a bare QPainter.
int PictureFloor(int rows, const QString& dirPath)
{
    const QDir dir(dirPath);
    const double cpu0 = Now(CLOCK_PROCESS_CPUTIME_ID);
    const QImage photo(dir.filePath(QStringLiteral("photo.jpg")));
    CSleevixDoc templ;
    QString error;
    if (photo.isNull() || !templ.ReadFile(dir.filePath(QStringLiteral("picture-template.slx")), &error))
        return 1;
    const sheet::SheetLayout layout =
        sheet::LayoutSheet({{templ.Data().m_nLabelWidth / 10.0, templ.Data().m_nLabelHeight / 10.0, rows}},
                           sheet::PaperSize(sheet::Paper::A4, false), sheet::LayoutOptions());
    QPdfWriter writer(dir.filePath(QStringLiteral("floor.pdf")));
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(100);
    painter.setFont(font);
    const double k = 1200 / 25.4;
    int n = 0;
    for (std::size_t page = 0; page < layout.pages.size(); ++page) {
        if (page > 0)
            writer.newPage();
        for (const sheet::PlacedLabel& label : layout.pages[page].labels) {
            const QRectF r(label.rect.left * k, label.rect.top * k, label.rect.width * k, label.rect.height * k);
            QPainterPath frame;
            frame.addRoundedRect(r, 60, 60);
            painter.setPen(QPen(Qt::black, 5));
            painter.setBrush(QColor(200, 210, 240));
            painter.drawPath(frame);
            painter.save();
            painter.setClipPath(frame);
            painter.drawImage(QRectF(r.center() - QPointF(r.width() / 4, r.height() / 4), r.size() / 2), photo);
            painter.restore();
            ++n;
            painter.drawText(r.adjusted(0, r.height() * 0.7, 0, 0), Qt::AlignHCenter,
                             QStringLiteral("Archive %1\nBox %2").arg(n).arg(n / 40 + 1));
        }
    }
    painter.end();
    std::printf("%.3f\n", Now(CLOCK_PROCESS_CPUTIME_ID) - cpu0);
    return 0;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs program with args; its CPU seconds, or -1 when it failed.
double RunCpu(const QString& program, const QStringList& args)
{
    QProcess child;
    child.start(program, args);
    child.waitForFinished(-1);
    bool ok = false;
    const double cpu = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
    if (child.exitCode() != 0 || !ok) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), child.readAllStandardError().constData());
        return -1;
    }
    return cpu;
}

int PictureBench(const QDir& dir, int rows, int rounds, const QString& compare)
{
    CSleevixDoc doc;
    doc.OnNewDocument();
    doc.Edit([&](CLabelData& d) {
        d.m_nLabelType = 0;
        d.m_bSolidFill = 1;
        d.m_crFill = RGB(200, 210, 240);
        d.m_nImageMode = 0;
        d.m_nTextAlign = DT_CENTER;
    });
    QString error;
    if (!doc.WriteFile(dir.filePath(QStringLiteral("picture-template.slx")), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString photo = WritePhoto(dir.filePath(QStringLiteral("photo.jpg")), 1024 * 1024, 3);
    struct Runner {
        const char* name;
        QString program;
        QString mode;
        std::vector<double> cpu;
    };
    std::vector<Runner> runners = {
        {"bare QPainter (floor)", QCoreApplication::applicationFilePath(), QStringLiteral("--picture-floor"), {}},
        {"merge", QCoreApplication::applicationFilePath(), QStringLiteral("--picture-child"), {}}};
    if (!compare.isEmpty())
        runners.push_back({"compared merge", compare, QStringLiteral("--picture-child"), {}});
    for (int round = 0; round < rounds; ++round) {
        for (Runner& r : runners) {
            const double cpu = RunCpu(r.program, {r.mode, QString::number(rows), dir.path()});
            if (cpu < 0)
                return 1;
            r.cpu.push_back(cpu);
        }
    }
    std::printf("merge of %d rows, a %.2f MB JPEG on every label, CPU medians of %d rounds:\n", rows,
                QFileInfo(photo).size() / 1048576.0, rounds);
    const double floor = Median(runners[0].cpu);
    for (const Runner& r : runners) {
        const double m = Median(r.cpu);
        std::printf("%-24s %9.2f s %9.1f us/label %7.2fx\n", r.name, m, m / rows * 1e6, floor > 0 ? m / floor : 0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--child"))
        return Child(args[2].toInt(), args[3]);
    if (args.size() == 4 && args[1] == QLatin1String("--picture-child"))
        return PictureChild(args[2].toInt(), args[3]);
    if (args.size() == 4 && args[1] == QLatin1String("--picture-floor"))
        return PictureFloor(args[2].toInt(), args[3]);

    QList<int> sizes{250, 1000, 4000};
    QString keep, compare;
    int pictureRows = 0, rounds = 3;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--pictures"))
            pictureRows = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--compare"))
            compare = args[i + 1];
        else if (args[i] == QLatin1String("--rows")) {
            sizes.clear();
            for (const QString& s : args[i + 1].split(QLatin1Char(',')))
                sizes << s.toInt();
        } else if (args[i] == QLatin1String("--keep")) {
            keep = args[i + 1];
        }
    }
    QTemporaryDir temp;
    const QString dirPath = keep.isEmpty() ? temp.path() : keep;
    QDir().mkpath(dirPath);
    const QDir dir(dirPath);
    if (pictureRows > 0)
        return PictureBench(dir, pictureRows, rounds, compare);
    MakeTemplate(dir.filePath(QStringLiteral("template.slx")));
    WritePhoto(dir.filePath(QStringLiteral("a.jpg")), 150 * 1024, 1);
    WritePhoto(dir.filePath(QStringLiteral("b.jpg")), 150 * 1024, 2);

    std::printf("merge into PDF (A4, 10 floppy labels per page, two 150 KB pictures), one process per run:\n");
    std::printf("%8s %6s %9s %9s %11s %12s %12s\n", "rows", "pages", "wall s", "cpu s", "labels/s", "peak RSS MB",
                "PDF MB");
    for (int rows : sizes) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), QString::number(rows), dirPath});
        child.waitForFinished(-1);
        const QStringList f = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
        if (child.exitCode() != 0 || f.size() != 6) {
            std::fprintf(stderr, "run of %d rows failed: %s\n", rows, child.readAllStandardError().constData());
            return 1;
        }
        const double wall = f[2].toDouble(), cpu = f[3].toDouble();
        std::printf("%8d %6d %9.2f %9.2f %11.0f %12.1f %12.2f\n", f[0].toInt(), f[1].toInt(), wall, cpu,
                    f[0].toInt() / cpu, f[4].toDouble() / 1024.0, f[5].toDouble() / 1048576.0);
    }

    // One label with a 1 MB JPEG, 100 copies on sheets.
    const QString photo = WritePhoto(dir.filePath(QStringLiteral("photo.jpg")), 1024 * 1024, 3);
    CSleevixDoc doc;
    doc.OnNewDocument();
    doc.Edit([&](CLabelData& d) { d.m_nLabelType = 0; });
    doc.Edit([&](CLabelData& d) { d.m_nLabelWidth = 700; });
    doc.Edit([&](CLabelData& d) { d.m_nLabelHeight = 500; });
    doc.Edit([&](CLabelData& d) { d.m_picture.Load(photo); });
    doc.Edit([&](CLabelData& d) { d.m_nImageMode = 1; }); // stretched
    const sheet::SheetLayout layout =
        sheet::LayoutSheet({{70, 50, 100}}, sheet::PaperSize(sheet::Paper::A4, false), sheet::LayoutOptions());
    const QString out = dir.filePath(QStringLiteral("copies100.pdf"));
    QString error;
    if (!sheet::WriteSheetPdf(
            layout, {}, [&](int) -> const CLabelData& { return doc.Data(); }, out, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("\n100 copies of a label with a %.2f MB JPEG (%dx%d px): %d pages, PDF %.2f MB\n",
                QFileInfo(photo).size() / 1048576.0,
                doc.Data().m_picture.Source() ? doc.Data().m_picture.Source()->PixelSize().width() : 0,
                doc.Data().m_picture.Source() ? doc.Data().m_picture.Source()->PixelSize().height() : 0,
                int(layout.pages.size()), QFileInfo(out).size() / 1048576.0);
    return 0;
}
