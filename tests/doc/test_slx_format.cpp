#include "doc/SleevixDoc.h"
#include "doc_setup.h"
#include "helper_doc.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

namespace {

const QString kUnexpected = QStringLiteral("Unexpected file format.");

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

std::int32_t Int32At(const QByteArray& b, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(b[at + i]);
    return std::int32_t(v);
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The new-document file, field by field.
const char* const kNewDocumentHex = "00"
                                    "00000000 03000000 00000000"
                                    // font: height 50, four zero ints, 7 zero bytes with quality 4, face name
                                    "32000000 00000000 00000000 00000000 00000000"
                                    "00 00 00 00 00 00 04 00"
                                    "54696d6573204e657720526f6d616e 00 00000000000000000000000000000000"
                                    "00000000"          // text colour
                                    "00"                // text
                                    "00000000 00000000" // printer resolutions
                                    "000000000000f03f"  // zoom 1.0
                                    "00000000 ffffff00 ffffff00"
                                    "01000000 00000000 00000000 03000000 1e000000 01000000 01000000";

TEST(SlxFormat, NewDocumentIs134KnownBytes)
{
    CSleevixDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    const QByteArray bytes = doc.Save();
    ASSERT_EQ(bytes.size(), 134);
    EXPECT_EQ(bytes.toHex(' '), Hex(kNewDocumentHex).toHex(' '));
}

TEST(SlxFormat, FieldOffsetsAfterTheText)
{
    CSleevixDoc doc;
    SetUpFields(doc)->m_strText = QStringLiteral("abc");
    SetUpFields(doc)->m_logFont.lfHeight = 0x0BADF00D;
    SetUpFields(doc)->m_nLineStyle = 0x21;
    SetUpFields(doc)->m_nLineCount = 0x22;
    SetUpFields(doc)->m_nTextAlign = 0x23;
    SetUpFields(doc)->m_crText = 0x24;
    SetUpFields(doc)->m_nPrinterDpiX = 0x11;
    SetUpFields(doc)->m_nPrinterDpiY = 0x12;
    SetUpFields(doc)->m_dZoom = 0.5;
    SetUpFields(doc)->m_crFrame = 0x13;
    SetUpFields(doc)->m_crFill = 0x14;
    SetUpFields(doc)->m_crInner = 0x15;
    SetUpFields(doc)->m_bSolidFill = 0x16;
    SetUpFields(doc)->m_nLabelType = 0x17;
    SetUpFields(doc)->m_nHatchStyle = 0x18;
    SetUpFields(doc)->m_nImageMode = 0x19;
    SetUpFields(doc)->m_nShadowOffset = 0x1A;
    SetUpFields(doc)->m_nFrameWidth = 0x1B;
    SetUpFields(doc)->m_bRoundFrame = 0x1C;
    const QByteArray b = doc.Save();
    // Field 1 is the one-byte empty path; field 5 starts 12 bytes after it.
    EXPECT_EQ(Int32At(b, 1), 0x21);
    EXPECT_EQ(Int32At(b, 5), 0x22);
    EXPECT_EQ(Int32At(b, 9), 0x23);
    EXPECT_EQ(Int32At(b, 13), 0x0BADF00D);
    EXPECT_EQ(Int32At(b, 73), 0x24);
    EXPECT_EQ(b.mid(77, 4), QByteArray("\x03"
                                       "abc"));
    const qsizetype e7 = 81;
    ASSERT_EQ(b.size(), e7 + 56);
    const struct {
        int offset;
        std::int32_t value;
    } ints[] = {{0, 0x11},  {4, 0x12},  {16, 0x13}, {20, 0x14}, {24, 0x15}, {28, 0x16},
                {32, 0x17}, {36, 0x18}, {40, 0x19}, {44, 0x1A}, {48, 0x1B}, {52, 0x1C}};
    for (const auto& c : ints)
        EXPECT_EQ(Int32At(b, e7 + c.offset), c.value) << "offset +" << c.offset;
    EXPECT_EQ(b.mid(e7 + 8, 8).toHex(), QByteArray("000000000000e03f"));
}

TEST(SlxFormat, Text300CharsHasThreeBytePrefix)
{
    CSleevixDoc doc;
    SetUpFields(doc)->m_strText = QString(300, QLatin1Char('a'));
    const QByteArray b = doc.Save();
    EXPECT_EQ(b.size(), 134 + 2 + 300);
    EXPECT_EQ(b.mid(77, 3).toHex(' '), QByteArray("ff 2c 01"));
}

TEST(SlxFormat, EveryFieldRoundTrips)
{
    const std::pair<const char*, std::function<void(CLabelData&)>> cases[] = {
        {"picture path", [](CLabelData& d) { d.m_picture.Load(QStringLiteral("/no/such/dir/\u00E9t\u00E9.gif")); }},
        {"long picture path", [](CLabelData& d) { d.m_picture.Load(QString(400, QLatin1Char('p'))); }},
        {"line style", [](CLabelData& d) { d.m_nLineStyle = PS_DOT; }},
        {"line count", [](CLabelData& d) { d.m_nLineCount = 1; }},
        {"text align", [](CLabelData& d) { d.m_nTextAlign = DT_CENTER; }},
        {"font height", [](CLabelData& d) { d.m_logFont.lfHeight = -77; }},
        {"font weight", [](CLabelData& d) { d.m_logFont.lfWeight = FW_BOLD; }},
        {"font flags", [](CLabelData& d) { d.m_logFont.lfItalic = d.m_logFont.lfStrikeOut = 1; }},
        {"face name", [](CLabelData& d) { d.m_logFont.SetFaceName(QStringLiteral("Courier New")); }},
        {"text colour", [](CLabelData& d) { d.m_crText = RGB(255, 0, 0); }},
        {"text", [](CLabelData& d) { d.m_strText = QStringLiteral("One\r\nTwo\r\nThree"); }},
        {"long text", [](CLabelData& d) { d.m_strText = QString(70000, QLatin1Char('t')); }},
        {"unicode text", [](CLabelData& d) { d.m_strText = QStringLiteral("\u65E5\u672C\r\n\U0001F3B5"); }},
        {"printer x", [](CLabelData& d) { d.m_nPrinterDpiX = 300; }},
        {"printer y", [](CLabelData& d) { d.m_nPrinterDpiY = 600; }},
        {"zoom", [](CLabelData& d) { d.m_dZoom = 3.25; }},
        {"frame colour", [](CLabelData& d) { d.m_crFrame = RGB(0, 0, 255); }},
        {"fill colour", [](CLabelData& d) { d.m_crFill = RGB(0, 255, 0); }},
        {"inner colour", [](CLabelData& d) { d.m_crInner = RGB(9, 8, 7); }},
        {"solid fill", [](CLabelData& d) { d.m_bSolidFill = 0; }},
        {"label type", [](CLabelData& d) { d.m_nLabelType = 2; }},
        {"hatch", [](CLabelData& d) { d.m_nHatchStyle = HS_CROSS; }},
        {"image mode", [](CLabelData& d) { d.m_nImageMode = 1; }},
        {"shadow", [](CLabelData& d) { d.m_nShadowOffset = -5; }},
        {"frame width", [](CLabelData& d) { d.m_nFrameWidth = 13; }},
        {"round frame", [](CLabelData& d) { d.m_bRoundFrame = 0; }},
        {"out of range values", [](CLabelData& d) { d.m_nLabelType = 99, d.m_nLineCount = -3, d.m_bSolidFill = 7; }},
    };
    CSleevixDoc fresh;
    const QByteArray defaults = fresh.Save();
    for (const auto& [name, mutate] : cases) {
        CSleevixDoc doc;
        mutate(*SetUpFields(doc));
        const QByteArray bytes = doc.Save();
        EXPECT_NE(bytes, defaults) << name;
        // Loaded over a document that differs in every field.
        CSleevixDoc target;
        FillWithNonDefaults(target);
        QString error;
        ASSERT_TRUE(target.Load(bytes, &error)) << name;
        EXPECT_EQ(target.Save(), bytes) << name;
        EXPECT_EQ(target.Data().m_strText, doc.Data().m_strText) << name;
        EXPECT_EQ(target.Data().m_picture.GetPath(), doc.Data().m_picture.GetPath()) << name;
    }
}

TEST(SlxFormat, CustomSizeTrailerOnlyForCreateYourOwn)
{
    // Without inner lines, as choosing the type leaves them (lines kept on such
    // a label need the extension block, tested below).
    for (int type = 0; type < 4; ++type) {
        CSleevixDoc doc;
        SetUpFields(doc)->m_nLabelType = type;
        SetUpFields(doc)->m_nLineCount = 0;
        SetUpFields(doc)->m_nLabelWidth = 900;
        SetUpFields(doc)->m_nLabelHeight = 400;
        EXPECT_EQ(doc.Save().size(), 134) << type;
    }
    CSleevixDoc doc;
    SetUpFields(doc)->m_nLabelType = kLabelTypeCustom;
    SetUpFields(doc)->m_nLineCount = 0;
    SetUpFields(doc)->m_nLabelWidth = 900;
    SetUpFields(doc)->m_nLabelHeight = 400;
    const QByteArray b = doc.Save();
    ASSERT_EQ(b.size(), 146);
    EXPECT_EQ(b.right(12).toHex(' '), Hex("534c5853 84030000 90010000").toHex(' '));
    // Without the trailer the file is the plain layout.
    CSleevixDoc plain;
    SetUpFields(plain)->m_nLabelType = kLabelTypeCustom;
    SetUpFields(plain)->m_nLineCount = 0;
    SetUpFields(plain)->m_nLabelWidth = 1;
    SetUpFields(plain)->m_nLabelHeight = 1;
    EXPECT_EQ(b.left(134), plain.Save().left(134));

    CSleevixDoc back;
    ASSERT_TRUE(back.Load(b, nullptr));
    EXPECT_TRUE(back.Data().m_bCustomSizeFromFile);
    EXPECT_EQ(back.Data().m_nLabelWidth, 900);
    EXPECT_EQ(back.Data().m_nLabelHeight, 400);
    std::int32_t w = 0, h = 0;
    EXPECT_TRUE(back.GetAppliedLabelSize(w, h));
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 400);
    EXPECT_EQ(back.Save(), b);
}

TEST(SlxFormat, InvalidTrailersAreIgnored)
{
    CSleevixDoc custom;
    SetUpFields(custom)->m_nLabelType = kLabelTypeCustom;
    const QByteArray base = custom.Save().left(134);
    CSleevixDoc floppy;
    const QByteArray floppyBase = floppy.Save();
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"wrong magic", base + Hex("534c5854 84030000 90010000")},
        {"short trailer", base + Hex("534c5853 84030000 9001")},
        {"zero width", base + Hex("534c5853 00000000 90010000")},
        {"negative height", base + Hex("534c5853 84030000 f0ffffff")},
        {"junk", base + QByteArray("trailing junk that is no trailer")},
        {"trailer on a floppy label", floppyBase + Hex("534c5853 84030000 90010000")},
    };
    for (const auto& c : cases) {
        CSleevixDoc doc;
        SetUpFields(doc)->m_nLabelWidth = 111;
        SetUpFields(doc)->m_nLabelHeight = 222;
        SetUpFields(doc)->m_bCustomSizeFromFile = true;
        QString error;
        ASSERT_TRUE(doc.Load(c.bytes, &error)) << c.name;
        EXPECT_FALSE(doc.Data().m_bCustomSizeFromFile) << c.name;
        EXPECT_EQ(doc.Data().m_nLabelWidth, 111) << c.name;
        EXPECT_EQ(doc.Data().m_nLabelHeight, 222) << c.name;
    }
    // A custom label without a trailer gets the preset size after opening.
    CSleevixDoc doc;
    ASSERT_TRUE(doc.Load(base, nullptr));
    std::int32_t w = 0, h = 0;
    EXPECT_TRUE(doc.GetAppliedLabelSize(w, h));
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 500);
}

