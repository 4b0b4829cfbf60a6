#include "stock/StockCatalogue.h"

#include "stock/StockReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace stock {

namespace {

// Folders hold a few dozen files; a folder of thousands is not a template folder.
constexpr int kMaxFilesPerFolder = 1000;

void ReadFolder(CStockReader& reader, const QString& folder, QStringList& messages)
{
    QDir dir(folder);
    QStringList names = dir.entryList({QStringLiteral("*.xml"), QStringLiteral("*.template")},
                                      QDir::Files | QDir::Readable, QDir::Name);
    if (names.size() > kMaxFilesPerFolder) {
        messages << QStringLiteral("%1: only the first %2 of %3 files are read")
                        .arg(folder)
                        .arg(kMaxFilesPerFolder)
                        .arg(names.size());
        names = names.mid(0, kMaxFilesPerFolder);
    }
    const QString papers = QStringLiteral("paper-sizes.xml");
    if (names.removeOne(papers))
        names.prepend(papers);
    for (const QString& name : names)
        reader.ReadFile(dir.filePath(name));
}

} // namespace

QString StockDataFolder(const QString& programDir)
{
    const QDir dir(programDir);
    for (const char* relative : {"stock", "../share/sleevix/stock", "../../share/sleevix/stock"}) {
        const QString path = QDir::cleanPath(dir.filePath(QLatin1String(relative)));
        if (QFileInfo(path).isDir())
            return path;
    }
    return QString();
}

QStringList DefaultStockSources(const QString& programDir)
{
    QStringList sources;
    // The user's own: ours, then the folder the other label programs of the
    // desktop keep a user's templates in.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!data.isEmpty())
        sources << data + QStringLiteral("/sleevix/stock");
    if (!config.isEmpty())
        sources << config + QStringLiteral("/libglabels/templates");
    const QString ours = StockDataFolder(programDir);
    if (!ours.isEmpty())
        sources << ours;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        sources << dir + QStringLiteral("/libglabels-3.0/templates");
    sources.removeDuplicates();
    return sources;
}

CStockCatalogue CStockCatalogue::Load(const QStringList& sources)
{
    CStockCatalogue c;
    CStockReader reader;
    for (const QString& source : sources) {
        const QFileInfo info(source);
        if (info.isDir())
            ReadFolder(reader, source, c.m_messages);
        else if (info.exists())
            reader.ReadFile(source);
    }
    c.m_entries = reader.Finish();
    c.m_messages << reader.Messages();
    std::stable_sort(c.m_entries.begin(), c.m_entries.end(), [](const StockEntry& a, const StockEntry& b) {
        if (const int byBrand = a.brand.compare(b.brand, Qt::CaseInsensitive))
            return byBrand < 0;
        return a.part.compare(b.part, Qt::CaseInsensitive) < 0;
    });
    return c;
}

const StockEntry* CStockCatalogue::Find(QStringView id) const
{
    const QStringView wanted = id.trimmed();
    for (const StockEntry& e : m_entries)
        if (e.Id().compare(wanted, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

const CStockCatalogue& TheStockCatalogue()
{
    static const CStockCatalogue catalogue = CStockCatalogue::Load(DefaultStockSources(
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath()));
    return catalogue;
}

} // namespace stock
