#pragma once
// Which program of the installation runs a command line. Plain C++ without Qt:
// the sleevix launcher (main.cpp) decides this before any Qt library is loaded.

// Whether argv asks for a command that needs no window (--export, --info, --set,
// --help, and the sheet commands).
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
// kDocProgram for --info and --set, which only read and write documents and so
// start as fast as a bare QtCore program; kExportProgram for --export, which
// needs QtGui but no widgets and no printing; kGuiProgram for everything else:
// the window, printing, sheets and --help.
const char* ProgramFor(int argc, char** argv);