TEST(SlxFormat, AppliedLabelSizeFollowsTheTypeTable)
{
    const struct {
        std::int32_t type;
        bool fromFile;
        bool known;
        std::int32_t w, h;
    } cases[] = {
        {0, false, true, 700, 500},    {1, false, true, 800, 500},  {2, false, true, 1200, 1200},
        {3, false, true, 1500, 1200},  {4, false, true, 500, 500},  {4, true, true, 1234, 567},
        {3, true, true, 1500, 1200},   {5, true, true, 1170, 1170}, {6, false, false, 1234, 567},
        {-1, false, false, 1234, 567},
    };
    for (const auto& c : cases) {
        CSleevixDoc doc;
        SetUpFields(doc)->m_nLabelType = c.type;
        SetUpFields(doc)->m_bCustomSizeFromFile = c.fromFile;
        SetUpFields(doc)->m_nLabelWidth = 1234;
        SetUpFields(doc)->m_nLabelHeight = 567;
        std::int32_t w = 0, h = 0;
        EXPECT_EQ(doc.GetAppliedLabelSize(w, h), c.known) << c.type;
        EXPECT_EQ(w, c.w) << c.type;
        EXPECT_EQ(h, c.h) << c.type;
    }
}

TEST(SlxFormat, ReadsUtf16Strings)
{
    // Path "\u65E5.gif" and text "Ab\r\nc" written in the UTF-16 form.
    QByteArray b = Hex("fffeff05 e565 2e00 6700 6900 6600");
    b += Hex("00000000 03000000 00000000");
    b += Hex(kNewDocumentHex).mid(13, 64);
    b += Hex("fffeff05 4100 6200 0d00 0a00 6300");
    b += Hex(kNewDocumentHex).mid(78);
    CSleevixDoc doc;
    QString error;
    ASSERT_TRUE(doc.Load(b, &error)) << error.toStdString();
    EXPECT_EQ(doc.Data().m_picture.GetPath(), QStringLiteral("\u65E5.gif"));
    EXPECT_EQ(doc.Data().m_strText, QStringLiteral("Ab\r\nc"));
    EXPECT_EQ(doc.Data().m_logFont.FaceName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(doc.Data().m_bRoundFrame, 1);
    // Text that fits Windows-1252 goes back to the 8-bit form; the rest stays UTF-16.
    const QByteArray again = doc.Save();
    EXPECT_EQ(again.left(4).toHex(' '), QByteArray("ff fe ff 05"));
    EXPECT_NE(again.indexOf(QByteArray("\x05"
                                       "Ab\r\nc")),
              -1);
}

TEST(SlxFormat, FaceNameBytesAfterTheTerminatorAreKept)
{
    CSleevixDoc doc;
    QByteArray b = doc.Save();
    // "Arial", its terminator, then leftovers of a longer name.
    const char face[32] = "Arial\0Roman leftovers";
    b.replace(13 + 28, 32, QByteArray(face, 32));
    CSleevixDoc back;
    ASSERT_TRUE(back.Load(b, nullptr));
    EXPECT_EQ(back.Data().m_logFont.FaceName(), QStringLiteral("Arial"));
    EXPECT_EQ(back.Save(), b);
}

TEST(SlxFormat, AFoundryQualifiedFaceNameReadsAndSavesAsItsFamily)
{
    // Such names were once taken from the font list and stored.
    for (const char* stored : {"Nimbus Sans [URW ]", "Nimbus Sans [a]\t[b] "}) {
        SCOPED_TRACE(stored);
        CSleevixDoc doc;
        QByteArray b = doc.Save();
        QByteArray face(stored);
        face.resize(32, '\0');
        b.replace(13 + 28, 32, face);
        CSleevixDoc back;
        ASSERT_TRUE(back.Load(b, nullptr));
        EXPECT_EQ(back.Data().m_logFont.FaceName(), QStringLiteral("Nimbus Sans"));
        const QByteArray saved = back.Save();
        EXPECT_EQ(saved.mid(13 + 28, 12), QByteArray("Nimbus Sans\0", 12));
        // Read again, the file keeps its bytes.
        CSleevixDoc again;
        ASSERT_TRUE(again.Load(saved, nullptr));
        EXPECT_EQ(again.Save(), saved);
    }
}

// A file that uses every variable-length part: a path, a long text, the
// extension block with its size head and its inner lines.
QByteArray RealFile()
{
    CSleevixDoc doc;
    FillWithNonDefaults(doc);
    SetUpFields(doc)->m_strText = QString(300, QLatin1Char('x'));
    SetUpFields(doc)->m_nLabelType = kLabelTypeCustom;
    SetUpFields(doc)->m_nLabelWidth = 640;
    SetUpFields(doc)->m_nLabelHeight = 320;
    return doc.Save();
}

TEST(SlxFormat, TruncatedAnywhereFailsAndChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("kept.bmp"));
    ASSERT_TRUE(WriteTestPicture(picture, 8, 4));

    const QByteArray file = RealFile();
    const qsizetype fieldsEnd = file.indexOf(QByteArray("SLXS"));
    ASSERT_EQ(file.size() - fieldsEnd, 12 + 6 + 10);

    CSleevixDoc target;
    SetUpFields(target)->m_picture.Load(picture);
    ASSERT_TRUE(target.Data().m_picture.IsLoaded());
    SetUpFields(target)->m_strText = QStringLiteral("keep me");
    SetUpFields(target)->m_nLabelWidth = 333;
    const QByteArray before = target.Save();

    for (qsizetype n = 1; n < fieldsEnd; ++n) {
        QString error;
        ASSERT_FALSE(target.Load(file.left(n), &error)) << "length " << n;
        EXPECT_EQ(error, kUnexpected);
        ASSERT_EQ(target.Save(), before) << "length " << n;
        ASSERT_TRUE(target.Data().m_picture.IsLoaded()) << "length " << n;
        ASSERT_EQ(target.Data().m_nLabelWidth, 333);
    }
    // Cut inside the block: the fields are complete; the size is taken once its
    // head is whole, the inner lines only with the whole block.
    for (qsizetype n = fieldsEnd; n < file.size(); ++n) {
        CSleevixDoc doc;
        ASSERT_TRUE(doc.Load(file.left(n), nullptr)) << "length " << n;
        EXPECT_EQ(doc.Data().m_bCustomSizeFromFile, n >= fieldsEnd + 12) << "length " << n;
        EXPECT_FALSE(doc.Data().m_bLineCountFromFile) << "length " << n;
        EXPECT_EQ(doc.Save().left(fieldsEnd), file.left(fieldsEnd));
    }
    CSleevixDoc whole;
    ASSERT_TRUE(whole.Load(file, nullptr));
    EXPECT_TRUE(whole.Data().m_bCustomSizeFromFile && whole.Data().m_bLineCountFromFile);
}

