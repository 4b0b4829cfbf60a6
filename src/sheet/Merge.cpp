#include "sheet/Merge.h"

#include "doc/DocJson.h"
#include "doc/SleevixDoc.h"
#include "platform/NativePath.h"
#include "platform/SafeSave.h"
#include "sheet/SheetDocuments.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <functional>
#include <map>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sheet {

namespace {

bool Fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Text for a message with the characters that show nothing (format and
// control characters) written as \uXXXX, so that the user sees what is there.
QString Visible(const QString& text)
{
    QString out;
    for (const QChar ch : text) {
        if (ch.category() == QChar::Other_Format || ch.category() == QChar::Other_Control)
            out += QStringLiteral("\\u") + QStringLiteral("%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            out += ch;
    }
    return out;
}

// The same words for --sheet, which fails on it, and --save-each, which warns.
QString PictureUnreadable(const QString& where, const QString& cell, const CPicture& picture)
{
    QString text = QStringLiteral("%1: the picture \"%2\" can't be read").arg(where, cell);
    if (!picture.GetLoadError().isEmpty())
        text += QStringLiteral(" (%1)").arg(picture.GetLoadError());
    return text;
}

QString ResolvePicturePath(const QString& cell, const QString& baseDir)
{
    if (QDir::isAbsolutePath(cell) || baseDir.isEmpty())
        return cell;
    return QDir(baseDir).filePath(cell);
}

} // namespace

// --- the table ---------------------------------------------------------------

namespace {

// A byte order mark before a name (a second one at the start of the file, or
// one where tables were joined) is not part of it.
QString HeaderName(const QString& cell)
{
    QString name = cell.trimmed();
    while (name.startsWith(QChar(0xFEFF)))
        name = name.mid(1).trimmed();
    return name;
}

} // namespace

bool MergeTable::Open(const QString& path, QString* error)
{
    m_path = path;
    // Opened by the file system's own name bytes, as every other file the program
    // reads; O_NONBLOCK so that a FIFO is refused instead of waited on.
    const int fd = OpenNative(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int why = errno;
        return Fail(error, why == ENOENT ? QStringLiteral("%1: no such file").arg(DisplayPath(path))
                                         : QStringLiteral("%1: %2").arg(DisplayPath(path), ErrnoText(why)));
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(error, QStringLiteral("%1: not a regular file").arg(DisplayPath(path)));
    }
    if (st.st_size > kMaxTableBytes) {
        ::close(fd);
        return Fail(
            error,
            QStringLiteral("%1: the table is larger than %2 MB").arg(DisplayPath(path)).arg(kMaxTableBytes >> 20));
    }
    if (!m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(error, QStringLiteral("%1: %2").arg(DisplayPath(path), m_file.errorString()));
    }
    m_baseDir = QFileInfo(path).absolutePath();
    m_reader = std::make_unique<CsvReader>(m_file);

    QStringList header;
    switch (m_reader->Next(header)) {
    case CsvReader::Status::End:
        return Fail(error, QStringLiteral("%1: the table is empty; its first line must name the columns").arg(path));
    case CsvReader::Status::Error:
        return Fail(error, QStringLiteral("%1: %2").arg(path, m_reader->ErrorString()));
    case CsvReader::Status::Record:
        break;
    }
    QStringList keys = DocFieldKeys();
    keys << QLatin1String(kFileColumn);
    // Spreadsheets write empty columns after the last named one.
    while (!header.isEmpty() && HeaderName(header.last()).isEmpty())
        header.removeLast();
    if (header.isEmpty())
        return Fail(error, QStringLiteral("%1: column 1 of the header has no name").arg(path));
    QSet<QString> seen;
    for (int i = 0; i < header.size(); ++i) {
        const QString typed = HeaderName(header[i]);
        if (typed.isEmpty())
            return Fail(error, QStringLiteral("%1: column %2 of the header has no name").arg(path).arg(i + 1));
        // "Text" and "FILLCOLOR" name the fields "text" and "fillColor".
        const auto key = std::find_if(keys.cbegin(), keys.cend(), [&typed](const QString& k) {
            return k.compare(typed, Qt::CaseInsensitive) == 0;
        });
        if (key == keys.cend())
            return Fail(error, QStringLiteral("%1: unknown column \"%2\" in the header (columns are field names "
                                              "such as text, picturePath, fillColor, or \"file\")")
                                   .arg(path, Visible(typed.left(100))));
        const QString& name = *key;
        if (seen.contains(name))
            return Fail(error, QStringLiteral("%1: column \"%2\" appears twice in the header").arg(path, name));
        seen.insert(name);
        if (name == QLatin1String(kFileColumn))
            m_fileColumn = i;
        m_header << name;
    }
    return true;
}

bool MergeTable::Next(QStringList& cells, QString* error)
{
    if (error)
        error->clear();
    if (!m_reader)
        return false;
    switch (m_reader->Next(cells)) {
    case CsvReader::Status::End:
        return false;
    case CsvReader::Status::Error:
        return Fail(error, QStringLiteral("%1: %2").arg(m_path, m_reader->ErrorString()));
    case CsvReader::Status::Record:
        break;
    }
    // Cells under the header's empty trailing columns are ignored when empty.
    while (cells.size() > m_header.size() && cells.last().trimmed().isEmpty())
        cells.removeLast();
    if (cells.size() != m_header.size())
        return Fail(error, QStringLiteral("%1: line %2: %3 cells where the header has %4 columns")
                               .arg(m_path)
                               .arg(m_reader->RecordLine())
                               .arg(cells.size())
                               .arg(m_header.size()));
    if (++m_rows > kMaxTableRows)
        return Fail(error, QStringLiteral("%1: more than %2 rows").arg(m_path).arg(kMaxTableRows));
    return true;
}

namespace {

// Said once for the whole table.
void NoteWindows1252(const QString& tablePath, MergeResult& result)
{
    MergeTable table;
    QString ignored;
    if (table.Open(tablePath, &ignored) && table.ReadsWindows1252())
        result.warnings << QStringLiteral("%1: the table is not UTF-8 text; it is read as Windows-1252").arg(tablePath);
}

} // namespace

// --- pictures ------------------------------------------------------------------

bool PictureCache::Apply(CPicture& picture, const QString& path)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->path == path) {
            m_entries.splice(m_entries.begin(), m_entries, it);
            // A copy shares the loaded source; the file is not read again.
            picture = *m_entries.front().picture;
            return picture.IsLoaded();
        }
    }
    auto loaded = std::make_shared<CPicture>();
    loaded->Load(path);
    m_entries.push_front({path, loaded});
    while (int(m_entries.size()) > std::max(1, m_capacity))
        m_entries.pop_back();
    picture = *loaded;
    return picture.IsLoaded();
}

