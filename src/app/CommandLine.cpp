#include "app/CommandLine.h"

#include "app/DocCommands.h"
#include "app/SheetCommandLine.h"

#include "doc/DocJson.h"
#include "doc/SleevixDoc.h"
#include "platform/NativePath.h"
#include "platform/ParseText.h"
#include "render/LabelExport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

int RunExport(const QString& outPath, const QString& docPath, int dpi, QTextStream& err)
{
    CSleevixDoc doc;
    QString error;
    if (!doc.ReadFile(docPath, &error))
        return CommandFileFailure(err, docPath, error);
    // As the program does right after opening: the size of its type, and no inner
    // lines on any label but the floppy.
    doc.ApplyLabelType(true);
    // The label exports without a picture that cannot be loaded, but whoever runs
    // a batch must hear of it.
    const CPicture& pic = doc.m_picture;
    if (doc.m_nImageMode != 3 && !pic.GetPath().isEmpty() && !pic.IsLoaded()) {
        err << "sleevix: warning: " << docPath << ": picture " << pic.GetPath()
            << " left out: Image format not supported or image was deleted";
        if (!pic.GetLoadError().isEmpty())
            err << " (" << pic.GetLoadError() << ")";
        err << "\n";
        err.flush();
    }
    if (!ExportLabel(doc, outPath, dpi, &error))
        return CommandFailure(err, error.isEmpty() ? QStringLiteral("%1: export failed").arg(outPath) : error);
    return 0;
}

} // namespace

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

    // Everything but a lone --export is --info or --set, or a mistake that
    // the document commands report.
    if (!args.contains(QLatin1String("--export")) || args.contains(QLatin1String("--info")) ||
        args.contains(QLatin1String("--set")))
        return RunDocCommandLine(args, out, err);

    // --export OUT FILE [--dpi N]
    QString outPath, docPath;
    std::optional<int> dpi;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--export")) {
            if (i + 2 >= args.size() || IsCommandOption(args[i + 1]) || IsCommandOption(args[i + 2]))
                return CommandFailure(err, QStringLiteral("usage: sleevix --export OUT FILE.slx [--dpi N]"));
            outPath = args[++i];
            docPath = args[++i];
        } else if (a == QLatin1String("--dpi")) {
            int n = 0;
            if (i + 1 >= args.size() || !ParseDecimalInt(args[i + 1], 1, INT_MAX, n) || dpi)
                return CommandFailure(err, QStringLiteral("--dpi needs a positive whole number"));
            dpi = n;
            ++i;
        } else {
            return CommandFailure(err, QStringLiteral("unexpected argument \"%1\" (see --help)").arg(DisplayPath(a)));
        }
    }
    return RunExport(outPath, docPath, dpi.value_or(300), err);
}

namespace {
QtMessageHandler g_previousHandler = nullptr;

// The offscreen platform complains about a missing runtime folder, which means
// nothing to a command that opens no window; keep stderr for real messages.
void HeadlessMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}
} // namespace

int RunHeadlessCommand(int argc, char** argv)
{
    g_previousHandler = qInstallMessageHandler(HeadlessMessageHandler);
    // Only painting needs the GUI library's application object (fonts, image
    // writers); nothing here ever needs widgets. Without a display it paints
    // on the offscreen platform.
    std::unique_ptr<QCoreApplication> app;
    if (HeadlessCommandPaints(argc, argv)) {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
