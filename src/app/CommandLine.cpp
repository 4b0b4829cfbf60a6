#include "app/CommandLine.h"

#include "app/ExportCommand.h"
#include "app/SheetCommandLine.h"

#include "platform/NativePath.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

int RunCommandLine(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (const std::optional<int> code = RunHelpOrVersion(args, out))
        return *code;

    if (IsSheetCommand(args))
        return RunSheetCommandLine(args, out, err);

    return RunLabelCommandLine(args, out, err);
}

int RunHeadlessCommand(int argc, char** argv)
{
    // Only painting needs the GUI library's application object (fonts, image
    // writers); nothing here ever needs widgets. Without a display it paints
    // on the offscreen platform.
    std::unique_ptr<QCoreApplication> app;
    if (HeadlessCommandPaints(argc, argv)) {
        PrepareHeadlessPainting();
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // File names are bytes: take them from argv (Qt's own options are removed by
    // now), not from arguments(), which would lose bytes that are not UTF-8.
    const QStringList args = NativeArguments(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = RunCommandLine(args, out, err);
    out.flush();
    err.flush();
    return code;
}
