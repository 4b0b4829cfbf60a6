#pragma once
// --info and --set: the commands that only read and write documents. This part
// links QtCore alone; the sleevix-doc program runs it (see main_doc.cpp), and
// the full program's command line (CommandLine.h) hands these commands to it too.
#include <QStringList>

class QTextStream;
namespace stock {
class CStockCatalogue;
}

// Writes "sleevix: message" to err; returns 1, the exit code of a failed command.
int CommandFailure(QTextStream& err, const QString& message);
// As CommandFailure, with the file's name in front of the message.
int CommandFileFailure(QTextStream& err, const QString& path, const QString& message);
// Options start with "--".
bool IsCommandOption(const QString& arg);

// Runs --info or --set from args (without the program name). Exactly one of
// --info, --set and --export must be given, and --export is not run here.
// Returns 0 on success, 1 with a message on err on any error (nothing written then).
int RunDocCommandLine(const QStringList& args, QTextStream& out, QTextStream& err);

// --list-stock [TEXT]: the entries of catalogue (stock::TheStockCatalogue()
// when null) that hold every word of TEXT, one a line. 0, or 1 with a message
// on err when nothing matches.
int RunListStock(const QStringList& args, QTextStream& out, QTextStream& err,
                 const stock::CStockCatalogue* catalogue = nullptr);

// The whole sleevix-doc program: a QCoreApplication, the arguments from argv,
// RunDocCommandLine. Returns the process exit code.
int RunDocProgram(int argc, char** argv);
