// Exporting the label as printed to PNG, PDF and SVG.
#include "doc/SleevixDoc.h"
#include "render/LabelExport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <memory>

namespace {

class SolidSource final : public PictureSource {
public:
    void Draw(QPainter& painter, const QRectF& target) const override { painter.fillRect(target, QColor(0, 0, 255)); }
    QSize PixelSize() const override { return {16, 16}; }
};

void MakeBackCover(CSleevixDoc& doc)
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

TEST(Export, PngIsLabelPlusPenAtTheResolution)
{
    QTemporaryDir dir;
    CSleevixDoc doc;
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

TEST(Export, PngSizeFollowsDpi)
{
    QTemporaryDir dir;
    CSleevixDoc doc;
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

TEST(Export, PdfPageIsTheLabelSize)
{
    QTemporaryDir dir;
    CSleevixDoc doc;
    MakeBackCover(doc);
    const QString path = dir.filePath(QStringLiteral("cover.pdf"));
    QString error;
    ASSERT_TRUE(ExportLabel(doc, path, 300, &error)) << error.toStdString();
    const QByteArray pdf = ReadAll(path);
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const auto m = QRegularExpression(QStringLiteral("/MediaBox \\[\\s*0 0 ([0-9.]+) ([0-9.]+)\\s*\\]"))
                       .match(QString::fromLatin1(pdf));
    ASSERT_TRUE(m.hasMatch());
    // 425.2 x 340.2 points, rounded up to whole points.
    EXPECT_EQ(m.captured(1).toDouble(), 426);
    EXPECT_EQ(m.captured(2).toDouble(), 341);
}

// The SVG engine cannot clip: the outline clip is done before writing.
TEST(Export, SvgIsLabelSizedAndClipped)
{
    QTemporaryDir dir;
    CSleevixDoc doc;
    MakeBackCover(doc);
    doc.m_nImageMode = 1;
    doc.m_picture.m_pPicture = std::make_shared<SolidSource>();
    doc.m_picture.m_nWidth = doc.m_picture.m_nHeight = 16;
    doc.m_picture.m_bLoaded = true;
    doc.m_nLineCount = 2;
    doc.m_bSolidFill = 0;
    doc.m_strText = QString(300, QLatin1Char('W'));
    const QString path = dir.filePath(QStringLiteral("cover.svg"));
    QString error;
    ASSERT_TRUE(ExportLabel(doc, path, 300, &error)) << error.toStdString();

    const QByteArray svg = ReadAll(path);
    EXPECT_TRUE(svg.contains("width=\"150mm\"")) << svg.left(400).toStdString();
    EXPECT_TRUE(svg.contains("height=\"120mm\""));
    EXPECT_TRUE(svg.contains("viewBox=\"0 0 1500 1200\""));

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
    CSleevixDoc doc;
    MakeBackCover(doc);
    doc.m_bSolidFill = 0;
    doc.m_nHatchStyle = HS_CROSS;
    doc.m_crFill = RGB(255, 0, 0);
    doc.m_crInner = RGB(0, 255, 0);
    const QString path = dir.filePath(QStringLiteral("hatch.svg"));
    ASSERT_TRUE(ExportLabel(doc, path, 300, nullptr));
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

TEST(Export, RefusesWhatItCannotWrite)
{
    QTemporaryDir dir;
    CSleevixDoc doc;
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
    CSleevixDoc empty;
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
    CSleevixDoc doc;
    doc.m_nLabelWidth = 2000000000; // far too many pixels
    QString error;
    EXPECT_FALSE(ExportLabel(doc, path, 300, &error));
    EXPECT_TRUE(error.contains(QLatin1String("too large"))) << error.toStdString();
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
}

} // namespace
