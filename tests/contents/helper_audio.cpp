#include "helper_audio.h"

#include "platform/NativePath.h"

#include <QFile>

#include <fileref.h>
#include <mpegfile.h>
#include <tpropertymap.h>

#include <cstdint>
#include <fcntl.h>

namespace {

void PutLE(QByteArray& b, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}

void PutBE(QByteArray& b, std::uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        b += char((v >> (8 * i)) & 0xFF);
}

QByteArray Wav(int durationMs)
{
    // 8-bit mono at 1000 Hz: one byte per millisecond.
    const int rate = 1000;
    const qsizetype samples = qsizetype(durationMs) * rate / 1000;
    QByteArray b("RIFF");
    PutLE(b, 4 + 8 + 16 + 8 + quint64(samples) + (samples & 1), 4);
    b += "WAVEfmt ";
    PutLE(b, 16, 4);
    PutLE(b, 1, 2); // PCM
    PutLE(b, 1, 2); // channels
    PutLE(b, rate, 4);
    PutLE(b, rate, 4); // bytes per second
    PutLE(b, 1, 2);    // block align
    PutLE(b, 8, 2);    // bits per sample
    b += "data";
    PutLE(b, quint64(samples), 4);
    b += QByteArray(samples, char(0x80));
    if (samples & 1)
        b += char(0);
    return b;
}

QByteArray Mp3(int durationMs)
{
    // MPEG-1 Layer III, 32 kbit/s, 32 kHz, mono, no CRC: 144-byte frames of 36 ms.
    const int frames = (durationMs + 35) / 36;
    QByteArray frame(144, char(0));
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x18);
    frame[3] = char(0xC0);
    QByteArray b;
    for (int i = 0; i < frames; ++i)
        b += frame;
    return b;
}

QByteArray Flac(int durationMs)
{
    const std::uint64_t rate = 44100;
    const std::uint64_t samples = std::uint64_t(durationMs) * rate / 1000;
    QByteArray b("fLaC");
    b += char(0x80); // last metadata block, STREAMINFO
    PutBE(b, 34, 3);
    PutBE(b, 4096, 2);
    PutBE(b, 4096, 2);
    PutBE(b, 0, 3);
    PutBE(b, 0, 3);
    // 20 bits rate, 3 bits channels - 1, 5 bits bits per sample - 1, 36 bits samples.
    const std::uint64_t packed = (rate << 44) | (std::uint64_t(0) << 41) | (std::uint64_t(15) << 36) | samples;
    PutBE(b, packed, 8);
    b += QByteArray(16, char(0)); // MD5 unknown
    // Filler standing for the frames: a frame sync, then silence.
    b += "\xFF\xF8";
    b += QByteArray(200, char(0));
    return b;
}

