#pragma once
// Folders read for their contents: a folder of music files (tags through
// TagLib) or any folder's listing for a data disc. Both are bounded: entries
// past a limit are counted, not kept, and symbolic links are never followed
// into folders, so a link loop is one more entry.
#include "contents/Contents.h"

#include <QString>

#include <atomic>
#include <functional>

// Entries of one folder read at most; a larger folder is read that far, and said so.
inline constexpr qint64 kMaxFolderEntries = 200000;
// Entries below a listed folder looked at, at every depth, for its totals.
inline constexpr qint64 kMaxListingScan = 200000;
inline constexpr int kMaxListingDepth = 2;

struct FolderReadOptions {
    // A folder is listed even when it holds music.
    bool listing = false;
    // Listings: levels of subfolders whose entries get lines of their own (0 to 2).
    int depth = 0;
    // Set from another thread to stop reading; the read then fails as "Stopped.".
    const std::atomic<bool>* stop = nullptr;
    // Called now and then while a music folder is read: files done, files in all.
    std::function<void(qint64 done, qint64 total)> progress;
};

// The folder's music files, read in natural order of their names up to
// kMaxContentsEntries, then sorted by disc and track number (files without a
// number last, by name). False with a message when the folder cannot be read
// or holds no music file.
bool ReadMusicFolder(const QString& path, const FolderReadOptions& options, Contents& contents, QString& error);
// True when the folder holds a file named as music (looked at without opening any file).
bool FolderHasMusic(const QString& path);

// The folder's entries in natural order, each folder followed by its own to
// options.depth levels; the totals count every file below it.
bool ReadFolderListing(const QString& path, const FolderReadOptions& options, Contents& contents, QString& error);
