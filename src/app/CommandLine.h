#pragma once
// The commands that need no window: --export, --info, --set, the sheet
// commands, --help and --version.
#include "app/CommandHelp.h"
#include "app/ProgramChoice.h"

#include <QStringList>

class QTextStream;

// Runs one of them; returns the process exit code.
int RunHeadlessCommand(int argc, char** argv);

// The work of RunHeadlessCommand on an argument list without the program name,
// writing results to out and messages to err. Returns 0 on success, 1 on any
// error (nothing is written to disk then). --export needs a QGuiApplication.
int RunCommandLine(const QStringList& args, QTextStream& out, QTextStream& err);
