#include "app/SheetCommandLine.h"

#include "app/CommandHelp.h"
#include "app/ExportCommand.h"
#include "doc/SleevixDoc.h"
#include "platform/ParseText.h"
#include "platform/SafeSave.h"
#include "sheet/Merge.h"
#include "sheet/SheetDocuments.h"
#include "sheet/SheetLayout.h"
#include "sheet/SheetRender.h"
#include "stock/StockCatalogue.h"

#include <QFileInfo>
#include <QTextStream>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

int Fail(QTextStream& err, const QString& message)
{
    err << "sleevix: " << message << "\n";
    err.flush();
    return 1;
}

bool ParseMm(const QString& text, double* value)
{
    return ParseReal(text, 0, 10000, *value);
}

} // namespace

bool ParseSheetArgs(const QStringList& args, SheetArgs& a, QString* error)
{
    auto fail = [&](const QString& why) {
        *error = why;
        return false;
    };
    const QList<ScannedArgument> scan = ScanArguments(args);
    bool paperGiven = false, marginGiven = false, gapGiven = false;
    std::optional<QString> start;
    QStringList paperOptions; // given with --stock, they would not apply
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const std::optional<OptionId> id = OptionAt(scan, i);
        auto value = [&](std::optional<QString>& target, const char* what) {
            if (target)
                return fail(QStringLiteral("%1 given twice").arg(arg));
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return fail(QStringLiteral("%1 needs %2").arg(arg, QLatin1String(what)));
            target = args[++i];
            return true;
        };
        auto number = [&](double* target, bool& given) {
            if (given)
                return fail(QStringLiteral("%1 given twice").arg(arg));
            given = true;
            if (i + 1 >= args.size() || !ParseMm(args[i + 1], target))
                return fail(QStringLiteral("%1 needs a number of millimetres from 0 to 10000, got \"%2\"")
                                .arg(arg, i + 1 < args.size() ? args[i + 1] : QString()));
            ++i;
            return true;
        };
        if (id == OptionId::Sheet) {
            if (!value(a.sheetOut, "an output file name (OUT.pdf)"))
                return false;
        } else if (id == OptionId::PrintSheet) {
            a.printSheet = true;
        } else if (id == OptionId::PrintTo) {
            if (!value(a.printer, "a printer name"))
                return false;
        } else if (id == OptionId::Merge) {
            if (!value(a.merge, "a table (TABLE.csv)"))
                return false;
        } else if (id == OptionId::From) {
            if (!value(a.from, "a template document (TEMPLATE.slx)"))
                return false;
        } else if (id == OptionId::SaveEach) {
            if (!value(a.saveEach, "a folder"))
                return false;
        } else if (id == OptionId::Stock) {
            if (!value(a.stockId, "a stock id (\"BRAND PART\", see --list-stock)"))
                return false;
        } else if (id == OptionId::Start) {
            if (!value(start, "a position number"))
                return false;
            if (!ParseDecimalInt(*start, 1, stock::kMaxPositions, a.startAt))
                return fail(QStringLiteral("--start needs a position number from 1 to %1, got \"%2\"")
                                .arg(stock::kMaxPositions)
                                .arg(*start));
        } else if (id == OptionId::Paper) {
            paperOptions << arg;
            if (paperGiven)
                return fail(QStringLiteral("--paper given twice"));
            paperGiven = true;
            const QString p = i + 1 < args.size() ? args[i + 1].toLower() : QString();
            if (p == QLatin1String("a4"))
                a.paper.paper = sheet::Paper::A4;
            else if (p == QLatin1String("letter"))
                a.paper.paper = sheet::Paper::Letter;
            else
                return fail(QStringLiteral("--paper takes a4 or letter, got \"%1\"")
                                .arg(i + 1 < args.size() ? args[i + 1] : QString()));
            ++i;
        } else if (id == OptionId::Landscape) {
            paperOptions << arg;
            a.paper.landscape = true;
        } else if (id == OptionId::Margin) {
            paperOptions << arg;
            if (!number(&a.layout.marginMm, marginGiven))
                return false;
        } else if (id == OptionId::Gap) {
            paperOptions << arg;
            if (!number(&a.layout.gapMm, gapGiven))
                return false;
        } else if (id == OptionId::Marks) {
            paperOptions << arg;
            a.layout.cropMarks = true;
        } else if (id == OptionId::Rotate) {
            a.layout.allowRotation = true;
        } else if (id == OptionId::EndOfOptions) {
            continue;
        } else if (id || scan[i].kind == ArgumentKind::Unknown) {
            return fail(QStringLiteral("unexpected option \"%1\" (see --help)").arg(arg));
        } else {
            a.labels << arg;
        }
    }
    if (start && !a.stockId)
        return fail(QStringLiteral("--start goes with --stock"));
    if (a.stockId && !paperOptions.isEmpty())
        return fail(QStringLiteral("%1 does not go with --stock: the stock has its own page and positions")
                        .arg(paperOptions.first()));
    if (a.merge) {
        if (!a.from)
            return fail(QStringLiteral("--merge needs --from TEMPLATE.slx"));
        if (int(bool(a.sheetOut)) + int(bool(a.saveEach)) != 1 || a.printSheet)
            return fail(QStringLiteral("--merge needs exactly one of --sheet OUT.pdf and --save-each DIR"));
        if (!a.labels.isEmpty())
            return fail(QStringLiteral("unexpected argument \"%1\": --merge takes its labels from the table")
                            .arg(a.labels.first()));
        if (a.printer)
            return fail(QStringLiteral("--print-to goes with --print-sheet"));
        return true;
    }
    if (a.from || a.saveEach)
        return fail(QStringLiteral("%1 goes with --merge")
                        .arg(a.from ? QStringLiteral("--from") : QStringLiteral("--save-each")));
    if (int(bool(a.sheetOut)) + int(a.printSheet) != 1)
        return fail(QStringLiteral("give exactly one of --sheet OUT.pdf and --print-sheet"));
    if (a.printer && !a.printSheet)
        return fail(QStringLiteral("--print-to goes with --print-sheet"));
    if (a.labels.isEmpty())
        return fail(QStringLiteral("no labels given: list FILE.slx[:COPIES] after the options"));
    return true;
}

