#pragma once
// Small valid audio streams made by the tests, to be tagged with TagLib: each
// holds just what a tag reader needs to find the format and its length (the
// headers, and for Ogg the last page's position), with silence or filler after.
#include <QByteArray>
#include <QMap>
#include <QString>

enum class AudioFormat { Wav, Mp3, Flac, Vorbis, Opus, M4a };

// A stream of the format lasting durationMs (to the format's own resolution).
QByteArray MakeAudioStream(AudioFormat format, int durationMs);
// The usual file name extension, with the dot.
const char* AudioExtension(AudioFormat format);
const char* AudioFormatName(AudioFormat format);

// Writes the stream to path, then the tags through TagLib's property interface
// (keys TITLE, ARTIST, ALBUM, ALBUMARTIST, DATE, TRACKNUMBER, DISCNUMBER).
// For MP3, id3v1Only writes an ID3v1 tag and nothing else. False on failure.
bool WriteTaggedAudio(const QString& path, AudioFormat format, int durationMs, const QMap<QString, QString>& tags,
                      bool id3v1Only = false);