std::uint32_t OggCrc(const QByteArray& page)
{
    std::uint32_t crc = 0;
    for (const char ch : page) {
        crc ^= std::uint32_t(std::uint8_t(ch)) << 24;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// One Ogg page holding whole packets (each under 255 * 255 bytes).
QByteArray OggPage(const QList<QByteArray>& packets, std::uint8_t flags, std::uint64_t granule, std::uint32_t sequence)
{
    QByteArray lacing;
    QByteArray body;
    for (const QByteArray& p : packets) {
        qsizetype n = p.size();
        while (n >= 255) {
            lacing += char(255);
            n -= 255;
        }
        lacing += char(n);
        body += p;
    }
    QByteArray page("OggS");
    page += char(0);
    page += char(flags);
    PutLE(page, granule, 8);
    PutLE(page, 0x5EE71C, 4); // stream serial number
    PutLE(page, sequence, 4);
    PutLE(page, 0, 4); // CRC, filled in below
    page += char(lacing.size());
    page += lacing;
    page += body;
    const std::uint32_t crc = OggCrc(page);
    for (int i = 0; i < 4; ++i)
        page[22 + i] = char((crc >> (8 * i)) & 0xFF);
    return page;
}

QByteArray Vorbis(int durationMs)
{
    const std::uint32_t rate = 44100;
    QByteArray ident("\x01vorbis", 7);
    PutLE(ident, 0, 4);
    ident += char(1);
    PutLE(ident, rate, 4);
    PutLE(ident, 0, 4);
    PutLE(ident, 64000, 4);
    PutLE(ident, 0, 4);
    ident += char(0xB8);
    ident += char(1);
    QByteArray comment("\x03vorbis", 7);
    PutLE(comment, 4, 4);
    comment += "test";
    PutLE(comment, 0, 4);
    comment += char(1);
    QByteArray setup("\x05vorbis", 7);
    setup += QByteArray(32, char(0));
    const QByteArray audio(64, char(0));
    return OggPage({ident}, 0x02, 0, 0) + OggPage({comment, setup}, 0, 0, 1) +
           OggPage({audio}, 0x04, std::uint64_t(durationMs) * rate / 1000, 2);
}

QByteArray Opus(int durationMs)
{
    const std::uint16_t preSkip = 312;
    QByteArray head("OpusHead");
    head += char(1);
    head += char(1);
    PutLE(head, preSkip, 2);
    PutLE(head, 48000, 4);
    PutLE(head, 0, 2);
    head += char(0);
    QByteArray tags("OpusTags");
    PutLE(tags, 4, 4);
    tags += "test";
    PutLE(tags, 0, 4);
    QByteArray audio;
    audio += char(0xF8); // one 20 ms CELT frame of silence, as a table of contents byte
    audio += QByteArray(8, char(0));
    return OggPage({head}, 0x02, 0, 0) + OggPage({tags}, 0, 0, 1) +
           OggPage({audio}, 0x04, std::uint64_t(durationMs) * 48 + preSkip, 2);
}

QByteArray Atom(const char* type, const QByteArray& payload)
{
    QByteArray b;
    PutBE(b, quint64(8 + payload.size()), 4);
    b += QByteArray(type, 4);
    b += payload;
    return b;
}

QByteArray M4a(int durationMs)
{
    const std::uint32_t rate = 44100;
    const std::uint64_t units = std::uint64_t(durationMs) * rate / 1000;
    QByteArray matrix;
    for (const std::uint32_t v : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u})
        PutBE(matrix, v, 4);

    QByteArray mvhd;
    PutBE(mvhd, 0, 4);
    PutBE(mvhd, 0, 4);
    PutBE(mvhd, 0, 4);
    PutBE(mvhd, rate, 4);
    PutBE(mvhd, units, 4);
    PutBE(mvhd, 0x10000, 4);
    PutBE(mvhd, 0x100, 2);
    mvhd += QByteArray(10, char(0));
    mvhd += matrix;
    mvhd += QByteArray(24, char(0));
    PutBE(mvhd, 2, 4);

    QByteArray tkhd;
    PutBE(tkhd, 7, 4);
    PutBE(tkhd, 0, 4);
    PutBE(tkhd, 0, 4);
    PutBE(tkhd, 1, 4);
    PutBE(tkhd, 0, 4);
    PutBE(tkhd, units, 4);
    tkhd += QByteArray(8, char(0));
    PutBE(tkhd, 0, 2);
    PutBE(tkhd, 0, 2);
    PutBE(tkhd, 0x100, 2);
    PutBE(tkhd, 0, 2);
    tkhd += matrix;
    PutBE(tkhd, 0, 4);
    PutBE(tkhd, 0, 4);

    QByteArray mdhd;
    PutBE(mdhd, 0, 4);
    PutBE(mdhd, 0, 4);
    PutBE(mdhd, 0, 4);
    PutBE(mdhd, rate, 4);
    PutBE(mdhd, units, 4);
    PutBE(mdhd, 0x55C4, 2); // "und"
    PutBE(mdhd, 0, 2);

    QByteArray hdlr;
    PutBE(hdlr, 0, 4);
    PutBE(hdlr, 0, 4);
    hdlr += "soun";
    hdlr += QByteArray(12, char(0));
    hdlr += char(0);

    QByteArray mp4a;
    mp4a += QByteArray(6, char(0));
    PutBE(mp4a, 1, 2); // data reference
    mp4a += QByteArray(8, char(0));
    PutBE(mp4a, 2, 2);  // channels
    PutBE(mp4a, 16, 2); // bits
    PutBE(mp4a, 0, 2);
    PutBE(mp4a, 0, 2);
    PutBE(mp4a, std::uint64_t(rate) << 16, 4);
    QByteArray stsd;
    PutBE(stsd, 0, 4);
    PutBE(stsd, 1, 4);
    stsd += Atom("mp4a", mp4a);
    QByteArray empty8;
    PutBE(empty8, 0, 4);
    PutBE(empty8, 0, 4);
    QByteArray stsz;
    PutBE(stsz, 0, 4);
    PutBE(stsz, 0, 4);
    PutBE(stsz, 0, 4);
    const QByteArray stbl =
        Atom("stsd", stsd) + Atom("stts", empty8) + Atom("stsc", empty8) + Atom("stsz", stsz) + Atom("stco", empty8);
    QByteArray smhd;
    PutBE(smhd, 0, 4);
    PutBE(smhd, 0, 4);
    const QByteArray minf = Atom("smhd", smhd) + Atom("stbl", stbl);
    const QByteArray mdia = Atom("mdhd", mdhd) + Atom("hdlr", hdlr) + Atom("minf", minf);
    const QByteArray trak = Atom("tkhd", tkhd) + Atom("mdia", mdia);
    const QByteArray moov = Atom("mvhd", mvhd) + Atom("trak", trak);

    QByteArray ftyp("M4A ");
    PutBE(ftyp, 0, 4);
    ftyp += "M4A mp42isom";
    return Atom("ftyp", ftyp) + Atom("moov", moov) + Atom("mdat", QByteArray(64, char(0)));
}

} // namespace

