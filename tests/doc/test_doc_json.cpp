#include "doc/DocJson.h"
#include "doc/SleevixDoc.h"
#include "doc_setup.h"
#include "helper_doc.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <functional>
#include <limits>

namespace {

QJsonObject Parse(const QString& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << json.toStdString();
    return doc.object();
}

TEST(DocJson, NewDocumentShowsEveryKey)
{
    CSleevixDoc doc;
    const QString text = DocToJson(doc.Data());
    const QJsonObject o = Parse(text);
    const QJsonObject font = o[QStringLiteral("font")].toObject();
    for (const QString& key : DocFieldKeys()) {
        if (key.startsWith(QStringLiteral("font.")))
            EXPECT_TRUE(font.contains(key.mid(5))) << key.toStdString();
        else
            EXPECT_TRUE(o.contains(key)) << key.toStdString();
    }
    EXPECT_EQ(o.size(), 27); // the 20 stored fields, the applied size, the five disc values
    EXPECT_EQ(font.size(), 14);
    EXPECT_EQ(o[QStringLiteral("picturePath")], QJsonValue(QString()));
    EXPECT_EQ(o[QStringLiteral("lineCount")], QJsonValue(3));
    EXPECT_EQ(font[QStringLiteral("height")], QJsonValue(50));
    EXPECT_EQ(font[QStringLiteral("quality")], QJsonValue(4));
    EXPECT_EQ(font[QStringLiteral("faceName")], QJsonValue(QStringLiteral("Times New Roman")));
    EXPECT_EQ(o[QStringLiteral("textColor")], QJsonValue(QStringLiteral("#000000")));
    EXPECT_EQ(o[QStringLiteral("fillColor")], QJsonValue(QStringLiteral("#FFFFFF")));
    EXPECT_EQ(o[QStringLiteral("zoom")], QJsonValue(1.0));
    EXPECT_EQ(o[QStringLiteral("solidFill")], QJsonValue(true));
    EXPECT_EQ(o[QStringLiteral("roundFrame")], QJsonValue(true));
    EXPECT_EQ(o[QStringLiteral("shadowOffset")], QJsonValue(30));
    EXPECT_EQ(o[QStringLiteral("labelWidth")], QJsonValue(700));
    EXPECT_EQ(o[QStringLiteral("labelHeight")], QJsonValue(500));
    EXPECT_EQ(o[QStringLiteral("discDiameter")], QJsonValue(1170));
    EXPECT_EQ(o[QStringLiteral("holeDiameter")], QJsonValue(410));
    EXPECT_EQ(o[QStringLiteral("edgeTextTop")], QJsonValue(QString()));
    EXPECT_EQ(o[QStringLiteral("edgeTextHeight")], QJsonValue(40));
    // Keys come in file order, the applied size last.
    EXPECT_LT(text.indexOf(QStringLiteral("\"picturePath\"")), text.indexOf(QStringLiteral("\"lineStyle\"")));
    EXPECT_LT(text.indexOf(QStringLiteral("\"solidFill\"")), text.indexOf(QStringLiteral("\"labelType\"")));
    EXPECT_LT(text.indexOf(QStringLiteral("\"roundFrame\"")), text.indexOf(QStringLiteral("\"labelWidth\"")));
}

TEST(DocJson, ValuesAreShownInTheirCommandLineForm)
{
    CSleevixDoc doc;
    SetUpFields(doc)->m_crFrame = RGB(0x12, 0xAB, 0xEF);
    SetUpFields(doc)->m_strText = QStringLiteral("Tab\there \"quoted\" back\\slash\r\nline 2\x01 \u65E5");
    SetUpFields(doc)->m_bSolidFill = 0;
    SetUpFields(doc)->m_dZoom = 0.1;
    SetUpFields(doc)->m_nTextAlign = 0xFFFFFFFFu;
    SetUpFields(doc)->m_nLabelType = kLabelTypeCustom;
    SetUpFields(doc)->m_nLabelWidth = 1234;
    SetUpFields(doc)->m_nLabelHeight = 56;
    SetUpFields(doc)->m_bCustomSizeFromFile = true;
    const QJsonObject o = Parse(DocToJson(doc.Data()));
    EXPECT_EQ(o[QStringLiteral("frameColor")], QJsonValue(QStringLiteral("#12ABEF")));
    EXPECT_EQ(o[QStringLiteral("text")],
              QJsonValue(QStringLiteral("Tab\there \"quoted\" back\\slash\nline 2\x01 \u65E5")));
    EXPECT_EQ(o[QStringLiteral("solidFill")], QJsonValue(false));
    EXPECT_EQ(o[QStringLiteral("zoom")], QJsonValue(0.1));
    EXPECT_EQ(o[QStringLiteral("textAlign")].toDouble(), 4294967295.0);
    EXPECT_EQ(o[QStringLiteral("labelWidth")], QJsonValue(1234));
    EXPECT_EQ(o[QStringLiteral("labelHeight")], QJsonValue(56));

    // Without the stored custom size the program shows the preset.
    SetUpFields(doc)->m_bCustomSizeFromFile = false;
    EXPECT_EQ(Parse(DocToJson(doc.Data()))[QStringLiteral("labelWidth")], QJsonValue(500));
}

TEST(DocJson, NonFiniteZoomIsNull)
{
    CSleevixDoc doc;
    SetUpFields(doc)->m_dZoom = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(Parse(DocToJson(doc.Data()))[QStringLiteral("zoom")].isNull());
}

TEST(DocJson, SetAcceptsEachKind)
{
    const struct {
        const char* key;
        const char* value;
        std::function<bool(const CSleevixDoc&)> check;
    } cases[] = {
        {"lineStyle", "2", [](const CSleevixDoc& d) { return d.Data().m_nLineStyle == 2; }},
        {"lineCount", "-1", [](const CSleevixDoc& d) { return d.Data().m_nLineCount == -1; }},
        {"textAlign", "4294967295", [](const CSleevixDoc& d) { return d.Data().m_nTextAlign == 0xFFFFFFFFu; }},
        {"font.height", "120", [](const CSleevixDoc& d) { return d.Data().m_logFont.lfHeight == 120; }},
        {"font.weight", "700", [](const CSleevixDoc& d) { return d.Data().m_logFont.lfWeight == 700; }},
        {"font.italic", "true", [](const CSleevixDoc& d) { return d.Data().m_logFont.lfItalic == 1; }},
        {"font.underline", "1", [](const CSleevixDoc& d) { return d.Data().m_logFont.lfUnderline == 1; }},
        {"font.charSet", "255", [](const CSleevixDoc& d) { return d.Data().m_logFont.lfCharSet == 255; }},
        {"font.faceName", "Courier New",
         [](const CSleevixDoc& d) { return d.Data().m_logFont.FaceName() == "Courier New"; }},
        {"font.faceName", "C059 [UKWN]", [](const CSleevixDoc& d) { return d.Data().m_logFont.FaceName() == "C059"; }},
        {"textColor", "#FF8000", [](const CSleevixDoc& d) { return d.Data().m_crText == RGB(255, 128, 0); }},
        {"frameColor", "#0a0B0c", [](const CSleevixDoc& d) { return d.Data().m_crFrame == RGB(10, 11, 12); }},
        {"text", "A\\nB", [](const CSleevixDoc& d) { return d.Data().m_strText == "A\r\nB"; }},
        {"text", "A\nB\r\nC", [](const CSleevixDoc& d) { return d.Data().m_strText == "A\r\nB\r\nC"; }},
        {"text", "C:\\\\dir\\x", [](const CSleevixDoc& d) { return d.Data().m_strText == "C:\\dir\\x"; }},
        {"picturePath", "/no/such.jpg",
         [](const CSleevixDoc& d) {
             return d.Data().m_picture.GetPath() == "/no/such.jpg" && !d.Data().m_picture.IsLoaded();
         }},
        {"zoom", "2.5", [](const CSleevixDoc& d) { return d.Data().m_dZoom == 2.5; }},
        {"zoom", "1e-05", [](const CSleevixDoc& d) { return d.Data().m_dZoom == 1e-05; }},
        {"zoom", "-.5", [](const CSleevixDoc& d) { return d.Data().m_dZoom == -0.5; }},
        {"solidFill", "false", [](const CSleevixDoc& d) { return d.Data().m_bSolidFill == 0; }},
        {"roundFrame", "0", [](const CSleevixDoc& d) { return d.Data().m_bRoundFrame == 0; }},
        // As choosing the type on the Label page: its size, and no inner lines.
        {"labelType", "3",
         [](const CSleevixDoc& d) {
             return d.Data().m_nLabelType == 3 && d.Data().m_nLabelWidth == 1500 && d.Data().m_nLabelHeight == 1200 &&
                    d.Data().m_nLineCount == 0;
         }},
        {"labelType", "0",
         [](const CSleevixDoc& d) { return d.Data().m_nLabelType == 0 && d.Data().m_nLineCount == 3; }},
        {"labelWidth", "900",
         [](const CSleevixDoc& d) { return d.Data().m_nLabelWidth == 900 && d.Data().m_bCustomSizeFromFile; }},
        {"labelWidth", "10", [](const CSleevixDoc& d) { return d.Data().m_nLabelWidth == 10; }},
        {"labelHeight", "30000", [](const CSleevixDoc& d) { return d.Data().m_nLabelHeight == 30000; }},
        {"printerDpiY", "-2147483648", [](const CSleevixDoc& d) { return d.Data().m_nPrinterDpiY == INT32_MIN; }},
        // A disc alone is the common 117 mm sticker with its 41 mm hole.
        {"labelType", "5",
         [](const CSleevixDoc& d) {
             return d.Data().m_nLabelType == 5 && d.Data().m_nDiscDiameter == 1170 && d.Data().m_nHoleDiameter == 410 &&
                    d.Data().m_nLabelWidth == 1170 && d.Data().m_nLabelHeight == 1170 && d.Data().m_nLineCount == 0;
         }},
        {"discDiameter", "3000", [](const CSleevixDoc& d) { return d.Data().m_nDiscDiameter == 3000; }},
        {"discDiameter", "510", [](const CSleevixDoc& d) { return d.Data().m_nDiscDiameter == 510; }},
        {"holeDiameter", "0", [](const CSleevixDoc& d) { return d.Data().m_nHoleDiameter == 0; }},
        {"holeDiameter", "1070", [](const CSleevixDoc& d) { return d.Data().m_nHoleDiameter == 1070; }},
        {"edgeTextTop", "Live at the hall",
         [](const CSleevixDoc& d) { return d.Data().m_strEdgeTextTop == "Live at the hall"; }},
        {"edgeTextBottom", "one\\ntwo", [](const CSleevixDoc& d) { return d.Data().m_strEdgeTextBottom == "one two"; }},
        {"edgeTextHeight", "10", [](const CSleevixDoc& d) { return d.Data().m_nEdgeTextHeight == 10; }},
        {"edgeTextHeight", "300", [](const CSleevixDoc& d) { return d.Data().m_nEdgeTextHeight == 300; }},
    };
    for (const auto& c : cases) {
        CSleevixDoc doc;
        QString error;
        ASSERT_TRUE(SetDocField(*SetUpFields(doc), QString::fromLatin1(c.key), QString::fromLatin1(c.value), &error))
            << c.key << "=" << c.value << ": " << error.toStdString();
        EXPECT_TRUE(c.check(doc)) << c.key << "=" << c.value;
    }
}

TEST(DocJson, BadKeysAndValuesNameThemAndChangeNothing)
{
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"colour", "#000000"},
        {"font", "12"},
        {"m_nLineCount", "1"},
        {"lineCount", "three"},
        {"lineCount", ""},
        {"lineCount", "2147483648"},
        {"textAlign", "-1"},
        {"font.italic", "yes"},
        {"font.quality", "256"},
        {"textColor", "red"},
        {"textColor", "#12345"},
        {"fillColor", "#GG0000"},
        {"zoom", "fast"},
        {"zoom", "inf"},
        {"solidFill", "2"},
        {"roundFrame", "TRUE!"},
        {"labelWidth", "0"},
        {"labelHeight", "-5"},
        {"labelWidth", "9"},
        {"labelHeight", "30001"},
        {"labelWidth", "999999990"},
        {"font.faceName", "\u65E5"},
        {"font.faceName", "A name that is much too long for the font record"},
        // Only the value's own characters: no blanks, signs, other bases or loose colour forms.
        {"lineCount", " -1 "},
        {"lineCount", "+3"},
        {"lineCount", "0x10"},
        {"lineCount", "--1"},
        {"font.height", "1e2"},
        {"labelWidth", " 300"},
        {"textColor", "#+12345"},
        {"textColor", "# 12345"},
        {"textColor", " #123456"},
        {"textColor", "#123456 "},
        {"textColor", "123456"},
        {"frameColor", "#-12345"},
        {"zoom", " 1.5"},
        {"zoom", "+1.5"},
        {"zoom", "1e"},
        {"zoom", "e2"},
        {"zoom", "1.2.3"},
        {"zoom", "."},
        {"zoom", "0x10"},
    };
    for (const auto& c : cases) {
        CSleevixDoc doc;
        FillWithNonDefaults(doc);
        const QByteArray before = doc.Save();
        QString error;
        const QString key = QString::fromUtf8(c.key);
        EXPECT_FALSE(SetDocField(*SetUpFields(doc), key, QString::fromUtf8(c.value), &error))
            << c.key << "=" << c.value;
        EXPECT_TRUE(error.contains(key)) << error.toStdString();
        EXPECT_EQ(doc.Save(), before) << c.key;
    }
}

