// Exporting the label as printed to PNG, PDF and SVG.
#include "doc/SleevixDoc.h"
#include "render/LabelExport.h"
#include "solid_source.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cstring>
#include <memory>

namespace {

void MakeBackCover(CLabelData& doc)
{
    doc.m_nLabelType = 3;
    doc.m_nLabelWidth = 1500;
    doc.m_nLabelHeight = 1200;
    doc.m_nLineCount = 0;
    doc.m_dZoom = 3.0; // ignored: export is as printed
    doc.m_crFill = RGB(255, 255, 0);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What an XML parser sees in a file: every element's attributes and text, or
// the parser's complaint.
struct XmlContent {
    QString error;
    QStringList texts;                      // character data of <text> and <title> elements
    QList<QXmlStreamAttributes> attributes; // of every element
    int images = 0;
};
XmlContent ParseXml(const QByteArray& xml)
{
    XmlContent out;
    QXmlStreamReader reader(xml);
    QStringList open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            open << reader.name().toString();
            out.attributes << reader.attributes();
            out.images += reader.name() == QLatin1String("image");
            break;
        case QXmlStreamReader::EndElement:
            open.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (!open.isEmpty() && (open.last() == QLatin1String("text") || open.last() == QLatin1String("title")))
                out.texts << reader.text().toString();
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        out.error = reader.errorString() + QStringLiteral(" at line %1").arg(reader.lineNumber());
    return out;
}

// Every SVG export is checked with this: a file no XML parser reads is no SVG.
XmlContent ParseSvg(const QString& path)
{
    const XmlContent xml = ParseXml(ReadAll(path));
    EXPECT_TRUE(xml.error.isEmpty()) << path.toStdString() << ": " << xml.error.toStdString();
    return xml;
}

// The SVG's page drawn over size pixels, moved by shift pixels.
QImage RenderSvg(const QString& path, QSize size, QPointF shift = {})
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    EXPECT_TRUE(renderer.isValid()) << path.toStdString();
    QPainter p(&img);
    renderer.render(&p, QRectF(shift, QSizeF(size)));
    return img;
}

TEST(Export, PngIsLabelPlusPenAtTheResolution)
{
    QTemporaryDir dir;
    CLabelData doc;
    MakeBackCover(doc);
    const QString path = dir.filePath(QStringLiteral("cover.png"));
    QString error;
    ASSERT_TRUE(ExportLabel(doc, path, 300, &error)) << error.toStdString();

    const QImage img(path);
    ASSERT_FALSE(img.isNull());
    // 150 x 120 mm at 300 dpi is 1771.7 x 1417.3 pixels; the pen adds a pixel or two each side.
    EXPECT_GE(img.width(), 1772);
    EXPECT_LE(img.width(), 1777);
    EXPECT_GE(img.height(), 1418);
    EXPECT_LE(img.height(), 1423);
    EXPECT_NEAR(img.dotsPerMeterX() * 0.0254, 300, 0.5);

    // The frame touches both sides of the canvas symmetrically (label centred),
    // the rounded corners stay transparent and there is no shadow.
    const int mid = img.height() / 2;
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        if (qAlpha(img.pixel(x, mid)) == 255) {
            if (first < 0)
                first = x;
            last = x;
        }
    EXPECT_LE(first, 2);
    EXPECT_GE(last, img.width() - 3);
    EXPECT_NEAR(first, img.width() - 1 - last, 1);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(img.pixel(img.width() - 1, img.height() - 1)), 0);
    EXPECT_EQ(img.pixel(img.width() / 2, mid), qRgb(255, 255, 0));
}

