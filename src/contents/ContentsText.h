#pragma once
// Contents into label text: a line template for each track or file, one for a
// header line and one for a footer. Fields are names in braces:
//   lines:  {track} {disc} {n} {title} {artist} {album} {year} {duration}
//           {name} {path} {size}
//   header and footer:  {artist} {album} {title} {folder} {year} {total}
//           {count} {files} {totalsize}
// A part in square brackets is left out when a field in it is empty
// ("[{artist} - ]{album}[ ({year})]"); \{ \} \[ \] \\ stand for themselves.
// A field that is not known stays as written.
#include "contents/Contents.h"

#include <QString>
#include <QStringList>

struct ContentsTemplate {
    QString line;
    QString header;
    QString footer;
};

// "1. Title  3:45", "Artist - Album (Year)", "Total 47:12"; for listings
// "name  12 KB" (indented by folder level), the folder's name, "3 files, 1.4 MB".
ContentsTemplate DefaultContentsTemplate(ContentsKind kind);

// The lines, at most kMaxContentsEntries of them for the entries (then
// "... and N more"), with the header before and the footer after when they
// are not empty. No line has trailing blanks.
QStringList FormatContentsLines(const Contents& contents, const ContentsTemplate& t);
// The same lines joined with the label text's line breaks (CR LF).
QString FormatContents(const Contents& contents, const ContentsTemplate& t);

// "3:45", "1:02:03" (rounded to the second).
QString FormatDuration(qint64 ms);
// "512 bytes", "3.5 KB", "120 KB", "1.4 MB" (1 KB = 1024 bytes).
QString FormatSize(qint64 bytes);
// Fields of a template that no source fills ({titel}), for a warning.
QStringList UnknownContentsFields(const QString& text);
