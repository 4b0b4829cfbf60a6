#pragma once
// The command lines that put many labels on sheets:
//   --sheet OUT.pdf [sheet options] FILE.slx[:COPIES]...
//   --print-sheet [--print-to PRINTER] [sheet options] FILE.slx[:COPIES]...
//   --merge TABLE.csv --from TEMPLATE.slx (--sheet OUT.pdf | --save-each DIR) [sheet options]
// Sheet options: --paper a4|letter, --landscape, --margin MM, --gap MM, --marks, --rotate.
#include <QStringList>

class QTextStream;

// True when args (without the program name) ask for one of the forms above.
bool IsSheetCommand(const QStringList& args);

// Runs it: 0 on success, 1 with a message on err on any error (no output file then).
int RunSheetCommandLine(const QStringList& args, QTextStream& out, QTextStream& err);
