#pragma once
// The command lines that put many labels on sheets:
//   --sheet OUT.pdf [sheet options] FILE.slx[:COPIES]...
//   --print-sheet [--print-to PRINTER] [sheet options] FILE.slx[:COPIES]...
//   --merge TABLE.csv --from TEMPLATE.slx (--sheet OUT.pdf | --save-each DIR) [sheet options]
// Sheet options: --paper a4|letter, --landscape, --margin MM, --gap MM, --marks, --rotate.
#include "sheet/SheetRender.h"

#include <QStringList>
#include <optional>

class QTextStream;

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
    QStringList labels; // FILE.slx[:COPIES], as given
};

// Fills a from args (without the program name). False with *error naming what
// is wrong; nothing is read or written.
bool ParseSheetArgs(const QStringList& args, SheetArgs& a, QString* error);

// True when args (without the program name) ask for one of the forms above.
bool IsSheetCommand(const QStringList& args);

// Runs it: 0 on success, 1 with a message on err on any error (no output file then).
int RunSheetCommandLine(const QStringList& args, QTextStream& out, QTextStream& err);
