// The cell height a record asks for gives the same pixel size as trying each
// neighbouring size against the device's metrics did, for every face, style and
// height in the table, while asking the font system for far fewer sizes.
#include "platform/FontResolver.h"
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// The pixel size found by asking the device for the height of every
// neighbouring size.
int ProbedPixelSize(const LOGFONT& lf, double pxPerUnit, const QPaintDevice* device)
{
    QFont font(FontResolver::ResolveFamily(lf.FaceName()));
    font.setWeight(lf.lfWeight <= 0 ? QFont::Normal : QFont::Weight(std::clamp(int(lf.lfWeight), 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setStyleStrategy(lf.lfQuality == 3 ? QFont::NoAntialias : QFont::PreferAntialias);
    font.setKerning(false);
    auto heightOf = [&](int px) {
        QFont f(font);
        f.setPixelSize(px);
        return QFontMetrics(f, device).height();
    };
    const double want = double(lf.lfHeight) * pxPerUnit;
    QFont probe(font);
    probe.setPixelSize(1000);
    const QFontMetricsF m(probe);
    const double perEm = (m.ascent() + m.descent()) / 1000.0;
    const int guess = FontResolver::BoundedPixelSize(want / (perEm > 0.1 ? perEm : 1.0));
    int best = guess;
    double bestErr = std::abs(heightOf(guess) - want);
    for (int c = std::max(1, guess - 2); c <= std::min(FontResolver::kMaxPixelSize, guess + 2); ++c) {
        const double err = std::abs(heightOf(c) - want);
        if (err < bestErr) {
            best = c;
            bestErr = err;
        }
    }
    return best;
}

struct Style {
    const char* face;
    int weight;
    int italic;
    int quality;
};

} // namespace

TEST(FontResolver, CellHeightPicksTheProbedPixelSize)
{
    QImage screen(10, 10, QImage::Format_ARGB32_Premultiplied);
    QImage print(10, 10, QImage::Format_ARGB32_Premultiplied);
    print.setDotsPerMeterX(11811); // 300 dpi
    print.setDotsPerMeterY(11811);
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("t.pdf")));
    pdf.setResolution(1200);

    const Style styles[] = {
        {"Times New Roman", 400, 0, 0}, {"Arial", 700, 1, 0}, {"Courier New", 400, 0, 3},
        {"DejaVu Sans", 400, 1, 0},     {"", 700, 0, 0},      {"No Such Face", 400, 0, 0},
    };
    const int heights[] = {1, 2, 3, 5, 7, 8, 9, 11, 13, 16, 19, 23, 27, 33, 41, 57, 64, 80, 99, 123, 240, 377, 1000};
    struct Device {
        const QPaintDevice* device;
        double pxPerUnit;
    };
    // Screen pixels, 300 dpi from 0.1 mm and the PDF's 1200 dpi from 0.1 mm.
    const Device devices[] = {{&screen, 1.0}, {&print, 300 / 254.0}, {&pdf, 1200 / 254.0}};
    int cases = 0;
    for (const Style& s : styles) {
        for (const Device& d : devices) {
            for (int h : heights) {
                LOGFONT lf;
                lf.lfHeight = h;
                lf.lfWeight = s.weight;
                lf.lfItalic = std::uint8_t(s.italic);
                lf.lfQuality = std::uint8_t(s.quality);
                lf.SetFaceName(QString::fromLatin1(s.face));
                if (d.pxPerUnit * h > FontResolver::kMaxPixelSize)
                    continue;
                const QFont font = FontResolver::MakeFont(lf, d.pxPerUnit, d.device);
                EXPECT_EQ(font.pixelSize(), ProbedPixelSize(lf, d.pxPerUnit, d.device))
                    << "\"" << s.face << "\" weight " << s.weight << " height " << h << " at " << d.pxPerUnit;
                ++cases;
            }
        }
    }
    EXPECT_GT(cases, 300);
}

TEST(FontResolver, ResolvesTheSameFontOnEveryThread)
{
    QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
    std::vector<LOGFONT> fonts;
    for (int h : {12, 17, 33, 70, 140}) {
        LOGFONT lf;
        lf.lfHeight = h;
        lf.lfWidth = h / 3;
        lf.SetFaceName(QStringLiteral("Arial"));
        fonts.push_back(lf);
    }
    std::vector<std::vector<QFont>> seen(4);
    std::vector<std::thread> threads;
    for (auto& out : seen) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round)
                for (const LOGFONT& lf : fonts)
                    out.push_back(FontResolver::MakeFont(lf, 2.5, &device));
        });
    }
    for (auto& t : threads)
        t.join();
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        const QFont expected = FontResolver::MakeFont(fonts[i], 2.5, &device);
        EXPECT_EQ(expected.pixelSize(), ProbedPixelSize(fonts[i], 2.5, &device));
        for (const auto& out : seen) {
            for (std::size_t k = i; k < out.size(); k += fonts.size()) {
                EXPECT_EQ(out[k].pixelSize(), expected.pixelSize());
                EXPECT_EQ(out[k].stretch(), expected.stretch());
                EXPECT_EQ(out[k].family(), expected.family());
            }
        }
    }
}