QByteArray MakeAudioStream(AudioFormat format, int durationMs)
{
    switch (format) {
    case AudioFormat::Wav:
        return Wav(durationMs);
    case AudioFormat::Mp3:
        return Mp3(durationMs);
    case AudioFormat::Flac:
        return Flac(durationMs);
    case AudioFormat::Vorbis:
        return Vorbis(durationMs);
    case AudioFormat::Opus:
        return Opus(durationMs);
    case AudioFormat::M4a:
        return M4a(durationMs);
    }
    return {};
}

const char* AudioExtension(AudioFormat format)
{
    switch (format) {
    case AudioFormat::Wav:
        return ".wav";
    case AudioFormat::Mp3:
        return ".mp3";
    case AudioFormat::Flac:
        return ".flac";
    case AudioFormat::Vorbis:
        return ".ogg";
    case AudioFormat::Opus:
        return ".opus";
    case AudioFormat::M4a:
        return ".m4a";
    }
    return "";
}

const char* AudioFormatName(AudioFormat format)
{
    switch (format) {
    case AudioFormat::Wav:
        return "wav";
    case AudioFormat::Mp3:
        return "mp3";
    case AudioFormat::Flac:
        return "flac";
    case AudioFormat::Vorbis:
        return "vorbis";
    case AudioFormat::Opus:
        return "opus";
    case AudioFormat::M4a:
        return "m4a";
    }
    return "";
}

bool WriteTaggedAudio(const QString& path, AudioFormat format, int durationMs, const QMap<QString, QString>& tags,
                      bool id3v1Only)
{
    {
        // By the path's own bytes: the tests also make names that are not UTF-8.
        const int fd = OpenNative(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        QFile f;
        if (!f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
            return false;
        const QByteArray stream = MakeAudioStream(format, durationMs);
        if (f.write(stream) != stream.size())
            return false;
    }
    if (tags.isEmpty())
        return true;
    TagLib::PropertyMap map;
    for (auto it = tags.begin(); it != tags.end(); ++it)
        map.insert(TagLib::String(it.key().toStdString(), TagLib::String::UTF8),
                   TagLib::StringList(TagLib::String(it.value().toStdString(), TagLib::String::UTF8)));
    const QByteArray name = NativePath(path);
    if (format == AudioFormat::Mp3 && id3v1Only) {
        TagLib::MPEG::File file(name.constData());
        if (!file.isValid())
            return false;
        file.setProperties(map);
        return file.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripOthers);
    }
    TagLib::FileRef file(name.constData());
    if (file.isNull())
        return false;
    file.file()->setProperties(map);
    return file.save();
}
