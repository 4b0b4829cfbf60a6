// The example labels a new user opens first: each opens, draws, and together
// they show what the program can do with fonts the setup installs.
#include "doc/SleevixDoc.h"
#include "view/PrintLabel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QSet>

namespace {

const QDir kExamples(QStringLiteral(SLEEVIX_TEST_DATA "/../../examples"));

QStringList ExampleFiles()
{
    return kExamples.entryList({QStringLiteral("*.slx")}, QDir::Files, QDir::Name);
}

// The label as printed at 100 dpi.
QImage Render(const CSleevixDoc& doc)
{
    const int dpi = 100;
    const QSize size(int(doc.Data().m_nLabelWidth * dpi / 254) + 20, int(doc.Data().m_nLabelHeight * dpi / 254) + 20);
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    DrawPrintedLabel(doc.Data(), painter, dpi, dpi, size);
    painter.end();
    return img;
}

int Distinct(const QImage& img)
{
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            colours.insert(img.pixel(x, y));
    return int(colours.size());
}

TEST(ExampleLabels, EachOpensWithItsPictureAndFontAndDraws)
{
    const QStringList files = ExampleFiles();
    ASSERT_GE(files.size(), 5);
    const QStringList installed = QFontDatabase::families();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        CSleevixDoc doc;
        QString error;
        ASSERT_TRUE(doc.ReadFile(kExamples.filePath(name), &error)) << error.toStdString();
        // The font is one the setup installs, under its own name: the Text page
        // then shows it and nothing is substituted.
        EXPECT_TRUE(installed.contains(doc.Data().m_logFont.FaceName(), Qt::CaseInsensitive))
            << doc.Data().m_logFont.FaceName().toStdString();
        if (doc.Data().m_nImageMode != 3) {
            EXPECT_TRUE(doc.Data().m_picture.IsLoaded()) << doc.Data().m_picture.GetPath().toStdString();
            // Stored relative to the label, so the examples work from any checkout.
            EXPECT_TRUE(doc.Data().m_picture.GetPath().startsWith(QDir::cleanPath(kExamples.absolutePath()) + "/"))
                << doc.Data().m_picture.GetPath().toStdString();
        }
        // A solid fill can be told apart from a white view around it.
        if (doc.Data().m_bSolidFill && doc.Data().m_nImageMode == 3) {
            EXPECT_NE(doc.Data().m_crFill & 0xFFFFFF, 0xFFFFFFu);
        }
        const QImage img = Render(doc);
        EXPECT_GT(Distinct(img), 3);
    }
}

// The disc example: a picture, a title above the hole and a list below it,
// text along both edges; drawn, its hole shows the white page.
TEST(ExampleLabels, TheDiscHasATitleAListAndBothEdges)
{
    CSleevixDoc doc;
    QString error;
    ASSERT_TRUE(doc.ReadFile(kExamples.filePath(QStringLiteral("disc.slx")), &error)) << error.toStdString();
    const CLabelData& d = doc.Data();
    EXPECT_EQ(d.m_nLabelType, kLabelTypeDisc);
    EXPECT_EQ(d.m_nLabelWidth, d.m_nDiscDiameter);
    EXPECT_TRUE(d.m_picture.IsLoaded());
    EXPECT_FALSE(d.m_strEdgeTextTop.isEmpty());
    EXPECT_FALSE(d.m_strEdgeTextBottom.isEmpty());
    EXPECT_GE(d.m_strText.count(QStringLiteral("\r\n")), 4);
    const QImage img = Render(doc);
    EXPECT_EQ(img.pixel(img.width() / 2, img.height() / 2), qRgb(255, 255, 255));
    EXPECT_NE(img.pixel(img.width() / 2, img.height() / 2 + d.m_nDiscDiameter * 100 / 254 / 3), qRgb(255, 255, 255));
}

TEST(ExampleLabels, TogetherShowPicturesInEveryPlacementAndAHatch)
{
    QSet<int> modes;
    bool hatched = false;
    for (const QString& name : ExampleFiles()) {
        CSleevixDoc doc;
        QString error;
        ASSERT_TRUE(doc.ReadFile(kExamples.filePath(name), &error)) << name.toStdString();
        if (doc.Data().m_picture.IsLoaded())
            modes.insert(doc.Data().m_nImageMode);
        hatched = hatched || !doc.Data().m_bSolidFill;
    }
    // Centred, stretched and tiled.
    EXPECT_TRUE(modes.contains(0));
    EXPECT_TRUE(modes.contains(1));
    EXPECT_TRUE(modes.contains(2));
    EXPECT_TRUE(hatched);
}

} // namespace
