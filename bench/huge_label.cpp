// How long the label view takes to paint a "Create Your Own" label far larger
// than the window that tiles a small picture, at zooms from 0.25 to 10, the
// view scrolled to the label's middle. Process CPU time per paint (median).
//
//   bench_huge_label [--runs N] [METRES...]     (default: 2000 20000 214000)
#include "bench_clock.h"
#include "doc/SleevixDoc.h"
#include "view/SleevixView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

class Checker16 final : public PictureSource {
public:
    Checker16() : m_image(16, 16, QImage::Format_ARGB32)
    {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                m_image.setPixel(x, y, (x / 4 + y / 4) % 2 ? qRgb(30, 60, 200) : qRgb(250, 220, 40));
    }
    void Draw(QPainter& painter, const QRectF& target) const override { painter.drawImage(target, m_image); }
    QSize PixelSize() const override { return m_image.size(); }

private:
    QImage m_image;
};

double ProcessMs()
{
    return BenchClockMs(CLOCK_PROCESS_CPUTIME_ID);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    int runs = 5;
    std::vector<double> metres;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            metres.push_back(std::atof(argv[i]));
    }
    if (metres.empty())
        metres = {2000, 20000, 214000};

    std::printf("%-10s %6s %12s\n", "label", "zoom", "ms/paint");
    for (double m : metres) {
        CSleevixDoc doc;
        doc.OnNewDocument();
        // The type first: choosing it presets the size, which is then set.
        doc.Edit([](CLabelData& d) { d.m_nLabelType = 4; });
        doc.Edit([m](CLabelData& d) {
            d.m_nLabelWidth = d.m_nLabelHeight = std::int32_t(std::min(m * 10000.0, 2147483647.0));
            d.m_nImageMode = 2;
            d.m_picture = CPicture::FromSource(std::make_shared<Checker16>());
        });
        for (double zoom : {0.25, 1.0, 4.0, 10.0}) {
            doc.Edit([zoom](CLabelData& d) { d.m_dZoom = zoom; });
            CSleevixView view(&doc);
            view.resize(1200, 800);
            view.show();
            view.OnInitialUpdate();
            view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
            std::vector<double> times;
            for (int r = 0; r < runs + 1; ++r) {
                const double start = ProcessMs();
                const QImage shot = view.viewport()->grab().toImage();
                const double ms = ProcessMs() - start;
                if (r > 0 && !shot.isNull())
                    times.push_back(ms);
            }
            if (std::getenv("HUGE_LABEL_DUMP"))
                view.viewport()->grab().save(QStringLiteral("%1/huge-%2m-z%3.png")
                                                 .arg(QString::fromLocal8Bit(std::getenv("HUGE_LABEL_DUMP")))
                                                 .arg(m)
                                                 .arg(zoom));
            std::sort(times.begin(), times.end());
            std::printf("%7.0f m %6.2f %12.1f\n", m, zoom, times.empty() ? -1.0 : times[times.size() / 2]);
            std::fflush(stdout);
        }
    }
    return 0;
}
