// How long one label paint takes on a full-HD view, next to one plain fill of
// the same image (the cheapest thing a paint can do).
//
//   bench_render [--runs N] [--dump DIR]
//
// Cases: (a) a new floppy label; (b) a CD back cover with a diagonal-cross
// hatch, four dash-dot lines, a 4 x 4 pixel picture tiled and ten lines of
// text; (c) a floppy whose rounded frame has a dashed pen 1.2 km wide; each
// at zoom 1, 4 and 10; (d) a disc with a stretched 4000 x 3000 photo, a hatch
// and both edge texts at zoom 10, next to the same label as a 117 mm square.
// --dump writes each case as a PNG.
#include "bench_clock.h"
#include "doc/LabelTypes.h"
#include "doc/SleevixDoc.h"
#include "platform/PainterDC.h"
#include "render/LabelRenderer.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

class TinyPicture final : public PictureSource {
public:
    TinyPicture() : m_image(4, 4, QImage::Format_ARGB32)
    {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                m_image.setPixel(x, y, (x + y) % 2 ? qRgb(30, 60, 200) : qRgb(250, 220, 40));
    }
    void Draw(QPainter& painter, const QRectF& target) const override { painter.drawImage(target, m_image); }
    QSize PixelSize() const override { return m_image.size(); }

private:
    QImage m_image;
};

// Process CPU time: Qt's raster engine hands large fills and blends to its
// worker threads, so the painting thread's own time would miss part of the
// work; and on a busy machine wall time is dominated by preemption.
double ProcessMs()
{
    return BenchClockMs(CLOCK_PROCESS_CPUTIME_ID);
}