// --- one row -------------------------------------------------------------------

bool ApplyMergeRow(CLabelData& doc, const CLabelData& templ, const MergeTable& table, const QStringList& cells,
                   PictureCache* pictures, QString* error)
{
    doc = templ;
    const QStringList& header = table.Header();
    const QString where = QStringLiteral("%1: line %2").arg(table.Path()).arg(table.RowLine());
    bool sizeGiven = false;
    // The label type first: it resets the size, which labelWidth/labelHeight may then set.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < header.size() && i < cells.size(); ++i) {
            const QString& key = header[i];
            const QString& cell = cells[i];
            if (i == table.FileColumn() || cell.isEmpty())
                continue;
            if ((key == QLatin1String("labelType")) != (pass == 0))
                continue;
            if (key == QLatin1String("picturePath")) {
                const QString path = ResolvePicturePath(cell, table.BaseDir());
                if (pictures) {
                    if (!pictures->Apply(doc.m_picture, path))
                        return Fail(error, PictureUnreadable(where, cell, doc.m_picture));
                } else {
                    doc.m_picture = CPicture(path);
                }
                continue;
            }
            QString why;
            if (!SetDocField(doc, key, cell, &why))
                return Fail(error, QStringLiteral("%1: %2").arg(where, why));
            if (key == QLatin1String("labelWidth") || key == QLatin1String("labelHeight"))
                sizeGiven = true;
        }
    }
    if (sizeGiven && doc.m_nLabelType != kLabelTypeCustom)
        return Fail(error, QStringLiteral("%1: labelWidth and labelHeight can only be set for labelType 4 "
                                          "(\"Create Your Own\"); the other types have a fixed size")
                               .arg(where));
    return true;
}

