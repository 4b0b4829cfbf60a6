// What the one entry point makes of each kind of path.
#include "contents/ReadContents.h"
#include "helper_audio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(ReadContents, EachKindOfPath)
{
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("album"));
    ASSERT_TRUE(WriteTaggedAudio(dir.filePath("album/01.flac"), AudioFormat::Flac, 1000, {{"TITLE", "One"}}));
    write("data/readme.txt", "hello");
    write("disc.cue", "FILE \"01.flac\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    write("list.M3U8", "#EXTINF:5,A - B\nb.mp3\n");
    write("12345678", "# xmcd\nDTITLE=A / B\nTTITLE0=T\n"); // disc files have no extension of their own
    write("notes.txt", "# not xmcd\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);

    const struct {
        const char* path;
        bool listing;
        bool ok;
        ContentsKind kind;
        const char* message;
    } cases[] = {
        {"album", false, true, ContentsKind::Music, ""},
        {"album", true, true, ContentsKind::Listing, ""},
        {"data", false, true, ContentsKind::Listing, ""},
        {"disc.cue", false, true, ContentsKind::CueSheet, ""},
        {"list.M3U8", false, true, ContentsKind::Playlist, ""},
        {"12345678", false, true, ContentsKind::DiscFile, ""},
        {"notes.txt", false, false, ContentsKind::Music, "is not a folder, a cue sheet, a playlist or a disc file"},
        {"pipe", false, false, ContentsKind::Music, "not a folder or a regular file"},
        {"missing", false, false, ContentsKind::Music, "No such file"},
    };
    for (const auto& c : cases) {
        FolderReadOptions options;
        options.listing = c.listing;
        Contents contents;
        QString error;
        const bool ok = ReadContents(dir.filePath(c.path), options, contents, error);
        EXPECT_EQ(ok, c.ok) << c.path << ": " << error.toStdString();
        if (ok) {
            EXPECT_EQ(contents.kind, c.kind) << c.path;
            EXPECT_EQ(contents.entries.size(), size_t(1)) << c.path;
        } else {
            EXPECT_TRUE(error.contains(QLatin1String(c.message))) << c.path << ": " << error.toStdString();
        }
    }
}

} // namespace
