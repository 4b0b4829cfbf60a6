// Music folders into lines: every format tagged by TagLib onto streams the
// tests make, odd tags, the order of discs, tracks and names, and files that
// are not music or not files at all.
#include "contents/ContentsText.h"
#include "contents/Folder.h"
#include "contents/MusicFile.h"
#include "contents/ReadContents.h"
#include "helper_audio.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const AudioFormat kFormats[] = {AudioFormat::Wav,    AudioFormat::Mp3,  AudioFormat::Flac,
                                AudioFormat::Vorbis, AudioFormat::Opus, AudioFormat::M4a};

class MusicFormats : public ::testing::TestWithParam<AudioFormat> { };

TEST_P(MusicFormats, TagsAndLength)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("song") + AudioExtension(GetParam()));
    ASSERT_TRUE(WriteTaggedAudio(path, GetParam(), 225000,
                                 {{"TITLE", "\u00dcber \u6771\u4eac \u0411\u0430\u043d\u0434"},
                                  {"ARTIST", "Solo"},
                                  {"ALBUM", "Album"},
                                  {"ALBUMARTIST", "The Band"},
                                  {"DATE", "1999"},
                                  {"TRACKNUMBER", "3/12"},
                                  {"DISCNUMBER", "2/2"}}));
    ContentsEntry e;
    QString albumArtist, error;
    ASSERT_TRUE(ReadMusicFile(path, e, &albumArtist, error)) << error.toStdString();
    EXPECT_EQ(e.title, QStringLiteral("\u00dcber \u6771\u4eac \u0411\u0430\u043d\u0434"));
    EXPECT_EQ(e.artist, QStringLiteral("Solo"));
    EXPECT_EQ(e.album, QStringLiteral("Album"));
    EXPECT_EQ(albumArtist, QStringLiteral("The Band"));
    EXPECT_EQ(e.year, 1999);
    EXPECT_EQ(e.track, 3);
    EXPECT_EQ(e.disc, 2);
    EXPECT_EQ(FormatDuration(e.durationMs), QStringLiteral("3:45"));
    EXPECT_EQ(MusicFileLength(path), e.durationMs);
}

INSTANTIATE_TEST_SUITE_P(Table, MusicFormats, ::testing::ValuesIn(kFormats),
                         [](const auto& test) { return std::string(AudioFormatName(test.param)); });

class MusicFolder : public ::testing::Test {
protected:
    QStringList Lines(const QString& path = {})
    {
        Contents contents;
        QString error;
        EXPECT_TRUE(ReadContents(path.isEmpty() ? dir.path() : path, {}, contents, error)) << error.toStdString();
        EXPECT_EQ(contents.kind, ContentsKind::Music);
        messages = contents.messages;
        return FormatContentsLines(contents, DefaultContentsTemplate(contents.kind));
    }
    QTemporaryDir dir;
    QStringList messages;
};