TEST(Export, FramePenWidensTheCanvasByAtMostTheLabelsSize)
{
    // 150 x 120 mm at 300 dpi: 886 and 709 pixels each side of the centre.
    const int halfW = 886, halfH = 709;
    struct Case {
        std::int32_t frameWidth;
        double sideX, sideY; // pen pixels beyond the outline's; a half more for an even pen
    };
    const Case cases[] = {
        {1, 1, 1},
        {10, 5.5, 5.5},
        {300, 177.5, 177.5},
        {1300, 768, halfH},
        {32768, halfW, halfH},
        {-32768, halfW, halfH},
        {INT32_MAX, halfW, halfH},
        {INT32_MIN, halfW, halfH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameWidth);
        CLabelData doc;
        MakeBackCover(doc);
        doc.m_nFrameWidth = c.frameWidth;
        EXPECT_EQ(ExportPngSize(doc, 300, nullptr),
                  QSize(int(2 * (halfW + c.sideX) + 1), int(2 * (halfH + c.sideY) + 1)));
    }
    // Such a file exports, the label covered by its frame.
    QTemporaryDir dir;
    CLabelData doc;
    MakeBackCover(doc);
    doc.m_nFrameWidth = 32768;
    doc.m_crFrame = RGB(0, 0, 255);
    const QString path = dir.filePath(QStringLiteral("wide-frame.png"));
    QString error;
    ASSERT_TRUE(ExportLabel(doc, path, 300, &error)) << error.toStdString();
    const QImage img(path);
    EXPECT_EQ(img.size(), QSize(2 * 2 * halfW + 1, 2 * 2 * halfH + 1));
    EXPECT_EQ(img.pixel(img.width() / 2, img.height() / 2), qRgb(0, 0, 255));
}

TEST(Export, PngSizeFollowsDpi)
{
    QTemporaryDir dir;
    CLabelData doc;
    MakeBackCover(doc);
    const QString path = dir.filePath(QStringLiteral("small.png"));
    ASSERT_TRUE(ExportLabel(doc, path, 96, nullptr));
    const QImage img(path);
    // 566.9 x 453.5 pixels of label and a one-pixel pen.
    EXPECT_GE(img.width(), 567);
    EXPECT_LE(img.width(), 570);
    EXPECT_GE(img.height(), 454);
    EXPECT_LE(img.height(), 457);
}

// Pixels of the frame colour along one side of img: the column x, or the row y.
int FramePixels(const QImage& img, int x, int y, QRgb frame)
{
    int n = 0;
    const int length = x >= 0 ? img.height() : img.width();
    for (int i = 0; i < length; ++i) {
        const QRgb px = x >= 0 ? img.pixel(x, i) : img.pixel(i, y);
        n += qAlpha(px) > 200 && std::abs(qRed(px) - qRed(frame)) < 60 && std::abs(qGreen(px) - qGreen(frame)) < 60 &&
             std::abs(qBlue(px) - qBlue(frame)) < 60;
    }
    return n;
}

QImage RenderPdf(const QString& pdf, const QString& prefix)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-singlefile"),
                                         QStringLiteral("-png"), pdf, prefix});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_ARGB32);
}

