#pragma once
// Text files written by other programs (cue sheets, disc files, playlists):
// UTF-16 when a byte-order mark says so, UTF-8 (with or without a mark) when
// the bytes are valid UTF-8, else Windows-1252, which every byte decodes in.
#include <QByteArray>
#include <QString>

#include <functional>

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Cp1252 };

// The encoding of bytes, and where the text starts after any byte-order mark.
TextEncoding DetectTextEncoding(const QByteArray& bytes, qsizetype* textStart = nullptr);

// Calls line() for each line (LF, CR LF or a lone CR ends one; the ends are not
// passed) until it returns false. Each line is decoded on its own, so a large
// file never becomes one large string. Lines longer than maxLineChars are cut.
void ForEachTextLine(const QByteArray& bytes, qsizetype maxLineChars, const std::function<bool(QString&&)>& line);