TEST_F(MusicFolder, SortedByDiscTrackThenName)
{
    // Mixed formats; tracks numbered across two discs; untagged files last in
    // natural order of their names (2 before 10), titled by the name.
    struct File {
        const char* name;
        AudioFormat format;
        int ms;
        QMap<QString, QString> tags;
    };
    const File files[] = {
        {"z.flac",
         AudioFormat::Flac,
         61000,
         {{"TITLE", "Second Disc Opener"},
          {"TRACKNUMBER", "1"},
          {"DISCNUMBER", "2/2"},
          {"ALBUM", "Set"},
          {"ARTIST", "Band"},
          {"DATE", "2001"}}},
        {"b.mp3",
         AudioFormat::Mp3,
         125000,
         {{"TITLE", "Two"},
          {"TRACKNUMBER", "2/12"},
          {"DISCNUMBER", "1"},
          {"ALBUM", "Set"},
          {"ARTIST", "Band"},
          {"DATE", "2001"}}},
        {"a.ogg",
         AudioFormat::Vorbis,
         60000,
         {{"TITLE", "One"}, {"TRACKNUMBER", "1"}, {"ALBUM", "Set"}, {"ARTIST", "Band"}}},
        {"track 10.wav", AudioFormat::Wav, 5000, {}},
        {"track 2.opus", AudioFormat::Opus, 3000, {}},
        {"c.m4a", AudioFormat::M4a, 2000, {{"TITLE", ""}, {"TRACKNUMBER", "3"}, {"ALBUM", "Set"}}},
    };
    for (const File& f : files)
        ASSERT_TRUE(WriteTaggedAudio(dir.filePath(f.name), f.format, f.ms, f.tags)) << f.name;
    QFile notes(dir.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not music");
    notes.close();
    EXPECT_EQ(Lines(),
              QStringList({"Band - Set (2001)", "1. One  1:00", "2. Two  2:05", "3. c  0:02", "4. track 2  0:03",
                           "5. track 10  0:05", "1. Second Disc Opener  1:01", "Total 4:16"}));
}

TEST_F(MusicFolder, OddTagsAndFiles)
{
    const QString longTitle(5000, QLatin1Char('x'));
    ASSERT_TRUE(WriteTaggedAudio(dir.filePath("01.mp3"), AudioFormat::Mp3, 10000,
                                 {{"TITLE", "Old Tag"}, {"ARTIST", "Old"}, {"ALBUM", "Tape"}, {"TRACKNUMBER", "1"}},
                                 true)); // ID3v1 only
    ASSERT_TRUE(WriteTaggedAudio(dir.filePath("02.wav"), AudioFormat::Wav, 20000,
                                 {{"TITLE", longTitle}, {"TRACKNUMBER", "2"}, {"ALBUM", "Tape"}}));
    ASSERT_TRUE(WriteTaggedAudio(dir.filePath("03.flac"), AudioFormat::Flac, 30000,
                                 {{"TITLE", "Tab\there"}, {"TRACKNUMBER", "x/12"}, {"ALBUM", "Tape"}}));
    // Damaged: listed by name with a message. A FIFO and a folder named as
    // music are never opened.
    QFile junk(dir.filePath("04 junk.mp3"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(300, '\x7f'));
    junk.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("05.mp3")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("06.flac"));
    // A link loop and a link to nothing: messages, never a hang.
    ASSERT_EQ(::symlink("08 loop.mp3", QFile::encodeName(dir.filePath("08 loop.mp3")).constData()), 0);
    ASSERT_EQ(::symlink("gone.flac", QFile::encodeName(dir.filePath("09 dangling.flac")).constData()), 0);
    // A name that is not UTF-8 is shown as the program shows such names.
    const QByteArray latin1Name = QFile::encodeName(dir.path()) + "/07 caf\xe9.wav";
    ASSERT_TRUE(WriteTaggedAudio(PathFromNative(latin1Name), AudioFormat::Wav, 1000, {}));

    const QString cut = QString(kMaxContentsField - 1, QLatin1Char('x')) + QChar(0x2026);
    EXPECT_EQ(Lines(), QStringList({"Old - Tape", "1. Old Tag  0:10", "2. " + cut + "  0:20", "3. Tab here  0:30",
                                    "4. 04 junk", "5. 07 caf\uFFFD  0:01"}));
    const char* expected[] = {"04 junk.mp3: not a music file", "05.mp3: not a regular file",
                              "08 loop.mp3: Too many levels of symbolic links", "09 dangling.flac: No such file"};
    ASSERT_EQ(messages.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(messages[i].contains(QLatin1String(expected[i]))) << messages[i].toStdString();
    ::unlink(latin1Name.constData()); // QTemporaryDir cannot remove a name that is not UTF-8
}

TEST_F(MusicFolder, ManyFilesKeep999)
{
    // The same small file under 1,200 names: 999 are read, the rest counted.
    const QByteArray wav = MakeAudioStream(AudioFormat::Wav, 1000);
    for (int i = 1; i <= 1200; ++i) {
        QFile f(dir.filePath(QStringLiteral("%1.wav").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(wav);
    }
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), kMaxContentsEntries + 2); // header (the folder's name), 999 lines, "... and"
    EXPECT_EQ(lines[1], QStringLiteral("1. 1  0:01"));
    EXPECT_EQ(lines[999], QStringLiteral("999. 999  0:01"));
    EXPECT_EQ(lines.back(), QStringLiteral("... and 201 more"));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages[0], QStringLiteral("Only the first 999 of 1200 music files were read."));
}

TEST_F(MusicFolder, StopsWhenAsked)
{
    ASSERT_TRUE(WriteTaggedAudio(dir.filePath("a.wav"), AudioFormat::Wav, 1000, {}));
    std::atomic<bool> stop{true};
    FolderReadOptions options;
    options.stop = &stop;
    Contents contents;
    QString error;
    EXPECT_FALSE(ReadContents(dir.path(), options, contents, error));
    EXPECT_EQ(error, QStringLiteral("Stopped."));
}

} // namespace
