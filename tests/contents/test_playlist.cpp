// Playlists into lines: #EXTINF where given, else the files' own tags.
#include "contents/ContentsText.h"
#include "contents/Playlist.h"
#include "helper_audio.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Playlist, ExtinfTable)
{
    const struct {
        const char* label;
        QByteArray list;
        QStringList expected;
    } cases[] = {
        {"extm3u_crlf_bom",
         "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:225,The Band - Opening\r\nmusic/01.mp3\r\n#EXTINF:61.6,Interlude\r\n"
         "C:\\Music\\02.mp3\r\n\r\n# a comment\r\n#EXTINF:-1,Radio\r\nhttp://radio.example/stream\r\n",
         {"1. Opening  3:45", "2. Interlude  1:02", "3. Radio"}},
        {"bare_names_cp1252",
         "caf\xE9.flac\n/abs/path/song.ogg\nhttp://host/a%20b\n#EXTINF:x,Bad Length\nlast.wav\n",
         {"1. caf\u00e9", "2. song", "3. a%20b", "4. Bad Length"}},
    };
    for (const auto& c : cases) {
        const Contents contents = ParsePlaylist(c.list);
        EXPECT_EQ(FormatContentsLines(contents, DefaultContentsTemplate(contents.kind)), c.expected) << c.label;
    }
}

TEST(Playlist, TagsOfTheFilesWithoutExtinf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteTaggedAudio(dir.filePath("a.flac"), AudioFormat::Flac, 90000,
                                 {{"TITLE", "From Tags"}, {"ARTIST", "Tagged"}, {"TRACKNUMBER", "7"}}));
    ASSERT_TRUE(WriteTaggedAudio(dir.filePath("b.mp3"), AudioFormat::Mp3, 30000, {{"TITLE", "Not Used"}}));
    QFile list(dir.filePath("list.m3u8"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("#EXTM3U\na.flac\n#EXTINF:12,Given - Title\nb.mp3\nmissing.ogg\nfile://" +
               QFile::encodeName(dir.filePath("a.flac")) + "\n");
    list.close();
    Contents contents;
    QString error;
    ASSERT_TRUE(ReadPlaylist(dir.filePath("list.m3u8"), contents, error)) << error.toStdString();
    EXPECT_EQ(FormatContentsLines(contents, {"{track}. {artist} - {title}[  {duration}]", "", ""}),
              QStringList({"1. Tagged - From Tags  1:30", "2. Given - Title  0:12", "3.  - missing",
                           "4. Tagged - From Tags  1:30"}));
    ASSERT_EQ(contents.messages.size(), 1);
    EXPECT_TRUE(contents.messages[0].contains(QLatin1String("missing.ogg"))) << contents.messages[0].toStdString();
}

} // namespace
