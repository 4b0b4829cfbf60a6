#pragma once
// What the desktop program is asked to do on start-up.
#include <QString>
#include <QStringList>

struct ShellCommand {
    enum Kind { FileNew, FileOpen, FilePrint, FilePrintTo, Invalid };
    Kind kind = FileNew;
    QString file;
    QString printer;
    QString error; // for Invalid
};

// Parses the arguments after the program name:
//   (none)                      FileNew
//   FILE                        FileOpen
//   --print FILE | /p FILE      FilePrint on the default printer
//   --print-to PRINTER FILE | /pt FILE PRINTER
//                               FilePrintTo
// Anything else is Invalid with a message naming the problem.
ShellCommand ParseShellCommand(const QStringList& args);
