#include "contents/MusicFile.h"

#include "platform/NativePath.h"

#include <fileref.h>
#include <flacfile.h>
#include <id3v2framefactory.h>
#include <mp4file.h>
#include <mpegfile.h>
#include <opusfile.h>
#include <tag.h>
#include <tfilestream.h>
#include <tpropertymap.h>
#include <vorbisfile.h>
#include <wavfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString FromTagLib(const TagLib::String& s)
{
    return QString::fromStdWString(s.toWString());
}

// The leading number of "3" or "3/12"; 0 when there is none.
int LeadingNumber(const QString& text)
{
    int n = 0;
    int digits = 0;
    for (const QChar c : text.trimmed()) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || digits == 6)
            break;
        n = n * 10 + (c.unicode() - '0');
        ++digits;
    }
    return n;
}

QString FirstValue(const TagLib::PropertyMap& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->second.isEmpty())
        return {};
    return FromTagLib(it->second.front());
}

// The file's music, opened as described in the header, or null with a message.
struct OpenedMusic {
    std::unique_ptr<TagLib::FileStream> stream;
    std::unique_ptr<TagLib::FileRef> ref;
};

std::unique_ptr<TagLib::File> FileOfType(const QString& path, TagLib::IOStream* stream, bool readLength)
{
    const auto is = [&](const char* ext) { return path.endsWith(QLatin1String(ext), Qt::CaseInsensitive); };
    constexpr auto style = TagLib::AudioProperties::Average;
    TagLib::ID3v2::FrameFactory* frames = TagLib::ID3v2::FrameFactory::instance();
    if (is(".flac"))
        return std::make_unique<TagLib::FLAC::File>(stream, frames, readLength, style);
    if (is(".mp3")) {
        // Taken as valid even with no audio frame at all: that is no MP3.
        auto mpeg = std::make_unique<TagLib::MPEG::File>(stream, frames, readLength, style);
        if (mpeg->isValid() && mpeg->firstFrameOffset() < 0)
            return nullptr;
        return mpeg;
    }
    if (is(".ogg") || is(".oga"))
        return std::make_unique<TagLib::Ogg::Vorbis::File>(stream, readLength, style);
    if (is(".opus"))
        return std::make_unique<TagLib::Ogg::Opus::File>(stream, readLength, style);
    if (is(".m4a") || is(".m4b") || is(".mp4"))
        return std::make_unique<TagLib::MP4::File>(stream, readLength, style);
    if (is(".wav"))
        return std::make_unique<TagLib::RIFF::WAV::File>(stream, readLength, style);
    return nullptr;
}

bool OpenMusic(const QString& path, bool readLength, OpenedMusic& music, QString& error)
{
    if (!IsRegularFile(path, &error))
        return false;
    const int fd = OpenNative(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = QStringLiteral("%1: %2").arg(DisplayPath(path), ErrnoText(errno));
        return false;
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = QStringLiteral("%1: not a regular file").arg(DisplayPath(path));
        return false;
    }
    // The stream owns the descriptor from here on and closes it.
    music.stream = std::make_unique<TagLib::FileStream>(fd, true);
    if (!music.stream->isOpen()) {
        error = QStringLiteral("%1: cannot be read").arg(DisplayPath(path));
        return false;
    }
    // The type its name gives first: finding it from the content instead tries
    // the formats in turn, and costs more than reading the tags.
    std::unique_ptr<TagLib::File> typed = FileOfType(path, music.stream.get(), readLength);
    if (typed && typed->isValid()) {
        music.ref = std::make_unique<TagLib::FileRef>(typed.release());
    } else {
        typed.reset();
        music.stream->seek(0);
        music.ref = std::make_unique<TagLib::FileRef>(music.stream.get(), readLength, TagLib::AudioProperties::Average);
    }
    if (music.ref->isNull()) {
        error = QStringLiteral("%1: not a music file that can be read").arg(DisplayPath(path));
        return false;
    }
    return true;
}

} // namespace

const QStringList& MusicFileExtensions()
{
    static const QStringList extensions{QStringLiteral(".flac"), QStringLiteral(".mp3"),  QStringLiteral(".ogg"),
                                        QStringLiteral(".oga"),  QStringLiteral(".opus"), QStringLiteral(".m4a"),
                                        QStringLiteral(".m4b"),  QStringLiteral(".mp4"),  QStringLiteral(".wav")};
    return extensions;
}

bool IsMusicFileName(QStringView name)
{
    for (const QString& ext : MusicFileExtensions())
        if (name.size() > ext.size() && name.endsWith(ext, Qt::CaseInsensitive))
            return true;
    return false;
}

bool ReadMusicFile(const QString& path, ContentsEntry& entry, QString* albumArtist, QString& error)
{
    OpenedMusic music;
    if (!OpenMusic(path, true, music, error))
        return false;
    TagLib::File* file = music.ref->file();
    if (const TagLib::Tag* tag = music.ref->tag()) {
        entry.title = CleanContentsField(FromTagLib(tag->title()));
        entry.artist = CleanContentsField(FromTagLib(tag->artist()));
        entry.album = CleanContentsField(FromTagLib(tag->album()));
        entry.year = tag->year() < 10000 ? int(tag->year()) : 0;
        entry.track = tag->track() < 10000 ? int(tag->track()) : 0;
    }
    const TagLib::PropertyMap properties = file->properties();
    const int disc = LeadingNumber(FirstValue(properties, "DISCNUMBER"));
    entry.disc = disc < 1000 ? disc : 0;
    if (entry.track == 0)
        entry.track = std::min(LeadingNumber(FirstValue(properties, "TRACKNUMBER")), 9999);
    if (albumArtist)
        *albumArtist = CleanContentsField(FirstValue(properties, "ALBUMARTIST"));
    if (const TagLib::AudioProperties* audio = music.ref->audioProperties()) {
        const int ms = audio->lengthInMilliseconds();
        entry.durationMs = ms > 0 ? ms : -1;
    }
    return true;
}

qint64 MusicFileLength(const QString& path)
{
    OpenedMusic music;
    QString error;
    if (!OpenMusic(path, true, music, error))
        return -1;
    const TagLib::AudioProperties* audio = music.ref->audioProperties();
    return audio && audio->lengthInMilliseconds() > 0 ? audio->lengthInMilliseconds() : -1;
}
