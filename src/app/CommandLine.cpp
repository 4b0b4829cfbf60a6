#include "app/CommandLine.h"

#include "app/ExportCommand.h"
#include "app/SheetCommandLine.h"

#include "doc/DocJson.h"
#include "platform/NativePath.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

QString CommandLineUsage()
{
    return QStringLiteral(
               "Usage:\n"
               "  sleevix [FILE.slx]                  open the program, with FILE if given\n"
               "  sleevix --print FILE.slx            print FILE on the default printer, then exit\n"
               "  sleevix --print-to PRINTER FILE.slx print FILE on PRINTER, then exit\n"
               "  sleevix --export OUT FILE.slx [--dpi N]\n"
               "                                      render FILE at true size to OUT (.png at N dpi,\n"
               "                                      default 300; .pdf or .svg as vectors)\n"
               "  sleevix --info FILE.slx             print the document's fields as JSON\n"
               "  sleevix --set KEY=VALUE... [--from FILE.slx] --save OUT.slx\n"
               "                                      start from FILE (or a new label), set fields, save OUT\n"
               "%2"
               "  sleevix --help                      show this text\n"
               "\n"
               "Keys for --set (the names --info prints):\n"
               "  %1\n"
               "Colours are #RRGGBB; solidFill and roundFrame take true/false or 1/0; in text,\n"
               "\\n is a line break and \\\\ a backslash. labelWidth and labelHeight (tenths of a\n"
               "millimetre) can be set for labelType 4, \"Create Your Own\".\n")
        .arg(DocFieldKeys().join(QLatin1String(", ")), SheetCommandUsage());
}

int RunCommandLine(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        out << CommandLineUsage();
        out.flush();
        return 0;
    }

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
