#pragma once
// Cue sheets: the disc's TITLE and PERFORMER, each track's, and the tracks'
// lengths from their INDEX 01 times. A track that ends its FILE (the last one,
// or each one when every track has a file of its own) ends where that audio
// file does, when its length can be told.
#include "contents/Contents.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Larger cue sheets are refused unread: a real one is a few kilobytes, and
// even a million tracks fit.
inline constexpr qint64 kMaxCueSheetBytes = 64 << 20;
// Distinct audio files whose length is asked for; the rest count as unknown.
inline constexpr int kMaxCueAudioLookups = 64;

// Length in milliseconds of an audio file named by a FILE command (as written
// in the sheet), or -1 when not known.
using CueAudioLength = std::function<qint64(const QString& fileName)>;

Contents ParseCueSheet(const QByteArray& bytes, const CueAudioLength& audioLength = {});

// Reads the cue sheet at path; the audio files it names are looked for beside
// it (by their file name alone, then under the other music extensions, as a
// sheet often outlives a conversion). False with a message when the sheet
// cannot be read.
bool ReadCueSheet(const QString& path, Contents& contents, QString& error);