namespace {

int RunMerge(const SheetArgs& a, QTextStream& out, QTextStream& err)
{
    CLabelData templ;
    QString error;
    if (!sheet::LoadLabelDocument(*a.from, templ, &error))
        return Fail(err, error);
    CInputFiles inputs;
    inputs.Add(*a.from);
    sheet::MergeResult result;
    if (a.saveEach) {
        if (!sheet::MergeSaveEach(*a.merge, templ, QFileInfo(*a.from).completeBaseName(), *a.saveEach, &result, &error,
                                  inputs))
            return Fail(err, error);
        for (const QString& w : result.warnings)
            err << "sleevix: warning: " << w << "\n";
        err.flush();
        out << (result.rows == 1 ? QStringLiteral("%1 document written to %2\n")
                                 : QStringLiteral("%1 documents written to %2\n"))
                   .arg(result.rows)
                   .arg(*a.saveEach);
        out.flush();
        return 0;
    }
    if (!sheet::MergeToPdf(*a.merge, templ, a.paper, a.layout, *a.sheetOut, &result, &error, inputs))
        return Fail(err, error);
    for (const QString& w : result.warnings)
        err << "sleevix: " << w << "\n";
    err.flush();
    return 0;
}

int RunSheet(const SheetArgs& a, QTextStream& err, const SheetPrinter& print)
{
    const char* reason = nullptr;
    if (!a.paper.stock && !sheet::CheckLayoutOptions(a.paper.Size(), a.layout, &reason))
        return Fail(err, QString::fromLatin1(reason));

    std::vector<CLabelData> docs;
    CInputFiles inputs;
    std::vector<sheet::LayoutItem> items;
    QStringList names;
    std::int64_t total = 0;
    for (const QString& arg : a.labels) {
        QString path, error;
        int copies = 1;
        if (!sheet::ParseLabelArgument(arg, &path, &copies, &error))
            return Fail(err, error);
        CLabelData doc;
        if (!sheet::LoadLabelDocument(path, doc, &error))
            return Fail(err, error);
        if (doc.m_nLabelWidth <= 0 || doc.m_nLabelHeight <= 0)
            return Fail(err, QStringLiteral("%1: the label has no size").arg(path));
        WarnIfPictureLeftOut(doc, path, err);
        inputs.Add(path);
        inputs.Add(doc.m_picture.GetPath());
        total += copies;
        if (total > 10 * sheet::kMaxCopies)
            return Fail(err, QStringLiteral("more than %1 labels in one job").arg(10 * sheet::kMaxCopies));
        items.push_back({doc.m_nLabelWidth / 10.0, doc.m_nLabelHeight / 10.0, copies, sheet::LabelOutsetMm(doc)});
        names << path;
        docs.push_back(std::move(doc));
    }
    const sheet::SheetLayout layout = a.paper.stock ? sheet::LayoutOnStock(items, *a.paper.stock, a.layout)
                                                    : sheet::LayoutSheet(items, a.paper.Size(), a.layout);
    for (int item : layout.refusedItems)
        err << "sleevix: " << names[item] << ": "
            << sheet::StockRefusal(items[std::size_t(item)].widthMm, items[std::size_t(item)].heightMm,
                                   a.paper.stock->positions.front())
            << "\n";
    for (int item : layout.oversizeItems)
        err << "sleevix: " << names[item]
            << ": the label is larger than the printable area; each copy has a page of its own\n";
    if (layout.cropMarksLeftOut > 0)
        err << "sleevix: " << sheet::CropMarksLeftOutNote(layout.cropMarksLeftOut) << "\n";
    err.flush();
    if (layout.pages.empty())
        return Fail(err, layout.refusedItems.empty() ? QStringLiteral("nothing to print: every label has 0 copies")
                                                     : QStringLiteral("nothing to print: no label fits the stock"));

    const sheet::DocForItem docFor = [&](int item) -> const CLabelData& { return docs[std::size_t(item)]; };
    QString error;
    if (a.sheetOut) {
        if (!inputs.CheckOutput(*a.sheetOut, &error))
            return Fail(err, error);
        if (!sheet::WriteSheetPdf(layout, a.paper, docFor, *a.sheetOut, &error))
            return Fail(err, error);
        return 0;
    }
    if (!print)
        return Fail(err,
                    QStringLiteral("--print-sheet needs the full program, which prints; this one writes PDF files"));
    if (!print(layout, a.paper, docFor, a.printer, inputs, &error))
        return Fail(err, error);
    return 0;
}

// Puts the stock that a names, from its start position on, in a.paper.
bool UseStock(const stock::CStockCatalogue& catalogue, SheetArgs& a, QString* error)
{
    const stock::StockEntry* entry = catalogue.Find(*a.stockId);
    if (!entry) {
        QStringList nearest;
        for (const stock::StockEntry* e : stock::NearestStock(catalogue.Entries(), *a.stockId))
            nearest << QStringLiteral("\"%1\"").arg(e->Id());
        *error = nearest.isEmpty()
                     ? QStringLiteral("unknown stock \"%1\"; there is no stock to choose from").arg(*a.stockId)
                     : QStringLiteral("unknown stock \"%1\"; the nearest are %2 (see --list-stock)")
                           .arg(*a.stockId, nearest.join(QLatin1String(", ")));
        return false;
    }
    const std::vector<stock::StockPosition> positions = stock::LabelPositions(*entry);
    if (positions.empty()) {
        *error = QStringLiteral("stock \"%1\" has no label positions").arg(entry->Id());
        return false;
    }
    if (a.startAt > int(positions.size())) {
        *error = QStringLiteral("--start %1: stock \"%2\" has %3 positions a sheet")
                     .arg(a.startAt)
                     .arg(entry->Id())
                     .arg(positions.size());
        return false;
    }
    sheet::StockSheet sheet;
    sheet.page = {entry->pageWidthMm, entry->pageHeightMm};
    for (const stock::StockPosition& p : positions)
        sheet.positions.push_back({p.left, p.top, p.width, p.height});
    sheet.startAt = a.startAt;
    a.paper = sheet::PaperChoice(std::move(sheet));
    return true;
}

} // namespace

bool IsSheetCommand(const QStringList& args)
{
    const QList<ScannedArgument> scan = ScanArguments(args);
    return HasOption(scan, OptionId::Sheet) || HasOption(scan, OptionId::PrintSheet) ||
           HasOption(scan, OptionId::Merge);
}

int RunSheetCommandLine(const QStringList& args, QTextStream& out, QTextStream& err, const SheetPrinter& print,
                        const stock::CStockCatalogue* catalogue)
{
    SheetArgs a;
    QString error;
    if (!ParseSheetArgs(args, a, &error))
        return Fail(err, error);
    if (a.stockId) {
        if (!UseStock(catalogue ? *catalogue : stock::TheStockCatalogue(), a, &error))
            return Fail(err, error);
    }
    if (a.merge)
        return RunMerge(a, out, err);
    return RunSheet(a, err, print);
}
