#pragma once
// .m3u / .m3u8 playlists: one entry per file or address, titled and timed by
// the #EXTINF line before it ("#EXTINF:225,Artist - Title") where there is
// one, else by the file's own tags.
#include "contents/Contents.h"

#include <QByteArray>
#include <QString>

#include <functional>

inline constexpr qint64 kMaxPlaylistBytes = 16 << 20;

// Fills entry from the file an entry names (path resolved by the caller's
// rules); false when it cannot.
using PlaylistFileReader = std::function<bool(const QString& location, ContentsEntry& entry)>;

// Entries keep the location as written in name; readFile is asked only for
// entries without #EXTINF, and only for the ones kept.
Contents ParsePlaylist(const QByteArray& bytes, const PlaylistFileReader& readFile = {});
// Locations relative to the playlist's folder, absolute ones, and file://
// addresses are read as music files; other addresses are listed by name.
bool ReadPlaylist(const QString& path, Contents& contents, QString& error);