TEST(SlxFormat, LyingLengthsFail)
{
    const QByteArray tail = Hex(kNewDocumentHex).mid(1);
    const QByteArray cases[] = {
        Hex("ff ffff ffffff7f") + tail,         // 2 GB path
        Hex("ff ffff ffffffff") + tail,         // 4 GB path
        Hex("ff feff ff ffff ffffffff") + tail, // 4 G UTF-16 units
        Hex("ff 2c01") + tail,                  // 300 bytes, fewer left
    };
    for (const QByteArray& b : cases) {
        CSleevixDoc doc;
        const QByteArray before = doc.Save();
        QString error;
        EXPECT_FALSE(doc.Load(b, &error)) << b.left(12).toHex(' ').constData();
        EXPECT_EQ(error, kUnexpected);
        EXPECT_EQ(doc.Save(), before);
    }
}

TEST(SlxFormat, RandomAndMutatedBytesNeverCrash)
{
    QRandomGenerator rng(20240611);
    const QByteArray real = RealFile();
    int loaded = 0, failed = 0;
    for (int i = 0; i < 3000; ++i) {
        QByteArray b;
        if (i % 2 == 0) {
            b.resize(rng.bounded(220));
            for (auto& c : b)
                c = char(rng.bounded(256));
        } else {
            b = real;
            const int flips = 1 + rng.bounded(4);
            for (int k = 0; k < flips; ++k)
                b[rng.bounded(int(b.size()))] = char(rng.bounded(256));
            if (rng.bounded(4) == 0)
                b.truncate(rng.bounded(int(b.size())));
        }
        CSleevixDoc doc;
        QString error;
        if (!doc.Load(b, &error)) {
            ++failed;
            ASSERT_EQ(error, kUnexpected);
            continue;
        }
        ++loaded;
        // Whatever loads saves and loads back to the same bytes.
        const QByteArray saved = doc.Save();
        CSleevixDoc again;
        ASSERT_TRUE(again.Load(saved, nullptr));
        ASSERT_EQ(again.Save(), saved);
    }
    EXPECT_GT(loaded, 100);
    EXPECT_GT(failed, 100);
}

