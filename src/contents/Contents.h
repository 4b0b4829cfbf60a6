#pragma once
// What is on a disc, as read from a music folder, a cue sheet, a disc-database
// file, a playlist or a folder listing: one entry per track or file, plus the
// disc's own title and totals. Readers keep at most kMaxContentsEntries entries
// and count the rest, so a hostile source gives a bounded result.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

inline constexpr int kMaxContentsEntries = 999;
// Longer tag values are cut (with an ellipsis): no label line needs more, and
// a damaged tag may claim megabytes.
inline constexpr int kMaxContentsField = 256;
// Messages about single files (unreadable, damaged) kept per read.
inline constexpr int kMaxContentsMessages = 20;

enum class ContentsKind {
    Music,    // a folder of music files, read from their tags
    CueSheet, // a .cue
    DiscFile, // a disc-database (xmcd) file
    Playlist, // an .m3u / .m3u8
    Listing,  // any other folder: its files and sizes
};

struct ContentsEntry {
    int disc = 0;  // 0: not known
    int track = 0; // 0: not known
    QString title;
    QString artist; // empty: the disc's
    QString album;  // empty: the disc's
    int year = 0;
    qint64 durationMs = -1; // -1: not known
    // The file's name as the file system knows it (lossless, see
    // platform/NativePath.h); for listings the path below the listed folder.
    QString name;
    qint64 size = -1; // bytes; for a folder in a listing, what it holds
    int depth = 0;    // listings: 0 for the folder's own entries
    bool folder = false;
};

struct Contents {
    ContentsKind kind = ContentsKind::Music;
    QString title;  // album, cue TITLE, xmcd DTITLE after " / ", or the folder's name
    QString artist; // album artist, cue PERFORMER, xmcd DTITLE before " / "
    int year = 0;
    std::vector<ContentsEntry> entries;
    qint64 omitted = 0;          // entries left out after kMaxContentsEntries
    qint64 totalDurationMs = -1; // over every track, kept or not; -1: none known
    bool totalComplete = true;   // false when some track's length is not known
    qint64 fileCount = 0;        // listings: files (not folders), kept or not
    qint64 totalSize = 0;        // listings: their bytes
    QStringList messages;        // problems met on the way, at most kMaxContentsMessages
    qint64 messagesOmitted = 0;  // problems past those
};

// Adds a message, keeping at most kMaxContentsMessages and counting the rest.
void AddContentsMessage(Contents& contents, const QString& message);
// Text from a tag or a file cut to kMaxContentsField characters, without
// control characters (a line break in a title would break the list).
QString CleanContentsField(const QString& text);

// True when path names a regular file (after symbolic links), asked without
// opening it: opening a device can act on it (a tape rewinds), and opening a
// FIFO can wait. Otherwise false, with a message in *error when given.
bool IsRegularFile(const QString& path, QString* error = nullptr);
// "Track 7": the title of a track whose source gives none.
QString UntitledTrack(qint64 number);