QString MergeFileName(const QString& cell, const QString& templateBase, int row, int rowCount)
{
    QString name;
    name.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar ch = cell[i];
        // A character outside the Basic Multilingual Plane (an emoji) is a pair;
        // it is kept whole, and written as its UTF-8 bytes.
        if (ch.isHighSurrogate() && i + 1 < cell.size() && cell[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(ch, cell[i + 1]);
            if (QChar::category(cp) == QChar::Other_Format)
                name += QLatin1Char('_');
            else
                name += QStringView(cell).mid(i, 2);
            ++i;
            continue;
        }
        // No folders, no control characters: the name stays inside the target folder.
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.unicode() < 0x20 || ch.unicode() == 0x7F ||
            ch.category() == QChar::Other_Format || ch.isSurrogate())
            name += QLatin1Char('_');
        else
            name += ch;
    }
    name = name.trimmed();
    // No hidden files and no "." or "..".
    for (qsizetype i = 0; i < name.size() && name[i] == QLatin1Char('.'); ++i)
        name[i] = QLatin1Char('_');
    if (name.endsWith(QLatin1String(".slx"), Qt::CaseInsensitive))
        name.chop(4);
    // File names are limited to 255 bytes; leave room for the extension.
    while (name.toUtf8().size() > 200)
        name.chop(name.size() > 1 && name.back().isLowSurrogate() ? 2 : 1); // never half a character
    if (name.trimmed().isEmpty()) {
        const int width = std::max(3, int(QString::number(std::max(rowCount, 1)).size()));
        QString base = templateBase.isEmpty() ? QStringLiteral("label") : templateBase;
        return QStringLiteral("%1-%2.slx").arg(base).arg(row, width, 10, QLatin1Char('0'));
    }
    return name + QLatin1String(".slx");
}

// --- whole merges ------------------------------------------------------------------

namespace {

// Reads the whole table once, checking every row; nothing is loaded or drawn.
// The table and every picture the rows name go into inputs.
bool CheckTable(const QString& tablePath, const CLabelData& templ, int* rows, QStringList* fileCells,
                CInputFiles* inputs, QString* error)
{
    MergeTable table;
    if (!table.Open(tablePath, error))
        return false;
    if (inputs) {
        inputs->Add(tablePath);
        inputs->Add(templ.m_picture.GetPath());
    }
    CLabelData scratch;
    QStringList cells;
    QString why;
    while (table.Next(cells, &why)) {
        if (!ApplyMergeRow(scratch, templ, table, cells, nullptr, error))
            return false;
        if (fileCells)
            fileCells->append(table.FileColumn() >= 0 ? cells[table.FileColumn()] : QString());
        if (inputs)
            inputs->Add(scratch.m_picture.GetPath());
    }
    if (!why.isEmpty())
        return Fail(error, why);
    *rows = table.RowsRead();
    if (*rows == 0)
        return Fail(error, QStringLiteral("%1: the table has no rows below its header").arg(tablePath));
    return true;
}

// Checks the whole table first, so that nothing is written for a table with a bad row, then
// calls `start` with the command's inputs (the caller's and the table's) once and `each`
// with every row's label in order. Pictures named by several rows are read once.
bool ForEachMergedDoc(const QString& tablePath, const CLabelData& templ, CInputFiles inputs, QString* error,
                      const std::function<bool(const CInputFiles&)>& start,
                      const std::function<bool(CLabelData, const MergeTable&)>& each)
{
    int rows = 0;
    if (!CheckTable(tablePath, templ, &rows, nullptr, &inputs, error))
        return false;
    MergeTable table;
    if (!table.Open(tablePath, error) || !start(inputs))
        return false;
    PictureCache pictures;
    QStringList cells;
    QString why;
    while (table.Next(cells, &why)) {
        CLabelData label;
        if (!ApplyMergeRow(label, templ, table, cells, &pictures, error) || !each(std::move(label), table))
            return false;
    }
    if (!why.isEmpty())
        return Fail(error, why);
    return true;
}

// The folders mkpath would create for dir, deepest first.
QStringList MissingFolders(const QString& dir)
{
    QStringList missing;
    QString d = QDir::cleanPath(QDir(dir).absolutePath());
    while (!QFileInfo::exists(d)) {
        missing << d;
        const QString parent = QFileInfo(d).path();
        if (parent == d)
            break;
        d = parent;
    }
    return missing;
}

} // namespace