TEST(SlxFormat, EmptyInputChangesNothing)
{
    CSleevixDoc doc;
    FillWithNonDefaults(doc);
    SetUpFields(doc)->m_bCustomSizeFromFile = true;
    const QByteArray before = doc.Save();
    QString error;
    EXPECT_TRUE(doc.Load(QByteArray(), &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(doc.Save(), before);
    EXPECT_TRUE(doc.Data().m_bCustomSizeFromFile);
}

TEST(SlxFormat, OpeningReplacesThePictureEvenWithAnEmptyPath)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("old.bmp"));
    ASSERT_TRUE(WriteTestPicture(picture, 4, 4));
    CSleevixDoc doc;
    SetUpFields(doc)->m_picture.Load(picture);
    ASSERT_TRUE(doc.Data().m_picture.IsLoaded());
    ASSERT_TRUE(doc.Load(Hex(kNewDocumentHex), nullptr));
    EXPECT_FALSE(doc.Data().m_picture.IsLoaded());
    EXPECT_TRUE(doc.Data().m_picture.GetPath().isEmpty());
}

TEST(SlxFormat, MissingPictureKeepsItsPath)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone.jpg"));
    CSleevixDoc doc;
    SetUpFields(doc)->m_picture.Load(missing);
    SetUpFields(doc)->m_nImageMode = 0;
    const QByteArray bytes = doc.Save();
    const QString file = dir.filePath(QStringLiteral("label.slx"));
    ASSERT_TRUE(WriteBytes(file, bytes));

    CSleevixDoc back;
    QString error;
    ASSERT_TRUE(back.ReadFile(file, &error)) << error.toStdString();
    EXPECT_FALSE(back.Data().m_picture.IsLoaded());
    EXPECT_EQ(back.Data().m_picture.GetPath(), missing);
    EXPECT_EQ(back.Save(), bytes);
}

