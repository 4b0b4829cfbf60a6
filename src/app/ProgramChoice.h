#pragma once
// Which program of the installation runs a command line. Plain C++ without Qt:
// the sleevix launcher (main.cpp) decides this before any Qt library is loaded,
// from the option table (CommandOptions.h).
#include "app/CommandOptions.h"

// Whether argv asks for a command that needs no window (--export, --info, --set,
// --help, --version, and the sheet commands).
bool IsHeadlessCommand(int argc, char** argv);
// Whether the command draws (--export, --sheet, --print-sheet, --merge): it then runs on a QGuiApplication, on the
// offscreen platform when no display is available; the others on a QCoreApplication.
// No headless command creates a QApplication or a widget.
bool HeadlessCommandPaints(int argc, char** argv);

// The programs the launcher chooses from, installed side by side.
inline constexpr const char* kDocProgram = "sleevix-doc.so";    // links QtCore only
inline constexpr const char* kExportProgram = "sleevix-export"; // the widget-free core
inline constexpr const char* kGuiProgram = "sleevix-gui";       // everything
// The document commands are a module that the launcher loads into its own
// process and runs through this entry point (int (int argc, char** argv)): a
// second exec and a second start of the dynamic loader would cost more than
// the commands themselves. The others are programs the launcher becomes.
inline constexpr const char* kDocEntry = "SleevixDocMain";
// The file of each program the option table names.
const char* ProgramFile(Program program);
// The file of the program that runs argv: kDocProgram for --info, --set,
// --help and --version, which start as fast as a bare QtCore program;
// kExportProgram for --export, --sheet and --merge, which need QtGui but no
// widgets and no printing; kGuiProgram for everything else: the window and
// printing (--print, --print-to, --print-sheet).
const char* ProgramFor(int argc, char** argv);

// What every program does first, before it creates an application object:
// an unknown option is reported on stderr ("sleevix: unknown option ...") and
// gives 2, the exit code of a command line that cannot be run; otherwise -1.
int RejectUnknownOptions(int argc, char** argv);