// Every format's page is the label plus the half of the frame pen outside its
// outline, and the pen's outer edge is on the page: a thin dashed frame and a
// 4 mm one both reach each edge of the PNG at 254 dpi, the SVG and the PDF.
TEST(Export, EveryPageIsTheLabelPlusItsPen)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    struct Case {
        const char* name;
        std::int32_t width, height, frameWidth, lineStyle;
    };
    const Case cases[] = {
        {"floppy", 700, 500, 1, PS_DASH},
        {"thick", 1500, 1200, 40, PS_SOLID},
    };
    const QRgb frame = qRgb(0, 0, 255);
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLabelData doc;
        MakeBackCover(doc);
        doc.m_nLabelWidth = c.width;
        doc.m_nLabelHeight = c.height;
        doc.m_nFrameWidth = c.frameWidth;
        doc.m_nLineStyle = c.lineStyle;
        doc.m_bRoundFrame = 0;
        doc.m_crFrame = RGB(0, 0, 255);
        doc.m_crInner = RGB(0, 0, 255); // the dashes' gaps: the whole pen is one colour
        const double wantW = (c.width + c.frameWidth) / 10.0, wantH = (c.height + c.frameWidth) / 10.0; // mm
        const QString base = dir.filePath(QString::fromLatin1(c.name));
        QString error;

        ASSERT_TRUE(ExportLabel(doc, base + ".png", 254, &error)) << error.toStdString();
        ASSERT_TRUE(ExportLabel(doc, base + ".svg", 0, &error)) << error.toStdString();
        ASSERT_TRUE(ExportLabel(doc, base + ".pdf", 0, &error)) << error.toStdString();

        const QImage png = QImage(base + ".png").convertToFormat(QImage::Format_ARGB32);
        EXPECT_NEAR(png.width() / 10.0, wantW, 0.1);
        EXPECT_NEAR(png.height() / 10.0, wantH, 0.1);

        ParseSvg(base + ".svg");
        const QString svg = QString::fromUtf8(ReadAll(base + ".svg"));
        const auto sm = QRegularExpression(QStringLiteral("width=\"([0-9.]+)mm\" height=\"([0-9.]+)mm\"\\s*viewBox="
                                                          "\"0 0 ([0-9.]+) ([0-9.]+)\""))
                            .match(svg);
        ASSERT_TRUE(sm.hasMatch()) << svg.left(300).toStdString();
        EXPECT_NEAR(sm.captured(1).toDouble(), wantW, 0.1);
        EXPECT_NEAR(sm.captured(2).toDouble(), wantH, 0.1);
        // One unit is a tenth of a millimetre.
        EXPECT_NEAR(sm.captured(3).toDouble() / 10, wantW, 0.1);
        EXPECT_NEAR(sm.captured(4).toDouble() / 10, wantH, 0.1);

        const QByteArray pdf = ReadAll(base + ".pdf");
        const auto pm = QRegularExpression(QStringLiteral("/MediaBox \\[\\s*0 0 ([0-9.]+) ([0-9.]+)\\s*\\]"))
                            .match(QString::fromLatin1(pdf));
        ASSERT_TRUE(pm.hasMatch());
        EXPECT_NEAR(pm.captured(1).toDouble() / 72 * 25.4, wantW, 0.1);
        EXPECT_NEAR(pm.captured(2).toDouble() / 72 * 25.4, wantH, 0.1);

        // At 254 dpi a pixel is 0.1 mm. The outermost pixels on each side are
        // the frame's, over at least half of the side, and so is the pen's
        // innermost pixel (the thick frame's 40th).
        const QImage svgImage =
            RenderSvg(base + ".svg", QSize(int(std::lround(wantW * 10)), int(std::lround(wantH * 10))))
                .convertToFormat(QImage::Format_ARGB32);
        const QImage pdfImage = RenderPdf(base + ".pdf", base + "-pdf");
        ASSERT_FALSE(pdfImage.isNull());
        const int pen = std::max(1, c.frameWidth);
        for (const auto& [format, img] : {std::pair{"png", png}, {"svg", svgImage}, {"pdf", pdfImage}}) {
            SCOPED_TRACE(format);
            EXPECT_NEAR(img.width(), wantW * 10, 1);
            EXPECT_NEAR(img.height(), wantH * 10, 1);
            // pdftoppm rounds a page's fraction of a pixel up to a whole one.
            const int w = int(std::lround(wantW * 10)), h = int(std::lround(wantH * 10));
            for (const int inset : {0, pen - 1}) {
                SCOPED_TRACE(inset);
                EXPECT_GE(FramePixels(img, inset, -1, frame), h / 2) << "left";
                EXPECT_GE(FramePixels(img, w - 1 - inset, -1, frame), h / 2) << "right";
                EXPECT_GE(FramePixels(img, -1, inset, frame), w / 2) << "top";
                EXPECT_GE(FramePixels(img, -1, h - 1 - inset, frame), w / 2) << "bottom";
            }
            // Inside the pen is the fill.
            const QRgb fill = img.pixel(pen + 2, h / 2);
            EXPECT_TRUE(qRed(fill) > 200 && qGreen(fill) > 200 && qBlue(fill) < 100) << "the fill";
        }
    }
}