TEST(SlxFormat, RelativePicturePathsResolveAgainstTheDocument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("pics")));
    ASSERT_TRUE(WriteTestPicture(dir.filePath(QStringLiteral("pics/a.bmp")), 6, 3));
    const struct {
        QString stored;
        QString expected;
        bool loads;
    } cases[] = {
        {QStringLiteral("pics/a.bmp"), QDir::cleanPath(dir.filePath(QStringLiteral("pics/a.bmp"))), true},
        {QStringLiteral("./pics/../pics/a.bmp"), QDir::cleanPath(dir.filePath(QStringLiteral("pics/a.bmp"))), true},
        {dir.filePath(QStringLiteral("pics/a.bmp")), dir.filePath(QStringLiteral("pics/a.bmp")), true},
        {QStringLiteral("C:\\Labels\\back.jpg"), QStringLiteral("C:\\Labels\\back.jpg"), false},
        {QStringLiteral("pics\\a.bmp"), QStringLiteral("pics\\a.bmp"), false},
        {QStringLiteral("D:back.jpg"), QStringLiteral("D:back.jpg"), false},
        {QString(), QString(), false},
    };
    const QString file = dir.filePath(QStringLiteral("label.slx"));
    for (const auto& c : cases) {
        CSleevixDoc doc;
        SetUpFields(doc)->m_picture = CPicture(c.stored);
        ASSERT_TRUE(doc.WriteFile(file, nullptr));
        CSleevixDoc back;
        QString error;
        ASSERT_TRUE(back.ReadFile(file, &error)) << error.toStdString();
        EXPECT_EQ(back.Data().m_picture.GetPath(), c.expected) << c.stored.toStdString();
        EXPECT_EQ(back.Data().m_picture.IsLoaded(), c.loads) << c.stored.toStdString();
        EXPECT_EQ(back.GetPathName(), file);

        // Reading fields only resolves the same way but decodes nothing.
        CSleevixDoc fields;
        ASSERT_TRUE(fields.ReadFileFields(file, nullptr));
        EXPECT_EQ(fields.Data().m_picture.GetPath(), c.expected);
        EXPECT_FALSE(fields.Data().m_picture.IsLoaded());
    }
    // From bytes there is no folder: the stored path is kept.
    CSleevixDoc doc;
    SetUpFields(doc)->m_picture = CPicture(QStringLiteral("pics/a.bmp"));
    CSleevixDoc back;
    ASSERT_TRUE(back.Load(doc.Save(), nullptr));
    EXPECT_EQ(back.Data().m_picture.GetPath(), QStringLiteral("pics/a.bmp"));
}

TEST(SlxFormat, ReadFileFailuresLeaveTheDocumentAlone)
{
    QTemporaryDir dir;
    const QString truncated = dir.filePath(QStringLiteral("cut.slx"));
    ASSERT_TRUE(WriteBytes(truncated, RealFile().left(100)));
    const QString empty = dir.filePath(QStringLiteral("empty.slx"));
    ASSERT_TRUE(WriteBytes(empty, QByteArray()));
    const struct {
        QString path;
        bool ok;
        QString message;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.slx")), false, QStringLiteral("Failed to open document.")},
        {dir.path(), false, QStringLiteral("Failed to open document.")},
        {QStringLiteral("/dev/zero"), false, QStringLiteral("Failed to open document.")},
        {truncated, false, kUnexpected},
        {empty, true, QString()},
    };
    for (const auto& c : cases) {
        CSleevixDoc doc;
        FillWithNonDefaults(doc);
        doc.SetPathName(QStringLiteral("/previous.slx"));
        const QByteArray before = doc.Save();
        QString error;
        EXPECT_EQ(doc.ReadFile(c.path, &error), c.ok) << c.path.toStdString();
        EXPECT_EQ(error, c.message) << c.path.toStdString();
        EXPECT_EQ(doc.Save(), before) << c.path.toStdString();
        EXPECT_EQ(doc.GetPathName(), c.ok ? c.path : QStringLiteral("/previous.slx"));
    }
}

// The whole file and nothing else, up to the size limit; beyond it the file is
// refused without being read.
TEST(SlxFormat, ReadFileBytesReadsExactlyTheFile)
{
    QTemporaryDir dir;
    QByteArray big(200000, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + 3);
    const QByteArray contents[] = {QByteArray(), QByteArray("x"), RealFile(), big};
    for (const QByteArray& bytes : contents) {
        const QString path = dir.filePath(QStringLiteral("f%1.slx").arg(bytes.size()));
        ASSERT_TRUE(WriteBytes(path, bytes));
        QByteArray read("previous");
        QString error;
        EXPECT_TRUE(CSleevixDoc::ReadFileBytes(path, read, &error)) << bytes.size();
        EXPECT_EQ(read, bytes) << bytes.size();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // One byte over the limit, as a sparse file: refused as no document.
    const QString huge = dir.filePath(QStringLiteral("huge.slx"));
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(CSleevixDoc::kMaxFileSize + 1));
    file.close();
    QByteArray read;
    QString error;
    EXPECT_FALSE(CSleevixDoc::ReadFileBytes(huge, read, &error));
    EXPECT_EQ(error, kUnexpected);
}

