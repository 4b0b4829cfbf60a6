// Reading the label stock: the whole installed set of template files, parsed
// and resolved as the stock list reads it on first use, against only
// tokenizing the same files with the XML reader (the floor any reader of them
// pays), and our own catalogue alone.
//
//   bench_stock [FOLDER] [--rounds N]
//
// FOLDER defaults to the system's template folder. A tenth of the 1.36 s
// another program is said to spend on the same files at its start is 136 ms;
// that program is not run here.
#include "stock/StockCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Figures {
    double first = 0, min = 0, median = 0; // ms
};

Figures Time(int rounds, const std::function<void()>& run)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    Figures f;
    f.first = ms.front();
    std::sort(ms.begin(), ms.end());
    f.min = ms.front();
    f.median = ms[ms.size() / 2];
    return f;
}

void Print(const char* what, const Figures& f)
{
    std::printf("  %-44s first %7.2f ms   min %7.2f ms   median %7.2f ms\n", what, f.first, f.min, f.median);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString folder = QStringLiteral("/usr/share/libglabels-3.0/templates");
    int rounds = 20;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else
            folder = args[i];
    }
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files);
    if (names.isEmpty()) {
        std::fprintf(stderr, "no template files in %s (Debian: apt-get install glabels-data)\n", qPrintable(folder));
        return 1;
    }
    qint64 bytes = 0;
    for (const QString& n : names)
        bytes += QFileInfo(QDir(folder).filePath(n)).size();

    // The first reading of the process, every default source as the program
    // beside it in the build tree has them: what a user waits for when the
    // stock list first opens (files possibly cold in the page cache).
    const QString programs = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app");
    QElapsedTimer first;
    first.start();
    const stock::CStockCatalogue all = stock::CStockCatalogue::Load(stock::DefaultStockSources(programs));
    const double firstMs = first.nsecsElapsed() / 1e6;

    std::size_t entries = 0, messages = 0;
    const Figures parse = Time(rounds, [&] {
        const stock::CStockCatalogue c = stock::CStockCatalogue::Load({folder});
        entries = c.Entries().size();
        messages = c.Messages().size();
    });
    long long tokens = 0;
    const Figures tokenize = Time(rounds, [&] {
        tokens = 0;
        for (const QString& n : names) {
            QFile f(QDir(folder).filePath(n));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            QXmlStreamReader xml(f.readAll());
            while (!xml.atEnd()) {
                xml.readNext();
                ++tokens;
            }
        }
    });
    const QString ours = stock::StockDataFolder(programs);
    std::size_t ourEntries = 0;
    const Figures own = Time(rounds, [&] { ourEntries = stock::CStockCatalogue::Load({ours}).Entries().size(); });

    std::printf("stock: %lld files, %.0f KB in %s; %d rounds\n", static_cast<long long>(names.size()), bytes / 1024.0,
                qPrintable(folder), rounds);
    Print(qPrintable(QStringLiteral("read and resolve (%1 entries, %2 messages)").arg(entries).arg(messages)), parse);
    Print(qPrintable(QStringLiteral("XML tokens only (%1 tokens)").arg(tokens)), tokenize);
    Print(qPrintable(QStringLiteral("our catalogue (%1 entries)").arg(ourEntries)), own);
    std::printf("  first use in this process, every default source (%zu entries): %.2f ms\n", all.Entries().size(),
                firstMs);
    std::printf("  read and resolve / tokens only: %.2f; target 136 ms (a tenth of 1.36 s): median %.1f %% of it\n",
                parse.median / tokenize.median, 100 * parse.median / 136);
    return 0;
}