double MedianMs(int runs, const std::function<void()>& before, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs + 3; ++i) {
        before();
        const double start = ProcessMs();
        work();
        const double ms = ProcessMs() - start;
        if (i >= 3) // the first runs warm caches and fonts
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One paint of doc over the whole image, as the view paints it.
void PaintLabel(QImage& image, const CLabelData& doc)
{
    QPainter p(&image);
    PainterDC dc(p, 96, 96, image.size(), false);
    LabelRenderer::DrawLabel(doc, dc, image.size());
}

// The median time of painting doc, the image erased to window before each paint.
double LabelPaintMs(int runs, QImage& image, QColor window, const CLabelData& doc)
{
    return MedianMs(
        runs, [&] { image.fill(window); }, [&] { PaintLabel(image, doc); });
}

// A photo-sized picture: smooth colour with some detail, so resampling costs
// what a real photo's does.
class PhotoPicture final : public PictureSource {
public:
    PhotoPicture() : m_image(4000, 3000, QImage::Format_RGB32)
    {
        for (int y = 0; y < m_image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
            for (int x = 0; x < m_image.width(); ++x)
                line[x] = qRgb(x * 255 / 4000, y * 255 / 3000, ((x ^ y) & 63) * 4);
        }
    }
    void Draw(QPainter& painter, const QRectF& target) const override { painter.drawImage(target, m_image); }
    QSize PixelSize() const override { return m_image.size(); }

private:
    QImage m_image;
};

// The disc of case (d), or the same label as a square "Create Your Own".
void MakePhotoLabel(CLabelData& doc, bool disc, const std::shared_ptr<const PictureSource>& photo)
{
    doc.m_nLabelType = disc ? kLabelTypeDisc : kLabelTypeCustom;
    ApplyLabelType(doc, LabelTypeApply::Chosen);
    doc.m_nLabelWidth = doc.m_nLabelHeight = 1170;
    doc.m_bCustomSizeFromFile = true;
    doc.m_bSolidFill = 0;
    doc.m_nHatchStyle = HS_DIAGCROSS;
    doc.m_nImageMode = 1;
    doc.m_picture = CPicture::FromSource(photo);
    doc.m_strText = QStringLiteral("\r\nTitle\r\n\r\n\r\n\r\n\r\n1. One\r\n2. Two\r\n3. Three");
    doc.m_nTextAlign = DT_CENTER;
    if (disc) {
        doc.m_strEdgeTextTop = QStringLiteral("Along the top of the disc, over the rim");
        doc.m_strEdgeTextBottom = QStringLiteral("And along the bottom, left to right");
    }
    doc.m_dZoom = 10;
}

void MakeBackCover(CLabelData& doc)
{
    doc.m_nLabelType = 3;
    doc.m_nLabelWidth = 1500;
    doc.m_nLabelHeight = 1200;
    doc.m_bSolidFill = 0;
    doc.m_nHatchStyle = HS_DIAGCROSS;
    doc.m_crFill = RGB(200, 40, 40);
    doc.m_crInner = RGB(240, 240, 210);
    doc.m_nLineStyle = PS_DASHDOT;
    doc.m_nLineCount = 4;
    doc.m_nImageMode = 2;
    auto pic = std::make_shared<TinyPicture>();
    doc.m_picture = CPicture::FromSource(pic);
    QString text;
    for (int i = 1; i <= 10; ++i)
        text += QStringLiteral("%1Track %2: a song title of ordinary length").arg(i > 1 ? "\r\n" : "").arg(i);
    doc.m_strText = text;
    doc.m_nTextAlign = DT_CENTER;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    int runs = 30;
    QString dumpDir;
    bool parts = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--parts"))
            parts = true;
        else if (!std::strcmp(argv[i], "--dump") && i + 1 < argc)
            dumpDir = QString::fromLocal8Bit(argv[++i]);
    }

    const QSize size(1920, 1080);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const QColor window(212, 208, 200);

    const double fillMs = MedianMs(
        runs, [] {},
        [&] {
            QPainter p(&image);
            p.fillRect(image.rect(), window);
        });
    std::printf("image %dx%d, median process CPU time of %d runs\n", size.width(), size.height(), runs);
    std::printf("%-22s %9.3f ms\n", "full-image fill", fillMs);

    struct Case {
        const char* name;
        bool backCover;
        bool hugePen;
    };
    for (const Case& c :
         {Case{"a floppy", false, false}, Case{"b back cover", true, false}, Case{"c huge pen", false, true}}) {
        for (double zoom : {1.0, 4.0, 10.0}) {
            CLabelData doc;
            if (c.backCover)
                MakeBackCover(doc);
            if (c.hugePen) {
                // A rounded frame whose dashed pen is far wider than any view.
                doc.m_bRoundFrame = 1;
                doc.m_nLineStyle = PS_DASH;
                doc.m_nFrameWidth = 12582912;
            }
            doc.m_dZoom = zoom;
            const double ms = LabelPaintMs(runs, image, window, doc);
            std::printf("%-14s zoom %4.1f %9.3f ms  %6.2fx fill\n", c.name, zoom, ms, ms / fillMs);
            if (!dumpDir.isEmpty()) {
                image.fill(window);
                PaintLabel(image, doc);
                QDir().mkpath(dumpDir);
                image.save(QDir(dumpDir).filePath(QStringLiteral("%1-zoom%2.png")
                                                      .arg(c.backCover ? "backcover"
                                                           : c.hugePen ? "hugepen"
                                                                       : "floppy")
                                                      .arg(zoom)));
            }
        }
    }
    {
        const auto photo = std::make_shared<PhotoPicture>();
        double ms[2] = {0, 0};
        for (bool disc : {false, true}) {
            CLabelData doc;
            MakePhotoLabel(doc, disc, photo);
            ms[disc] = LabelPaintMs(runs, image, window, doc);
            std::printf("%-22s %9.3f ms  %6.2fx fill\n", disc ? "d disc, zoom 10" : "d square, zoom 10", ms[disc],
                        ms[disc] / fillMs);
            if (!dumpDir.isEmpty()) {
                image.fill(window);
                PaintLabel(image, doc);
                QDir().mkpath(dumpDir);
                image.save(QDir(dumpDir).filePath(disc ? QStringLiteral("disc-zoom10.png")
                                                       : QStringLiteral("square-zoom10.png")));
            }
        }
        std::printf("%-22s %9.2fx\n", "d disc / square", ms[1] / ms[0]);
    }
    if (parts) {
        // Case (b) with one ingredient at a time, to see where the time goes.
        struct Part {
            const char* name;
            std::function<void(CLabelData&)> strip;
        };
        const Part list[] = {
            {"frame+hatch only",
             [](CLabelData& d) {
                 d.m_nLineCount = 0;
                 d.m_nImageMode = 3;
                 d.m_strText.clear();
                 d.m_nLineStyle = PS_SOLID;
             }},
            {"solid, lines only",
             [](CLabelData& d) {
                 d.m_bSolidFill = 1;
                 d.m_nImageMode = 3;
                 d.m_strText.clear();
             }},
            {"solid, tiles only",
             [](CLabelData& d) {
                 d.m_bSolidFill = 1;
                 d.m_nLineCount = 0;
                 d.m_strText.clear();
                 d.m_nLineStyle = PS_SOLID;
             }},
            {"solid, text only",
             [](CLabelData& d) {
                 d.m_bSolidFill = 1;
                 d.m_nLineCount = 0;
                 d.m_nImageMode = 3;
                 d.m_nLineStyle = PS_SOLID;
             }},
        };
        for (const Part& part : list) {
            for (double zoom : {1.0, 4.0, 10.0}) {
                CLabelData doc;
                MakeBackCover(doc);
                part.strip(doc);
                doc.m_dZoom = zoom;
                const double ms = LabelPaintMs(runs, image, window, doc);
                std::printf("  %-18s zoom %4.1f %9.3f ms  %6.2fx fill\n", part.name, zoom, ms, ms / fillMs);
            }
        }
    }
    return 0;
}
