#pragma once
// Disc-database files (the "# xmcd" text format): DTITLE "Artist / Album",
// DYEAR, TTITLEn (a long value continues on further lines with the same key),
// and in the comments the track frame offsets and the disc length, which give
// each track's length.
#include "contents/Contents.h"

#include <QByteArray>
#include <QString>

inline constexpr qint64 kMaxDiscFileBytes = 4 << 20;

// True when the bytes start as a disc-database file does ("# xmcd").
bool IsDiscFile(const QByteArray& bytes);
Contents ParseDiscFile(const QByteArray& bytes);
bool ReadDiscFile(const QString& path, Contents& contents, QString& error);