TEST(SlxFormat, WriteFileWritesTheBytesOrSaysWhyNot)
{
    QTemporaryDir dir;
    CSleevixDoc doc;
    FillWithNonDefaults(doc);
    const QString file = dir.filePath(QStringLiteral("out.slx"));
    QString error;
    ASSERT_TRUE(doc.WriteFile(file, &error)) << error.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), doc.Save());

    const QString bad = dir.filePath(QStringLiteral("no/such/folder/out.slx"));
    EXPECT_FALSE(doc.WriteFile(bad, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("out.slx"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(bad));
}

TEST(SlxFormat, CopyFieldsFromTakesEverythingAndSharesThePicture)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.bmp"));
    ASSERT_TRUE(WriteTestPicture(picture, 10, 5));
    CSleevixDoc source;
    FillWithNonDefaults(source);
    SetUpFields(source)->m_picture.Load(picture);
    SetUpFields(source)->m_nLabelWidth = 1111;
    SetUpFields(source)->m_nLabelHeight = 2222;
    SetUpFields(source)->m_bCustomSizeFromFile = true;

    CSleevixDoc copy;
    copy.SetPathName(QStringLiteral("/mine.slx"));
    copy.ResetTo(source.Data());
    EXPECT_EQ(copy.Save(), source.Save());
    EXPECT_TRUE(copy.Data() == source.Data());
    EXPECT_EQ(copy.Data().m_nLabelWidth, 1111);
    EXPECT_EQ(copy.Data().m_nLabelHeight, 2222);
    EXPECT_TRUE(copy.Data().m_bCustomSizeFromFile);
    EXPECT_TRUE(copy.Data().m_picture.IsLoaded());
    EXPECT_EQ(copy.Data().m_picture.GetWidth(), source.Data().m_picture.GetWidth());
    EXPECT_EQ(copy.Data().m_picture.Source(), source.Data().m_picture.Source());
    EXPECT_EQ(copy.GetPathName(), QStringLiteral("/mine.slx"));
}

// --- the extension block after field 20 -------------------------------------

void PutInt32(QByteArray& b, qsizetype at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(std::uint32_t(v) >> (8 * i));
}

// The new-document file with another label type and inner-line count.
QByteArray Plain(std::int32_t type, std::int32_t lines)
{
    QByteArray b = Hex(kNewDocumentHex);
    PutInt32(b, 5, lines);
    PutInt32(b, 78 + 32, type);
    return b;
}

// Where a reader of the original layout stops: after field 20, worked out
// from the layout alone (8-bit strings with the one- or three-byte prefix).
qsizetype OriginalLayoutEnd(const QByteArray& b)
{
    auto skipString = [&](qsizetype at) {
        const std::uint8_t n = std::uint8_t(b[at]);
        return n < 0xFF ? at + 1 + n : at + 3 + (std::uint8_t(b[at + 1]) | std::uint8_t(b[at + 2]) << 8);
    };
    return skipString(skipString(0) + 76) + 56;
}

