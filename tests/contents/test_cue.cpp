// Cue sheets into lines: encodings and line ends, per-track files, lengths from
// the audio beside the sheet, and the bounds on hostile sheets.
#include "contents/ContentsText.h"
#include "contents/CueSheet.h"
#include "helper_audio.h"
#include "test_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct CueCase {
    const char* label;
    QByteArray sheet;
    QStringList expected; // FormatContentsLines with the default template
};

// Audio lengths a sheet's FILEs have in these cases.
qint64 FakeLength(const QString& name)
{
    if (name == QLatin1String("album.wav"))
        return 600000; // 10:00
    if (name == QLatin1String("01.flac"))
        return 200000;
    if (name == QLatin1String("02.flac"))
        return 101000;
    return -1;
}

// Text as UTF-16LE with its byte-order mark.
QByteArray Utf16Le(std::u16string_view text)
{
    QByteArray b("\xFF\xFE", 2);
    for (const char16_t c : text) {
        b += char(c & 0xFF);
        b += char(c >> 8);
    }
    return b;
}

class CueTable : public ::testing::TestWithParam<CueCase> { };

TEST_P(CueTable, GivesTheLines)
{
    const CueCase& c = GetParam();
    const Contents contents = ParseCueSheet(c.sheet, FakeLength);
    EXPECT_EQ(FormatContentsLines(contents, DefaultContentsTemplate(contents.kind)), c.expected);
}

const QByteArray kBasic = "\xEF\xBB\xBFREM GENRE Rock\r\nREM DATE 1999\r\nPERFORMER \"The Band\"\r\n"
                          "TITLE \"First Album\"\r\nFILE \"album.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                          "    TITLE \"Opening\"\r\n    PERFORMER \"The Band\"\r\n    INDEX 01 00:00:00\r\n"
                          "  TRACK 02 AUDIO\r\n    TITLE \"Caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC\"\r\n"
                          "    INDEX 00 03:40:00\r\n    INDEX 01 03:45:00\r\n  TRACK 03 AUDIO\r\n"
                          "    TITLE \"Closing\"\r\n    INDEX 01 07:00:37\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, CueTable,
    ::testing::Values(
        CueCase{"utf8_bom_crlf",
                kBasic,
                {"The Band - First Album (1999)", "1. Opening  3:45", "2. Caf\u00e9 \u6771\u4eac  3:15",
                 "3. Closing  3:00", "Total 10:00"}},
        CueCase{"cp1252_lf",
                "PERFORMER \"Caf\xE9 Trio\"\nTITLE \"\x93Live\x94\"\nFILE \"album.wav\" WAVE\nTRACK 1 AUDIO\n"
                "TITLE \"Na\xEFve\"\nINDEX 01 00:00:00\n",
                {"Caf\u00e9 Trio - \u201cLive\u201d", "1. Na\u00efve  10:00", "Total 10:00"}},
        CueCase{"lone_cr_and_lowercase",
                "title \"Disc\"\rfile album.wav wave\rtrack 1 audio\rtitle One\rindex 01 00:00:00\rtrack 2 audio\r"
                "index 01 01:00:00\r",
                {"Disc", "1. One  1:00", "2. Track 2  9:00", "Total 10:00"}},
        CueCase{"file_per_track",
                "TITLE \"Split\"\nFILE \"01.flac\" WAVE\nTRACK 01 AUDIO\nTITLE \"A\"\nINDEX 01 00:00:00\n"
                "FILE \"02.flac\" WAVE\nTRACK 02 AUDIO\nTITLE \"B\"\nINDEX 01 00:00:00\n",
                {"Split", "1. A  3:20", "2. B  1:41", "Total 5:01"}},
        CueCase{"last_length_unknown",
                "FILE \"gone.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"A\"\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
                "TITLE \"B\"\nINDEX 01 02:30:00\n",
                {"1. A  2:30", "2. B"}},
        CueCase{"quotes_inside_and_data_track",
                "FILE \"album.wav\" WAVE\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
                "TITLE \"The \"Best\" Song\"\nINDEX 01 01:00:00\n",
                {"2. The \"Best\" Song  9:00", "Total 9:00"}},
        CueCase{"bad_times_ignored",
                "FILE \"album.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"A\"\nINDEX 01 00:61:00\nINDEX 01 00:00:75\n"
                "INDEX 01 00:00:00\nTRACK 02 AUDIO\nTITLE \"B\"\nINDEX 01 9:59\nINDEX 01 05:00:00\n",
                {"1. A  5:00", "2. B  5:00", "Total 10:00"}},
        CueCase{"utf16le_bom",
                Utf16Le(u"TITLE \"\u00c5r\"\r\nFILE \"album.wav\" WAVE\r\nTRACK 01 AUDIO\r\nINDEX 01 00:00:00\r\n"),
                {"\u00c5r", "1. Track 1  10:00", "Total 10:00"}},
        CueCase{"empty", "", {}}),
    [](const auto& test) { return std::string(test.param.label); });