// The SVG engine cannot clip: the outline clip is done before writing.
TEST(Export, SvgIsLabelSizedAndClipped)
{
    QTemporaryDir dir;
    CLabelData doc;
    MakeBackCover(doc);
    doc.m_nImageMode = 1;
    doc.m_picture = CPicture::FromSource(std::make_shared<SolidSource>());
    ASSERT_EQ(doc.m_picture.GetWidth(), 16);
    doc.m_nLineCount = 2;
    doc.m_bSolidFill = 0;
    doc.m_strText = QString(300, QLatin1Char('W'));
    const QString path = dir.filePath(QStringLiteral("cover.svg"));
    QString error;
    ASSERT_TRUE(ExportLabel(doc, path, 300, &error)) << error.toStdString();

    ParseSvg(path);
    const QByteArray svg = ReadAll(path);
    // The label and the half of its 0.1 mm pen outside the outline.
    EXPECT_TRUE(svg.contains("width=\"150.1mm\"")) << svg.left(400).toStdString();
    EXPECT_TRUE(svg.contains("height=\"120.1mm\""));
    EXPECT_TRUE(svg.contains("viewBox=\"0 0 1501 1201\""));

    QSvgRenderer renderer(path);
    ASSERT_TRUE(renderer.isValid());
    QImage img(750, 600, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        renderer.render(&p);
    }
    EXPECT_EQ(img.pixel(375, 300), qRgb(0, 0, 255)) << "the stretched picture";
    EXPECT_EQ(qAlpha(img.pixel(1, 1)), 0) << "nothing outside the rounded corner";
    EXPECT_EQ(qAlpha(img.pixel(748, 598)), 0);
}

TEST(Export, SvgHatchIsVector)
{
    QTemporaryDir dir;
    CLabelData doc;
    MakeBackCover(doc);
    doc.m_bSolidFill = 0;
    doc.m_nHatchStyle = HS_CROSS;
    doc.m_crFill = RGB(255, 0, 0);
    doc.m_crInner = RGB(0, 255, 0);
    const QString path = dir.filePath(QStringLiteral("hatch.svg"));
    ASSERT_TRUE(ExportLabel(doc, path, 300, nullptr));
    ParseSvg(path);
    QSvgRenderer renderer(path);
    QImage img(1500, 1200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        renderer.render(&p);
    }
    // At one pixel per tenth of a millimetre the hatch period is 21.2 pixels:
    // 14 vertical red bands across 300 pixels, with green between them.
    int bands = 0, green = 0;
    bool inBand = false;
    for (int x = 600; x < 900; ++x) {
        const QColor c = QColor::fromRgba(img.pixel(x, 600));
        const bool red = c.red() > 128 && c.green() < 128;
        bands += red && !inBand;
        inBand = red;
        green += c == QColor(0, 255, 0);
    }
    EXPECT_NEAR(bands, 14, 1);
    EXPECT_GT(green, 300 / 2);
}

// Characters XML cannot carry (controls, NUL, lone surrogates, U+FFFF) are
// left out of the SVG; markup characters in names and the title survive
// escaped. Every case is a file a parser must read.
TEST(Export, SvgCarriesOnlyWhatXmlCan)
{
    QTemporaryDir dir;
    struct Case {
        QString face, text, file;
        QString wantFamily, wantText, wantTitle;
    };
    const QChar nul(u'\0');
    const Case cases[] = {
        {QStringLiteral("Ti\x0fmes"), QStringLiteral("a\x02") + nul + QStringLiteral("b"), QStringLiteral("plain.svg"),
         QStringLiteral("Times"), QStringLiteral("ab"), QStringLiteral("plain.svg")},
        {QStringLiteral("Odd \"<&> Face"),
         QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") + QChar(0xFFFF) + QStringLiteral("z\x1b<&>\""),
         QStringLiteral("a&b<c\x01.svg"), QStringLiteral("Odd \"<&> Face"), QStringLiteral("xyz<&>\""),
         QStringLiteral("a&b<c.svg")},
        {QStringLiteral("Arial"), QStringLiteral("caf\u00e9 \U0001F600 \u20AC"), QStringLiteral("fine.svg"),
         QStringLiteral("Liberation Sans"), QStringLiteral("caf\u00e9 \U0001F600 \u20AC"), QStringLiteral("fine.svg")},
    };
    for (const Case& c : cases) {
        CLabelData doc;
        MakeBackCover(doc);
        doc.m_logFont.SetFaceName(c.face);
        doc.m_logFont.lfHeight = 60;
        // On the second line, centred: well inside the label, so it is written as text.
        doc.m_strText = QStringLiteral("\r\n") + c.text;
        doc.m_nTextAlign = DT_CENTER;
        const QString path = dir.filePath(QStringLiteral("out.svg"));
        QString error;
        ASSERT_TRUE(ExportLabel(doc, path, 300, &error, c.file)) << error.toStdString();
        const XmlContent xml = ParseSvg(path);
        ASSERT_TRUE(xml.error.isEmpty()) << c.file.toStdString();
        // A character from a fallback font starts a text element of its own.
        EXPECT_TRUE(xml.texts.join(QString()).contains(c.wantText)) << xml.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(xml.texts.contains(c.wantTitle)) << xml.texts.join(QLatin1Char('|')).toStdString();
        bool family = false;
        for (const QXmlStreamAttributes& a : xml.attributes)
            family = family || a.value(QLatin1String("font-family")) == c.wantFamily;
        EXPECT_TRUE(family) << c.wantFamily.toStdString();
    }
}