TEST(SlxExtension, WrittenOnlyWhenTheLabelNeedsIt)
{
    const struct {
        const char* name;
        std::int32_t type, lines, width, height;
        const char* block;
    } cases[] = {
        {"floppy with lines", 0, 3, 700, 500, ""},
        {"floppy with four lines", 0, 4, 700, 500, ""},
        {"cassette without lines", 1, 0, 800, 500, ""},
        {"CD front without lines", 2, 0, 1200, 1200, ""},
        {"CD back without lines", 3, 0, 1500, 1200, ""},
        {"type outside the table", 99, 2, 700, 500, ""},
        // Exactly the 12-byte trailer of earlier builds.
        {"own size, no lines", 4, 0, 900, 400, "534c5853 84030000 90010000"},
        {"CD front with two lines", 2, 2, 1200, 1200,
         "534c5853 b0040000 b0040000  0100 0a000000  0200 04000000 02000000"},
        {"own size with four lines", 4, 4, 1234, 567,
         "534c5853 d2040000 37020000  0100 0a000000  0200 04000000 04000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSleevixDoc doc;
        SetUpFields(doc)->m_nLabelType = c.type;
        SetUpFields(doc)->m_nLineCount = c.lines;
        SetUpFields(doc)->m_nLabelWidth = c.width;
        SetUpFields(doc)->m_nLabelHeight = c.height;
        const QByteArray b = doc.Save();
        EXPECT_EQ(b.toHex(' '), (Plain(c.type, c.lines) + Hex(c.block)).toHex(' '));
        EXPECT_EQ(OriginalLayoutEnd(b), 134);
    }
}

TEST(SlxExtension, ReadingTheBlock)
{
    // What the label is after opening (the type table applied as the program
    // does): the size, and the inner lines that field 3 or the block gave.
    const char* const head4 = "534c5853 84030000 90010000"; // 90 x 40 mm
    const char* const head3 = "534c5853 dc050000 b0040000";
    const char* const lines2 = "0200 04000000 02000000";
    const struct {
        const char* name;
        std::int32_t type, field3;
        QByteArray block;
        bool customSize;
        std::int32_t width, height, lines;
    } cases[] = {
        {"nothing after field 20", 3, 2, {}, false, 1500, 1200, 0},
        {"size only, as earlier builds wrote it", 4, 2, Hex(head4), true, 900, 400, 0},
        {"inner lines", 3, 2, Hex(head3) + Hex("0100 0a000000") + Hex(lines2), false, 1500, 1200, 2},
        {"inner lines and own size", 4, 1, Hex(head4) + Hex("0100 0a000000 0200 04000000 01000000"), true, 900, 400, 1},
        {"the block's count wins", 2, 1, Hex(head3) + Hex("0100 0a000000 0200 04000000 03000000"), false, 1200, 1200,
         3},
        {"unknown and reserved members are skipped", 3, 2,
         Hex(head3) + Hex("0100 1d000000  ff7f 03000000 aabbcc  0600 04000000 01000000") + Hex(lines2), false, 1500,
         1200, 2},
        {"a longer payload keeps what is known", 3, 2,
         Hex(head3) + Hex("0100 0e000000 0200 08000000 02000000 ffffffff"), false, 1500, 1200, 2},
        {"a short payload is ignored", 3, 2, Hex(head3) + Hex("0100 08000000 0200 02000000 0200"), false, 1500, 1200,
         0},
        {"bytes after the block are ignored", 3, 2, Hex(head3) + Hex("0100 0a000000") + Hex(lines2) + Hex("deadbeef"),
         false, 1500, 1200, 2},
        {"an empty member list", 4, 2, Hex(head4) + Hex("0100 00000000"), true, 900, 400, 0},
        // Damaged: the members are ignored, the head's size still counts.
        {"truncated members", 4, 2, Hex(head4) + Hex("0100 0a000000 0200 0400"), true, 900, 400, 0},
        {"oversized length", 4, 2, Hex(head4) + Hex("0100 ffffffff") + Hex(lines2), true, 900, 400, 0},
        {"a member past the list's end", 3, 2, Hex(head3) + Hex("0100 0a000000 0200 05000000 02000000"), false, 1500,
         1200, 0},
        {"stray bytes after the last member", 3, 2, Hex(head3) + Hex("0100 0d000000") + Hex(lines2) + Hex("010203"),
         false, 1500, 1200, 0},
        {"unknown version", 3, 2, Hex(head3) + Hex("0200 0a000000") + Hex(lines2), false, 1500, 1200, 0},
        {"cut inside the version and length", 4, 2, Hex(head4) + Hex("0100 0a"), true, 900, 400, 0},
        {"cut inside the head", 4, 2, Hex("534c5853 8403"), false, 500, 500, 0},
        {"not our block", 3, 2, Hex("534c5854 dc050000 b0040000 0100 0a000000") + Hex(lines2), false, 1500, 1200, 0},
        {"a size that is no size", 4, 2, Hex("534c5853 00000000 90010000 0100 0a000000") + Hex(lines2), false, 500, 500,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = Plain(c.type, c.field3) + c.block;
        ASSERT_EQ(OriginalLayoutEnd(file), 134);
        CSleevixDoc doc;
        QString error;
        ASSERT_TRUE(doc.Load(file, &error)) << error.toStdString();
        EXPECT_EQ(doc.Data().m_bCustomSizeFromFile, c.customSize);
        ASSERT_TRUE(ApplyTypeAsOpened(doc));
        EXPECT_EQ(doc.Data().m_nLabelWidth, c.width);
        EXPECT_EQ(doc.Data().m_nLabelHeight, c.height);
        EXPECT_EQ(doc.Data().m_nLineCount, c.lines);
        // Saved again, the label reads back the same.
        const QByteArray saved = doc.Save();
        CSleevixDoc again;
        ASSERT_TRUE(again.Load(saved, nullptr));
        ASSERT_TRUE(ApplyTypeAsOpened(again));
        EXPECT_EQ(again.Data().m_nLabelWidth, c.width);
        EXPECT_EQ(again.Data().m_nLabelHeight, c.height);
        EXPECT_EQ(again.Data().m_nLineCount, c.lines);
        EXPECT_EQ(again.Save(), saved);
    }
}

// A disc is "Create Your Own" to the original layout: type 4 in field 15, its
// square in the head, the disc itself in members 3 to 5.
TEST(SlxExtension, DiscIsWrittenAsCreateYourOwn)
{
    const struct {
        const char* name;
        std::int32_t outer, hole;
        const char *top, *bottom;
        std::int32_t edgeHeight;
        const char* block;
    } cases[] = {
        {"plain 117/41", 1170, 410, "", "", 40,
         "534c5853 92040000 92040000  0100 0e000000  0300 08000000 92040000 9a010000"},
        {"mini with both edges and their height", 780, 410, "Top", "Bottom", 50,
         "534c5853 0c030000 0c030000  0100 2d000000  0300 08000000 0c030000 9a010000"
         "  0400 0f000000 02000000 03546f70 06426f74746f6d  0500 04000000 32000000"},
        {"full face, bottom edge only", 1170, 170, "", "B", 40,
         "534c5853 92040000 92040000  0100 1b000000  0300 08000000 92040000 aa000000"
         "  0400 07000000 02000000 00 0142"},
        {"no hole", 300, 0, "", "", 40, "534c5853 2c010000 2c010000  0100 0e000000  0300 08000000 2c010000 00000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLabelData disc;
        disc.m_nLabelType = kLabelTypeDisc;
        ASSERT_TRUE(ApplyLabelType(disc, LabelTypeApply::Chosen));
        disc.m_nDiscDiameter = c.outer;
        disc.m_nHoleDiameter = c.hole;
        ASSERT_TRUE(ApplyLabelType(disc, LabelTypeApply::Opened));
        disc.m_strEdgeTextTop = QString::fromLatin1(c.top);
        disc.m_strEdgeTextBottom = QString::fromLatin1(c.bottom);
        disc.m_nEdgeTextHeight = c.edgeHeight;
        const QByteArray b = CSleevixDoc::Save(disc);
        EXPECT_EQ(b.toHex(' '), (Plain(kLabelTypeCustom, 0) + Hex(c.block)).toHex(' '));

        // A reader of the original layout stops after field 20 with a
        // "Create Your Own" label; ours reads that part alone the same way.
        ASSERT_EQ(OriginalLayoutEnd(b), 134);
        EXPECT_EQ(Int32At(b, 78 + 32), kLabelTypeCustom);
        CSleevixDoc original;
        ASSERT_TRUE(original.Load(b.left(134), nullptr));
        EXPECT_EQ(original.Data().m_nLabelType, kLabelTypeCustom);
        // With the head only, as earlier builds read it: the disc's square.
        CSleevixDoc earlier;
        ASSERT_TRUE(earlier.Load(b.left(134 + 12), nullptr));
        ASSERT_TRUE(ApplyTypeAsOpened(earlier));
        EXPECT_EQ(earlier.Data().m_nLabelType, kLabelTypeCustom);
        EXPECT_EQ(earlier.Data().m_nLabelWidth, c.outer);
        EXPECT_EQ(earlier.Data().m_nLabelHeight, c.outer);

        // The whole file is the disc again, and saves to the same bytes.
        CSleevixDoc back;
        ASSERT_TRUE(back.Load(b, nullptr));
        ASSERT_TRUE(ApplyTypeAsOpened(back));
        EXPECT_EQ(back.Data().m_nLabelType, kLabelTypeDisc);
        EXPECT_EQ(back.Data().m_nDiscDiameter, c.outer);
        EXPECT_EQ(back.Data().m_nHoleDiameter, c.hole);
        EXPECT_EQ(back.Data().m_nLabelWidth, c.outer);
        EXPECT_EQ(back.Data().m_strEdgeTextTop, disc.m_strEdgeTextTop);
        EXPECT_EQ(back.Data().m_strEdgeTextBottom, disc.m_strEdgeTextBottom);
        EXPECT_EQ(back.Data().m_nEdgeTextHeight, c.edgeHeight);
        EXPECT_EQ(back.Save(), b);
    }
}

// Disc members that do not make a disc leave what the original layout gives.
TEST(SlxExtension, ReadingDiscMembers)
{
    const char* const square = "534c5853 92040000 92040000";
    const struct {
        const char* name;
        std::int32_t type;
        QByteArray block;
        std::int32_t wantType, outer, hole, width;
        const char* top;
        std::int32_t edgeHeight;
    } cases[] = {
        {"a disc", 4, Hex(square) + Hex("0100 0e000000 0300 08000000 0c030000 9a010000"), 5, 780, 410, 780, "", 40},
        {"edge texts and height", 4,
         Hex(square) + Hex("0100 28000000 0300 08000000 92040000 9a010000 0400 0a000000 03000000 0141 0142 0143"
                           " 0500 04000000 64000000"),
         5, 1170, 410, 1170, "A", 100},
        {"a hole too large for the disc", 4, Hex(square) + Hex("0100 0e000000 0300 08000000 92040000 89040000"), 4,
         1170, 410, 1170, "", 40},
        {"a disc too small", 4, Hex(square) + Hex("0100 0e000000 0300 08000000 c7000000 00000000"), 4, 1170, 410, 1170,
         "", 40},
        {"a disc member on a CD cover", 2, Hex(square) + Hex("0100 0e000000 0300 08000000 0c030000 9a010000"), 2, 1170,
         410, 1200, "", 40},
        {"a short disc payload", 4, Hex(square) + Hex("0100 0a000000 0300 04000000 0c030000"), 4, 1170, 410, 1170, "",
         40},
        {"more edge texts than this build knows", 4,
         Hex(square) + Hex("0100 1b000000 0300 08000000 92040000 9a010000 0400 07000000 05000000 0141 00"), 5, 1170,
         410, 1170, "A", 40},
        {"fewer edge texts than counted", 4,
         Hex(square) + Hex("0100 1a000000 0300 08000000 92040000 9a010000 0400 06000000 02000000 0141"), 5, 1170, 410,
         1170, "", 40},
        {"an edge text height out of range", 4,
         Hex(square) + Hex("0100 18000000 0300 08000000 92040000 9a010000 0500 04000000 00000000"), 5, 1170, 410, 1170,
         "", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSleevixDoc doc;
        ASSERT_TRUE(doc.Load(Plain(c.type, 0) + c.block, nullptr));
        ASSERT_TRUE(ApplyTypeAsOpened(doc));
        EXPECT_EQ(doc.Data().m_nLabelType, c.wantType);
        EXPECT_EQ(doc.Data().m_nDiscDiameter, c.outer);
        EXPECT_EQ(doc.Data().m_nHoleDiameter, c.hole);
        EXPECT_EQ(doc.Data().m_nLabelWidth, c.width);
        EXPECT_EQ(doc.Data().m_strEdgeTextTop, QString::fromLatin1(c.top));
        EXPECT_EQ(doc.Data().m_nEdgeTextHeight, c.edgeHeight);
    }
}

TEST(SlxExtension, FilesWithoutNewFieldsKeepTheirBytes)
{
    // Files as earlier builds wrote them: every type, with and without inner
    // lines in field 3, "Create Your Own" with its size trailer. Opened as the
    // program opens them and saved, they come out as they went in, apart from
    // the inner lines that opening clears.
    for (std::int32_t type = 0; type <= kLabelTypeCustom; ++type) {
        for (std::int32_t lines : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", lines " << lines);
            const QByteArray trailer = type == kLabelTypeCustom ? Hex("534c5853 84030000 90010000") : QByteArray();
            CSleevixDoc doc;
            ASSERT_TRUE(doc.Load(Plain(type, lines) + trailer, nullptr));
            ASSERT_TRUE(ApplyTypeAsOpened(doc));
            EXPECT_EQ(doc.Save().toHex(' '), (Plain(type, type == 0 ? lines : 0) + trailer).toHex(' '));
        }
    }
}

TEST(SlxExtension, ChosenInnerLinesSurviveReopeningOnEveryType)
{
    for (std::int32_t type = 0; type <= kLabelTypeCustom; ++type) {
        for (std::int32_t lines = 0; lines <= 4; ++lines) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", lines " << lines);
            CSleevixDoc doc;
            SetUpFields(doc)->m_nLabelType = type;
            ASSERT_TRUE(ApplyLabelType(*SetUpFields(doc), LabelTypeApply::Chosen));
            SetUpFields(doc)->m_nLineCount = lines;
            const QByteArray saved = doc.Save();
            CSleevixDoc back;
            ASSERT_TRUE(back.Load(saved, nullptr));
            ASSERT_TRUE(ApplyTypeAsOpened(back));
            EXPECT_EQ(back.Data().m_nLineCount, lines);
            EXPECT_EQ(back.Save(), saved);
            // A reader of the original layout finds the count in field 3.
            EXPECT_EQ(Int32At(saved, 5), lines);
            EXPECT_EQ(OriginalLayoutEnd(saved) == saved.size(), type != kLabelTypeCustom && (type == 0 || lines == 0));
        }
    }
}

} // namespace
