#pragma once
// Data merge: each row of a CSV table is one label, the template with the
// row's cells applied as command-line fields by header name (an empty cell
// keeps the template's value). A column named "file" names the document
// written for the row. Relative picture paths are taken from the table's folder.
#include "platform/SafeSave.h"
#include "sheet/CsvReader.h"
#include "sheet/SheetRender.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <list>
#include <memory>
#include <vector>

struct CLabelData;
class CPicture;

namespace sheet {

// Bounds for untrusted tables.
constexpr qint64 kMaxTableBytes = 64ll * 1024 * 1024;
constexpr int kMaxTableRows = 10000;

// The column that names each row's document for --save-each.
inline const char* const kFileColumn = "file";

// A table opened for merging: the header is read and checked on Open.
class MergeTable {
public:
    MergeTable() = default;
    MergeTable(const MergeTable&) = delete;
    MergeTable& operator=(const MergeTable&) = delete;

    // Opens a regular file of at most kMaxTableBytes and checks its header:
    // every column a field name or "file", none twice, none empty.
    bool Open(const QString& path, QString* error);
    // The next row's cells (as many as the header has columns). Returns false
    // at the end; then *error is empty, or says what is wrong with the table.
    bool Next(QStringList& cells, QString* error);

    const QStringList& Header() const { return m_header; }
    int FileColumn() const { return m_fileColumn; }
    qint64 RowLine() const { return m_reader ? m_reader->RecordLine() : 0; }
    int RowsRead() const { return m_rows; }
    QString BaseDir() const { return m_baseDir; }
    QString Path() const { return m_path; }
    // The table is not UTF-8 and is read as Windows-1252 (known once opened).
    bool ReadsWindows1252() const { return m_reader && m_reader->ReadsWindows1252(); }

private:
    QString m_path;
    QString m_baseDir;
    QFile m_file;
    std::unique_ptr<CsvReader> m_reader;
    QStringList m_header;
    int m_fileColumn = -1;
    int m_rows = 0;
};

// Pictures read once and shared by every label that shows them (so a PDF holds
// each once). Keeps the most recently used few.
class PictureCache {
public:
    explicit PictureCache(int capacity = 16) : m_capacity(capacity) { }
    // Gives picture the file at path; false when it can't be read.
    bool Apply(CPicture& picture, const QString& path);

private:
    struct Entry {
        QString path;
        std::shared_ptr<CPicture> picture;
    };
    int m_capacity;
    std::list<Entry> m_entries; // most recently used first
};

// Fills doc from the template and one row (a label value: a row has no history). With pictures, a picture cell is
// read (and an unreadable picture is an error); without, only its path is
// kept. False with *error naming the column.
bool ApplyMergeRow(CLabelData& doc, const CLabelData& templ, const MergeTable& table, const QStringList& cells,
                   PictureCache* pictures, QString* error);

// The file name for one row: the "file" cell made safe (no folders, no hidden
// or special names, ".slx" added), or, when there is none, the template's name
// and the row number.
QString MergeFileName(const QString& cell, const QString& templateBase, int row, int rowCount);

struct MergeResult {
    int rows = 0;
    int pages = 0;
    QStringList warnings;
    QStringList written; // --save-each: the files written
};

// Merges into a PDF of sheets. The whole table is checked before anything is
// drawn; nothing is written on error, and nothing over one of the inputs: the
// table, a picture the rows name, or what the caller gives in inputs (the
// template's file and picture).
bool MergeToPdf(const QString& tablePath, const CLabelData& templ, PaperChoice paper, const LayoutOptions& options,
                const QString& outPath, MergeResult* result, QString* error, const CInputFiles& inputs = CInputFiles());

// Writes one document per row into dir (created when missing). The whole table
// and every target name are checked before the first file is written; no
// target may be one of the inputs (as for MergeToPdf). The new files replace
// the old ones only once every one is written: on failure the folder is as it
// was. A row whose picture can't be read keeps its path, with a warning.
bool MergeSaveEach(const QString& tablePath, const CLabelData& templ, const QString& templateBase, const QString& dir,
                   MergeResult* result, QString* error, const CInputFiles& inputs = CInputFiles());

// Every row as a label (for the sheet dialog). Bounded by kMaxTableRows.
// *notes (when given) gets what is worth saying about a table that was read.
bool MergeLoadDocuments(const QString& tablePath, const CLabelData& templ, std::vector<CLabelData>& docs,
                        QString* error, QStringList* notes = nullptr);

} // namespace sheet