bool MergeToPdf(const QString& tablePath, const CLabelData& templ, PaperChoice paper, const LayoutOptions& options,
                const QString& outPath, MergeResult* result, QString* error, const CInputFiles& inputs)
{
    const char* reason = nullptr;
    if (!paper.stock && !CheckLayoutOptions(paper.Size(), options, &reason))
        return Fail(error, QString::fromLatin1(reason));
    if (paper.stock && paper.stock->positions.empty())
        return Fail(error, QStringLiteral("the stock has no label positions"));
    SheetPdfWriter writer(outPath, paper, QFileInfo(tablePath).completeBaseName());

    // Only the labels of the page being filled are held.
    std::map<int, CLabelData> pending;
    auto docFor = [&](int item) -> const CLabelData& { return pending.at(item); };
    MergeResult local;
    NoteWindows1252(tablePath, local);
    const SheetPacker::PageSink sink = [&](SheetPage&& page) {
        writer.AddPage(page, docFor);
        for (const PlacedLabel& l : page.labels)
            pending.erase(l.item);
    };
    SheetPacker packer =
        paper.stock ? SheetPacker(*paper.stock, options, sink) : SheetPacker(paper.Size(), options, sink);
    int row = 0;
    const bool merged = ForEachMergedDoc(
        tablePath, templ, inputs, error,
        [&](const CInputFiles& all) { return all.CheckOutput(outPath, error) && writer.Open(error); },
        [&](CLabelData label, const MergeTable& table) {
            // A write that failed (a full disk) ends the job: the rest is not drawn.
            if (writer.Failed())
                return false;
            const double w = label.m_nLabelWidth / 10.0, h = label.m_nLabelHeight / 10.0;
            if (!(w > 0) || !(h > 0))
                return Fail(error,
                            QStringLiteral("%1: line %2: the label has no size").arg(tablePath).arg(table.RowLine()));
            pending.emplace(row, std::move(label));
            if (!packer.Add(row, 0, w, h, LabelOutsetMm(pending.at(row)))) {
                if (paper.stock) {
                    pending.erase(row);
                    local.warnings << QStringLiteral("%1: line %2: %3")
                                          .arg(tablePath)
                                          .arg(table.RowLine())
                                          .arg(StockRefusal(w, h, paper.stock->positions.front()));
                } else {
                    local.warnings << QStringLiteral("%1: line %2: the label is larger than the printable area; it "
                                                     "has a page of its own")
                                          .arg(tablePath)
                                          .arg(table.RowLine());
                }
            }
            ++row;
            return true;
        });
    if (!merged && !writer.Failed())
        return false;
    if (merged)
        packer.Finish();
    local.rows = row;
    local.pages = writer.PageCount();
    if (merged && local.pages == 0 && paper.stock && !local.warnings.isEmpty())
        return Fail(error, QStringLiteral("nothing to print: no label fits the stock; %1").arg(local.warnings.first()));
    if (!writer.Commit(error))
        return false;
    if (result)
        *result = local;
    return true;
}

