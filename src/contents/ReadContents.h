#pragma once
// One entry point for whatever the user points at: a folder (its music, or
// its listing when it holds none or options.listing is set), a cue sheet
// (.cue), a playlist (.m3u, .m3u8) or a disc-database file (recognised by its
// first line, whatever its name).
#include "contents/Contents.h"
#include "contents/Folder.h"

#include <QString>

bool ReadContents(const QString& path, const FolderReadOptions& options, Contents& contents, QString& error);