TEST(DocJson, DiscSizesOutOfRangeAreRefused)
{
    // On the 117 mm disc with its 41 mm hole: outer 20 to 300 mm and at least
    // 10 mm more than the hole.
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"discDiameter", "199"}, {"discDiameter", "3001"},  {"discDiameter", "509"},  {"discDiameter", "-1170"},
        {"discDiameter", "1e3"}, {"holeDiameter", "-1"},    {"holeDiameter", "1071"}, {"holeDiameter", "big"},
        {"edgeTextHeight", "9"}, {"edgeTextHeight", "301"}, {"edgeTextHeight", ""},
    };
    for (const auto& c : cases) {
        CLabelData disc;
        ASSERT_TRUE(SetDocField(disc, QStringLiteral("labelType"), QStringLiteral("5"), nullptr));
        const CLabelData before = disc;
        QString error;
        EXPECT_FALSE(SetDocField(disc, QString::fromLatin1(c.key), QString::fromLatin1(c.value), &error))
            << c.key << "=" << c.value;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.key))) << error.toStdString();
        EXPECT_EQ(disc, before) << c.key << "=" << c.value;
    }
}

// Whatever --info shows can be given back to --set and gives the same document.
TEST(DocJson, InfoValuesSetBackToTheSameDocument)
{
    CSleevixDoc doc;
    FillWithNonDefaults(doc);
    SetUpFields(doc)->m_strText = QStringLiteral("Line \"one\"\r\nback\\slash\r\n\u00E9\u20AC");
    SetUpFields(doc)->m_nLabelType = kLabelTypeCustom;
    SetUpFields(doc)->m_nLabelWidth = 777;
    SetUpFields(doc)->m_nLabelHeight = 333;
    SetUpFields(doc)->m_bCustomSizeFromFile = true;
    const QJsonObject o = Parse(DocToJson(doc.Data()));

    CSleevixDoc copy;
    // The label type first, as --set takes it: choosing it presets the fields given after it.
    QStringList keys = DocFieldKeys();
    keys.move(keys.indexOf(QStringLiteral("labelType")), 0);
    for (const QString& key : keys) {
        const QJsonValue v =
            key.startsWith(QStringLiteral("font.")) ? o[QStringLiteral("font")].toObject()[key.mid(5)] : o[key];
        QString text;
        if (v.isBool())
            text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (v.isDouble())
            text = QString::number(v.toDouble(), 'g', 17);
        else
            text = v.toString();
        if (key == QStringLiteral("text"))
            text.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
        QString error;
        ASSERT_TRUE(SetDocField(*SetUpFields(copy), key, text, &error))
            << key.toStdString() << ": " << error.toStdString();
    }
    EXPECT_EQ(copy.Save(), doc.Save());
}

} // namespace