TEST(CueBounds, AMillionTracksKeep999AndCountTheRest)
{
    QByteArray sheet = "FILE \"album.wav\" WAVE\n";
    sheet.reserve(40 << 20);
    for (int i = 0; i < 1000000; ++i)
        sheet += "TRACK " + QByteArray::number(i + 1) + " AUDIO\nINDEX 01 " + QByteArray::number(i / 4500) + ":" +
                 QByteArray::number((i / 75) % 60) + ":" + QByteArray::number(i % 75) + "\n";
    const Contents contents = ParseCueSheet(sheet, FakeLength);
    EXPECT_EQ(contents.entries.size(), size_t(kMaxContentsEntries));
    EXPECT_EQ(contents.omitted, 1000000 - kMaxContentsEntries);
    const QStringList lines = FormatContentsLines(contents, DefaultContentsTemplate(contents.kind));
    ASSERT_EQ(lines.size(), kMaxContentsEntries + 1); // no header; the total is not complete
    EXPECT_EQ(lines.back(), QStringLiteral("... and 999001 more"));
}

// Reading from disk: the last track's length from the audio beside the sheet,
// also when the sheet still names the file it was made from.
class CueFiles : public ::testing::Test {
protected:
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QTemporaryDir dir;
};

TEST_F(CueFiles, LastTrackFromTheAudioBesideIt)
{
    const struct {
        const char* named;
        const char* present;
    } cases[] = {{"album.wav", "album.wav"}, {"album.wav", "album.flac"}, {"C:\\Rips\\album.wav", "album.wav"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.present);
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        const AudioFormat format = QString(c.present).endsWith(".flac") ? AudioFormat::Flac : AudioFormat::Wav;
        ASSERT_TRUE(WriteTaggedAudio(dir.filePath(c.present), format, 300000, {}));
        Write("disc.cue", QByteArray("FILE \"") + c.named +
                              "\" WAVE\r\nTRACK 01 AUDIO\r\nTITLE \"A\"\r\nINDEX 01 00:00:00\r\nTRACK 02 AUDIO\r\n"
                              "TITLE \"B\"\r\nINDEX 01 01:15:00\r\n");
        Contents contents;
        QString error;
        ASSERT_TRUE(ReadCueSheet(dir.filePath("disc.cue"), contents, error)) << error.toStdString();
        EXPECT_EQ(FormatContentsLines(contents, DefaultContentsTemplate(contents.kind)),
                  QStringList({"1. A  1:15", "2. B  3:45", "Total 5:00"}));
    }
}

TEST_F(CueFiles, RefusedWithAMessage)
{
    // A FIFO is never opened (opening one would wait for a writer); a sparse
    // 1 GB sheet is refused by its size; a folder is not a sheet.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.cue")).constData(), 0600), 0);
    {
        QFile big(dir.filePath("big.cue"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(qint64(1) << 30));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.cue"));
    Write("none.cue", "REM nothing here\n");
    const struct {
        const char* name;
        const char* message;
    } cases[] = {{"pipe.cue", "not a regular file"},
                 {"big.cue", "is larger than 64 MB"},
                 {"folder.cue", "not a regular file"},
                 {"none.cue", "lists no tracks"},
                 {"missing.cue", "No such file"}};
    for (const auto& c : cases) {
        Contents contents;
        QString error;
        EXPECT_FALSE(ReadCueSheet(dir.filePath(c.name), contents, error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << c.name << ": " << error.toStdString();
    }
}

} // namespace