// A tiled picture stays in the SVG whatever the label's size: large areas are
// embedded at a lower resolution rather than left out.
TEST(Export, SvgKeepsTiledPictureOnLargeLabels)
{
    QTemporaryDir dir;
    for (int side : {800, 850}) {
        CLabelData doc;
        MakeBackCover(doc);
        doc.m_nLabelType = 4;
        doc.m_nLabelWidth = doc.m_nLabelHeight = side * 10;
        doc.m_nImageMode = 2;
        doc.m_crFill = RGB(255, 255, 0);
        doc.m_picture = CPicture::FromSource(std::make_shared<SolidSource>());
        const QString path = dir.filePath(QStringLiteral("tiles.svg"));
        QString error;
        ASSERT_TRUE(ExportLabel(doc, path, 300, &error)) << error.toStdString();
        const XmlContent xml = ParseSvg(path);
        EXPECT_GE(xml.images, 1) << side << " mm";
        // One embedded image covers the label (less the rounded corners).
        double covered = 0;
        for (const QXmlStreamAttributes& a : xml.attributes)
            if (a.hasAttribute(QLatin1String("xlink:href")) || a.hasAttribute(QLatin1String("href")))
                covered = std::max(covered, a.value(QLatin1String("width")).toDouble() *
                                                a.value(QLatin1String("height")).toDouble());
        EXPECT_GT(covered, 0.95 * side * 10 * side * 10) << side << " mm";
    }
}