bool MergeSaveEach(const QString& tablePath, const CLabelData& templ, const QString& templateBase, const QString& dir,
                   MergeResult* result, QString* error, const CInputFiles& templateInputs)
{
    int rows = 0;
    QStringList fileCells;
    CInputFiles inputs = templateInputs;
    if (!CheckTable(tablePath, templ, &rows, &fileCells, &inputs, error))
        return false;

    const QFileInfo dirInfo(dir);
    if (dirInfo.exists() && !dirInfo.isDir())
        return Fail(error, QStringLiteral("%1: not a folder").arg(dir));
    QStringList targets;
    QHash<QString, int> byName;
    for (int i = 0; i < fileCells.size(); ++i) {
        const QString name = MergeFileName(fileCells[i], templateBase, i + 1, rows);
        const QString key = name.toLower();
        if (byName.contains(key))
            return Fail(error, QStringLiteral("%1: rows %2 and %3 would both be written to %4")
                                   .arg(tablePath)
                                   .arg(byName[key])
                                   .arg(i + 1)
                                   .arg(name));
        byName.insert(key, i + 1);
        const QString target = QDir(dir).filePath(name);
        const QFileInfo info(target);
        if (info.isSymLink() || (info.exists() && !info.isFile()))
            return Fail(error, QStringLiteral("%1: exists and is not a regular file; not replaced").arg(target));
        if (!inputs.CheckOutput(target, error))
            return false;
        targets << target;
    }
    const QStringList created = MissingFolders(dir);
    if (!created.isEmpty() && !QDir().mkpath(dir))
        return Fail(error, QStringLiteral("%1: the folder can't be created").arg(dir));

    // Every new file is written (and synced) under a hidden name first; the old
    // set is replaced only once all of them are, so that a failure (a full disk)
    // leaves the folder as it was.
    bool placed = false;
    const auto restoreFolder = qScopeGuard([&] {
        if (!placed)
            for (const QString& d : created)
                QDir().rmdir(d);
    });
    MergeTable table;
    if (!table.Open(tablePath, error))
        return false;
    const int pictureColumn = int(table.Header().indexOf(QLatin1String("picturePath")));
    MergeResult local;
    NoteWindows1252(tablePath, local);
    PictureCache pictures;
    std::vector<std::unique_ptr<CSafeSaveFile>> files;
    CLabelData doc;
    QStringList cells;
    QString why;
    int row = 0;
    while (row < targets.size() && table.Next(cells, &why)) {
        if (!ApplyMergeRow(doc, templ, table, cells, nullptr, error))
            return false;
        // The label keeps a picture that can't be read (it is useful once the
        // picture is there), and the user hears of it.
        if (pictureColumn >= 0 && !cells[pictureColumn].isEmpty()) {
            CPicture probe;
            if (!pictures.Apply(probe, doc.m_picture.GetPath()))
                local.warnings << PictureUnreadable(QStringLiteral("%1: line %2").arg(tablePath).arg(table.RowLine()),
                                                    cells[pictureColumn], probe) +
                                      QStringLiteral("; %1 keeps its path").arg(QFileInfo(targets[row]).fileName());
        }
        auto file = std::make_unique<CSafeSaveFile>(targets[row]);
        if (!file->Open(error))
            return false;
        const QByteArray bytes = CSleevixDoc::Save(doc);
        file->Device()->write(bytes); // a failed write fails Stage, with its reason
        if (!file->Stage(error))
            return false;
        files.push_back(std::move(file));
        local.written << targets[row];
        ++row;
    }
    if (!why.isEmpty())
        return Fail(error, why);
    std::vector<CSafeSaveFile*> set;
    for (const auto& f : files)
        set.push_back(f.get());
    if (!CommitAll(set, error))
        return false;
    placed = true;
    local.rows = row;
    if (result)
        *result = local;
    return true;
}

bool MergeLoadDocuments(const QString& tablePath, const CLabelData& templ, std::vector<CLabelData>& docs,
                        QString* error, QStringList* notes)
{
    std::vector<CLabelData> out;
    const bool merged = ForEachMergedDoc(
        tablePath, templ, CInputFiles(), error, [](const CInputFiles&) { return true; },
        [&](CLabelData label, const MergeTable&) {
            out.push_back(std::move(label));
            return true;
        });
    if (!merged)
        return false;
    docs = std::move(out);
    if (notes) {
        MergeResult said;
        NoteWindows1252(tablePath, said);
        *notes << said.warnings;
    }
    return true;
}

} // namespace sheet
