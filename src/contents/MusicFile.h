#pragma once
// One music file's tags and length, read with TagLib from the headers (never
// by decoding). Only regular files are opened: the type is checked on the open
// descriptor, so a FIFO or a device is never read, and a name swapped for one
// in between cannot slip through.
#include "contents/Contents.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// The extensions read as music (lower case, with the dot).
const QStringList& MusicFileExtensions();
bool IsMusicFileName(QStringView name);

// Reads path into entry (track and disc number, title, artist, album, year,
// length; name is left alone). Album artist goes to *albumArtist when given.
// False with a message when the file cannot be read as music.
bool ReadMusicFile(const QString& path, ContentsEntry& entry, QString* albumArtist, QString& error);
// The file's length in milliseconds, or -1.
qint64 MusicFileLength(const QString& path);
