#pragma once
// The option table (CommandOptions.h) as the Qt programs read it: their
// arguments scanned by it, --help, --version and the manual page sleevix(1)
// made from it. QtCore only, so that the document program answers --help.
#include "app/CommandOptions.h"

#include <QList>
#include <QStringList>

#include <optional>

class QTextStream;

// args (without the program name) as the table reads them, one entry each.
QList<ScannedArgument> ScanArguments(const QStringList& args);
// The option id of args[i] when the scan made it an option.
std::optional<OptionId> OptionAt(const QList<ScannedArgument>& scan, qsizetype i);

// The text --help prints.
QString CommandLineUsage();
// "sleevix VERSION", the line --version prints.
QString VersionText();
// The manual page sleevix(1), in roff.
QString CommandLineManual();

// Whether the scan holds an option of id.
bool HasOption(const QList<ScannedArgument>& scan, OptionId id);

// --help and --version: print on out and give 0. Nothing for any other command line.
std::optional<int> RunHelpOrVersion(const QStringList& args, QTextStream& out);
// What every program answers alike, before it starts anything else: an unknown
// option is reported on err and gives 2, and RunHelpOrVersion.
std::optional<int> RunBuiltinOptions(const QStringList& args, QTextStream& out, QTextStream& err);
