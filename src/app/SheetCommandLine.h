#pragma once
// The command lines that put many labels on sheets:
//   --sheet OUT.pdf [sheet options] FILE.slx[:COPIES]...
//   --print-sheet [--print-to PRINTER] [sheet options] FILE.slx[:COPIES]...
//   --merge TABLE.csv --from TEMPLATE.slx (--sheet OUT.pdf | --save-each DIR) [sheet options]
// Sheet options: --paper a4|letter, --landscape, --margin MM, --gap MM, --marks, --rotate;
// or, onto pre-cut stock, --stock "BRAND PART" [--start N] [--rotate].
// Part of the widget-free core (the sleevix-export program runs --sheet and
// --merge); printing is handed in by the full program.
#include "sheet/SheetRender.h"

#include <QStringList>
#include <functional>
#include <optional>

class CInputFiles;
class QTextStream;
namespace stock {
class CStockCatalogue;
}

// One sheet command line, read but not run.
struct SheetArgs {
    std::optional<QString> sheetOut;
    bool printSheet = false;
    std::optional<QString> printer;
    std::optional<QString> merge;
    std::optional<QString> from;
    std::optional<QString> saveEach;
    sheet::PaperChoice paper;
    sheet::LayoutOptions layout;
    std::optional<QString> stockId; // --stock: the paper options then do not apply
    int startAt = 1;                // --start
    QStringList labels;             // FILE.slx[:COPIES], as given
};

// Fills a from args (without the program name). False with *error naming what
// is wrong; nothing is read or written.
bool ParseSheetArgs(const QStringList& args, SheetArgs& a, QString* error);

// Prints a laid-out sheet for --print-sheet on the printer named (or the
// default one). inputs are the files the job reads, which a printer that
// prints to a file must not write over. False with *error for the user.
using SheetPrinter =
    std::function<bool(const sheet::SheetLayout& layout, sheet::PaperChoice paper, const sheet::DocForItem& docFor,
                       const std::optional<QString>& printerName, const CInputFiles& inputs, QString* error)>;

// True when args (without the program name) ask for one of the forms above.
bool IsSheetCommand(const QStringList& args);

// Runs it: 0 on success, 1 with a message on err on any error (no output file
// then). Without print, --print-sheet is refused. --stock names an entry of
// catalogue (stock::TheStockCatalogue() when null).
int RunSheetCommandLine(const QStringList& args, QTextStream& out, QTextStream& err, const SheetPrinter& print = {},
                        const stock::CStockCatalogue* catalogue = nullptr);
