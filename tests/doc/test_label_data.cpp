// The label's fields as one value: defaults, comparison, copying, and the table
// that the file format and the command line are derived from.
#include "doc/DocJson.h"
#include "doc/LabelData.h"
#include "doc/SleevixDoc.h"
#include "doc_setup.h"
#include "helper_doc.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

namespace {

// Changes the value of one member to something no default holds.
void Change(CPicture& p)
{
    p = CPicture(QStringLiteral("changed/picture.bmp"));
}
void Change(std::int32_t& v)
{
    v = v == 0 ? 1 : 0;
}
void Change(std::uint32_t& v)
{
    v = v == 2 ? 1 : 2;
}
void Change(double& v)
{
    v += 1.5;
}
void Change(QString& v)
{
    v += QStringLiteral("changed");
}
void Change(LOGFONT& v)
{
    v.lfWeight += 100;
}

TEST(LabelData, NewDocumentHoldsTheValueTypesDefaults)
{
    CSleevixDoc doc;
    EXPECT_TRUE(doc.Data() == CLabelData{});
    EXPECT_EQ(doc.Data().m_logFont.FaceName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(doc.Data().m_logFont.lfHeight, 50);
    EXPECT_EQ(doc.Data().m_logFont.lfQuality, 4);

    // New keeps the picture and the printer resolutions, resets everything else.
    FillWithNonDefaults(doc);
    SetUpFields(doc)->m_nLabelWidth = 1234;
    SetUpFields(doc)->m_bCustomSizeFromFile = true;
    const CPicture picture = doc.Data().m_picture;
    doc.OnNewDocument();
    CLabelData expected;
    expected.m_picture = picture;
    expected.m_nPrinterDpiX = 600;
    expected.m_nPrinterDpiY = 1200;
    EXPECT_TRUE(doc.Data() == expected);
}

// Every stored field: a change is seen by the comparison, changes the file, and
// comes back from the file unchanged.
TEST(LabelData, EveryStoredFieldIsComparedSavedAndRead)
{
    std::set<std::string> keys;
    for (const LabelField& field : kStoredLabelFields) {
        SCOPED_TRACE(field.key);
        EXPECT_TRUE(keys.insert(field.key).second) << "duplicate key";
        CSleevixDoc doc;
        const QByteArray defaults = doc.Save();
        std::visit([&](auto member) { Change((*SetUpFields(doc)).*member); }, field.member);
        EXPECT_FALSE(doc.Data() == CLabelData{});
        const QByteArray bytes = doc.Save();
        EXPECT_NE(bytes, defaults);

        CSleevixDoc back;
        QString error;
        ASSERT_TRUE(back.LoadFields(bytes, &error)) << error.toStdString();
        // Inner lines on a type that clears them come back marked as the
        // file's, so that opening keeps them.
        CLabelData expected = doc.Data();
        expected.m_bLineCountFromFile =
            doc.Data().m_nLabelType >= 1 && doc.Data().m_nLabelType <= 4 && doc.Data().m_nLineCount != 0;
        EXPECT_TRUE(back.Data() == expected);
    }
}

TEST(LabelData, FieldsOutsideTheFileAreComparedToo)
{
    const std::pair<const char*, void (*)(CLabelData&)> cases[] = {
        {"width", [](CLabelData& d) { d.m_nLabelWidth = 1; }},
        {"height", [](CLabelData& d) { d.m_nLabelHeight = 1; }},
        {"win9x", [](CLabelData& d) { d.m_bWin9x = true; }},
        {"custom size", [](CLabelData& d) { d.m_bCustomSizeFromFile = true; }},
        {"line count from file", [](CLabelData& d) { d.m_bLineCountFromFile = true; }},
    };
    for (const auto& [name, change] : cases) {
        CLabelData d;
        change(d);
        EXPECT_FALSE(d == CLabelData{}) << name;
    }
}

TEST(LabelData, CopiesShareThePictureAndCompareEqual)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.bmp"));
    ASSERT_TRUE(WriteTestPicture(path, 10, 5));
    CSleevixDoc doc;
    FillWithNonDefaults(doc);
    ASSERT_TRUE(SetUpFields(doc)->m_picture.Load(path));

    const CLabelData snapshot = doc.Data();
    EXPECT_TRUE(snapshot == doc.Data());
    EXPECT_EQ(snapshot.m_picture.Source(), doc.Data().m_picture.Source());

    SetUpFields(doc)->m_strText = QStringLiteral("edited");
    EXPECT_FALSE(snapshot == doc.Data());
    doc.ResetTo(snapshot);
    EXPECT_TRUE(snapshot == doc.Data());

    // The same file read twice is two sources: not the same picture.
    CPicture again;
    ASSERT_TRUE(again.Load(path));
    EXPECT_FALSE(again == doc.Data().m_picture);
    EXPECT_TRUE(CPicture(doc.Data().m_picture) == doc.Data().m_picture);
}

// The command line's keys come from the same table, in the same order.
TEST(LabelData, CommandLineKeysFollowTheTable)
{
    QStringList expected;
    for (const LabelField& field : kStoredLabelFields) {
        if (field.kind == LabelFieldKind::Font)
            continue;
        expected << QString::fromLatin1(field.key);
    }
    QStringList keys = DocFieldKeys();
    keys.removeIf([](const QString& k) { return k.startsWith(QLatin1String("font.")); });
    expected << QStringLiteral("labelWidth") << QStringLiteral("labelHeight") << QStringLiteral("discDiameter")
             << QStringLiteral("holeDiameter") << QStringLiteral("edgeTextTop") << QStringLiteral("edgeTextBottom")
             << QStringLiteral("edgeTextHeight");
    EXPECT_EQ(keys, expected);
}

} // namespace