// A hatch on a rounded label in SVG looks as it does in PNG: bands cut to the
// outline, corners included.
TEST(Export, SvgHatchMatchesThePng)
{
    QTemporaryDir dir;
    for (int style : {HS_CROSS, HS_DIAGCROSS, HS_FDIAGONAL}) {
        CLabelData doc;
        MakeBackCover(doc);
        doc.m_nLabelType = 4;
        doc.m_nLabelWidth = 600;
        doc.m_nLabelHeight = 400;
        doc.m_nFrameWidth = 0;
        doc.m_bSolidFill = 0;
        doc.m_nHatchStyle = style;
        doc.m_crFill = RGB(255, 0, 0);
        doc.m_crInner = RGB(0, 255, 0);
        const QString svgPath = dir.filePath(QStringLiteral("h.svg"));
        const QString pngPath = dir.filePath(QStringLiteral("h.png"));
        ASSERT_TRUE(ExportLabel(doc, svgPath, 254, nullptr));
        ASSERT_TRUE(ExportLabel(doc, pngPath, 254, nullptr));
        ParseSvg(svgPath);
        const QImage png = QImage(pngPath).convertToFormat(QImage::Format_ARGB32);
        // Both pages add the pen around the label: compare the label's own area.
        // The SVG's label is centred on its odd-sized page, half a unit off the
        // PNG's pixels, where the raster puts it: drawn on the PNG's pixels.
        const int dx = (png.width() - 600) / 2, dy = (png.height() - 400) / 2;
        const QPointF shift(-(png.width() % 2) / 2.0, -(png.height() % 2) / 2.0);
        const QImage svg = RenderSvg(svgPath, png.size(), shift).convertToFormat(QImage::Format_ARGB32);
        // The raster hatch has a whole-pixel period and each is anchored at its
        // own device's origin, so the two are compared block by block: the
        // share of hatch colour, and the pixels left out at the rounded corners.
        struct Counts {
            int red = 0, clear = 0;
        };
        auto count = [](const QImage& img, QRect area) {
            Counts c;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QRgb px = img.pixel(x, y);
                    c.clear += qAlpha(px) < 128;
                    c.red += qAlpha(px) >= 128 && qRed(px) > qGreen(px);
                }
            return c;
        };
        for (const QRect block :
             {QRect(0, 0, 63, 63), QRect(537, 0, 63, 63), QRect(0, 337, 63, 63), QRect(537, 337, 63, 63),
              QRect(250, 150, 100, 100), QRect(0, 150, 63, 100), QRect(250, 0, 100, 63)}) {
            const Counts s = count(svg, block.translated(dx, dy));
            const Counts p = count(png, block.translated(dx, dy));
            const double area = double(block.width()) * block.height();
            EXPECT_GT(s.red, area / 16) << style << ": hatch in block " << block.x() << "," << block.y();
            EXPECT_NEAR(s.red / area, p.red / area, 0.05) << style << " block " << block.x() << "," << block.y();
            EXPECT_NEAR(s.clear, p.clear, 40) << style << " block " << block.x() << "," << block.y();
        }
        EXPECT_EQ(qAlpha(svg.pixel(1, 1)), 0) << style << ": nothing outside the rounded corner";
    }
}

TEST(Export, RefusesWhatItCannotWrite)
{
    QTemporaryDir dir;
    CLabelData doc;
    struct Case {
        QString path;
        int dpi;
        const char* mentions;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("label.bmp")), 300, ".bmp"},
        {dir.filePath(QStringLiteral("label")), 300, ".png, .pdf or .svg"},
        {dir.filePath(QStringLiteral("label.png")), 0, "dpi"},
        {dir.filePath(QStringLiteral("label.png")), 100000, "dpi"},
        {dir.filePath(QStringLiteral("missing/label.pdf")), 300, "Cannot write"},
        {dir.filePath(QStringLiteral("missing/label.png")), 300, "Cannot write"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(ExportLabel(doc, c.path, c.dpi, &error)) << c.path.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.mentions))) << error.toStdString();
        EXPECT_FALSE(QFile::exists(c.path));
    }
    CLabelData empty;
    empty.m_nLabelWidth = 0;
    QString error;
    EXPECT_FALSE(ExportLabel(empty, dir.filePath(QStringLiteral("empty.png")), 300, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Export, FailureLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.png"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    CLabelData doc;
    doc.m_nLabelWidth = 2000000000; // far too many pixels
    QString error;
    EXPECT_FALSE(ExportLabel(doc, path, 300, &error));
    EXPECT_TRUE(error.contains(QLatin1String("too large"))) << error.toStdString();
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
}

// A gradient picture file, so that smoothing across band edges shows.
QString WriteGradientBmp(const QTemporaryDir& dir)
{
    QImage image(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7, y * 11, 255 - x * 3));
    const QString path = dir.filePath(QStringLiteral("gradient.bmp"));
    return image.save(path, "BMP") ? path : QString();
}

