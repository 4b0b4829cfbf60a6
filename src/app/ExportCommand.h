#pragma once
// --export, and the one dispatch of the label commands (--info, --set,
// --export). This part links the widget-free core only (QtGui, QtSvg), no
// widgets and no printing: the sleevix-export program runs it (main_export.cpp),
// and the full program's command line (CommandLine.h) does too.
#include <QStringList>

struct CLabelData;
class QString;
class QTextStream;

// --export OUT FILE.slx [--dpi N] from args (without the program name); 0 on
// success, 1 with a message on err (no output file then). Needs a QGuiApplication.
int RunExportCommandLine(const QStringList& args, QTextStream& err);

// A label drawn by a command without the picture it shows, because the picture
// could not be read, is reported on err, naming docPath, the picture and why:
// whoever runs a batch must hear of it. Nothing for a label without a picture.
void WarnIfPictureLeftOut(const CLabelData& doc, const QString& docPath, QTextStream& err);

// --info, --set or --export, whichever args asks for (exactly one must be given).
int RunLabelCommandLine(const QStringList& args, QTextStream& out, QTextStream& err);

// Before a command that draws creates its QGuiApplication: without a display it
// draws on the offscreen platform, whose complaint about a missing runtime
// folder is kept off stderr (it means nothing to a command that opens no window).
void PrepareHeadlessPainting();

// The whole sleevix-export program: a QGuiApplication, the arguments from
// argv, RunLabelCommandLine or the sheet commands (RunSheetCommandLine,
// without printing). Returns the process exit code.
int RunExportProgram(int argc, char** argv);