// The PNG written band by band has exactly the pixels of the picture drawn in
// one piece and saved by the image writer, whatever the band height.
TEST(Export, BandedPngMatchesTheWholeRender)
{
    QTemporaryDir dir;
    const QString picture = WriteGradientBmp(dir);
    ASSERT_FALSE(picture.isEmpty());
    struct Doc {
        const char* name;
        int imageMode;
        int hatch;
        bool round;
        int lines;
        const char* text;
    };
    const Doc docs[] = {
        {"stretched picture, cross hatch, round frame", 1, HS_CROSS, true, 4, "Band\nedges"},
        {"tiled picture, diagonal hatch", 2, HS_DIAGCROSS, false, 2, "WWWWWWWWWWWWWWWWWWWWWWWW"},
    };
    for (const Doc& d : docs) {
        SCOPED_TRACE(d.name);
        CLabelData doc;
        MakeBackCover(doc);
        ASSERT_TRUE(doc.m_picture.Load(picture));
        doc.m_nImageMode = d.imageMode;
        doc.m_bSolidFill = 0;
        doc.m_nHatchStyle = d.hatch;
        doc.m_crFill = RGB(200, 30, 30);
        doc.m_crInner = RGB(20, 160, 20);
        doc.m_bRoundFrame = d.round ? 1 : 0;
        doc.m_nFrameWidth = 7;
        doc.m_nLineCount = d.lines;
        doc.m_strText = QString::fromUtf8(d.text).replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
        doc.m_logFont.lfHeight = 120;

        constexpr int kDpi = 150;
        QString error;
        const QSize canvas = ExportPngSize(doc, kDpi, &error);
        ASSERT_FALSE(canvas.isEmpty()) << error.toStdString();
        QImage whole(canvas, QImage::Format_ARGB32_Premultiplied);
        RenderLabelBand(doc, kDpi, canvas, 0, whole);
        const QString wholePath = dir.filePath(QStringLiteral("whole.png"));
        ASSERT_TRUE(whole.save(wholePath, "PNG"));
        const QImage expected = QImage(wholePath).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(expected.size(), canvas);
        // Something to compare: opaque and transparent pixels, several colours.
        EXPECT_EQ(qAlpha(expected.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(expected.pixel(canvas.width() / 2, canvas.height() / 2)), 255);

        // Bands of one row, of a height that leaves a one-row band at the end,
        // of a few dozen rows, and the default.
        for (int rows : {1, 7, (canvas.height() - 1) / 3, 64, 0}) {
            SCOPED_TRACE(rows);
            const QString path = dir.filePath(QStringLiteral("banded.png"));
            ASSERT_TRUE(ExportLabelPng(doc, path, kDpi, rows, &error)) << error.toStdString();
            const QImage banded = QImage(path).convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(banded.size(), canvas);
            EXPECT_EQ(banded.dotsPerMeterX(), expected.dotsPerMeterX());
            int differing = 0;
            for (int y = 0; y < canvas.height(); ++y)
                differing +=
                    std::memcmp(banded.constScanLine(y), expected.constScanLine(y), size_t(canvas.width()) * 4) != 0;
            EXPECT_EQ(differing, 0) << "rows differ";
        }
    }
}

// Sizes far above what fits in memory at once are accepted up to 2 gigapixels.
TEST(Export, PngSizeLimitIsTwoGigapixels)
{
    CLabelData doc;
    MakeBackCover(doc);
    QString error;
    // A back cover at 2400 dpi: about 14,200 x 11,300 pixels.
    const QSize cover = ExportPngSize(doc, 2400, &error);
    EXPECT_GT(qint64(cover.width()) * cover.height(), 150'000'000) << error.toStdString();
    // A 1000 mm label at 300 dpi: 2 x 5906 pixels, the pen's pixel each side and the centre.
    doc.m_nLabelWidth = doc.m_nLabelHeight = 10000;
    EXPECT_EQ(ExportPngSize(doc, 300, &error).width(), 11815) << error.toStdString();
    // 4000 x 4000 mm at 300 dpi is 2.2 gigapixels: refused, naming the size.
    doc.m_nLabelWidth = doc.m_nLabelHeight = 40000;
    EXPECT_TRUE(ExportPngSize(doc, 300, &error).isEmpty());
    EXPECT_TRUE(error.contains(QLatin1String("too large"))) << error.toStdString();
    EXPECT_FALSE(ExportLabelPng(doc, QStringLiteral("/nonexistent/never.png"), 300, 0, &error));
}

} // namespace
