#include "app/ExportCommand.h"

#include "app/CommandHelp.h"
#include "app/DocCommands.h"
#include "app/SheetCommandLine.h"
#include "doc/SleevixDoc.h"
#include "platform/NativePath.h"
#include "platform/ParseText.h"
#include "platform/SafeSave.h"
#include "render/LabelExport.h"

#include <QGuiApplication>
#include <QTextStream>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>

void WarnIfPictureLeftOut(const CLabelData& doc, const QString& docPath, QTextStream& err)
{
    const CPicture& pic = doc.m_picture;
    if (doc.m_nImageMode == 3 || pic.GetPath().isEmpty() || pic.IsLoaded())
        return;
    err << "sleevix: warning: " << docPath << ": picture " << pic.GetPath()
        << " left out: Image format not supported or image was deleted";
    if (!pic.GetLoadError().isEmpty())
        err << " (" << pic.GetLoadError() << ")";
    err << "\n";
    err.flush();
}

namespace {

int RunExport(const QString& outPath, const QString& docPath, int dpi, QTextStream& err)
{
    CSleevixDoc doc;
    QString error;
    if (!doc.ReadFile(docPath, &error))
        return CommandFileFailure(err, docPath, error);
    // The label exports without a picture that cannot be loaded.
    WarnIfPictureLeftOut(doc.Data(), docPath, err);
    CInputFiles inputs;
    inputs.Add(docPath);
    inputs.Add(doc.Data().m_picture.GetPath());
    if (!inputs.CheckOutput(outPath, &error))
        return CommandFailure(err, error);
    if (!ExportLabel(doc.Data(), outPath, dpi, &error, doc.GetTitle()))
        return CommandFailure(err, error.isEmpty() ? QStringLiteral("%1: export failed").arg(outPath) : error);
    return 0;
}

} // namespace

int RunExportCommandLine(const QStringList& args, QTextStream& err)
{
    // --export OUT FILE [--dpi N]
    const QList<ScannedArgument> scan = ScanArguments(args);
    QString outPath, docPath;
    std::optional<int> dpi;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const std::optional<OptionId> id = OptionAt(scan, i);
        if (id == OptionId::Export) {
            if (i + 2 >= args.size() || IsCommandOption(args[i + 1]) || IsCommandOption(args[i + 2]))
                return CommandFailure(
                    err,
                    QStringLiteral("usage: sleevix %1").arg(QLatin1String(CommandOptionRow(OptionId::Export).usage)));
            outPath = args[++i];
            docPath = args[++i];
        } else if (id == OptionId::Dpi) {
            int n = 0;
            if (i + 1 >= args.size() || !ParseDecimalInt(args[i + 1], 1, INT_MAX, n) || dpi)
                return CommandFailure(err, QStringLiteral("--dpi needs a positive whole number"));
            dpi = n;
            ++i;
        } else if (id != OptionId::EndOfOptions) {
            return CommandFailure(err, QStringLiteral("unexpected argument \"%1\" (see --help)").arg(DisplayPath(a)));
        }
    }
    return RunExport(outPath, docPath, dpi.value_or(300), err);
}

int RunLabelCommandLine(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // Everything but a lone --export is --info or --set, or a mistake that
    // the document commands report.
    const QList<ScannedArgument> scan = ScanArguments(args);
    if (!HasOption(scan, OptionId::Export) || HasOption(scan, OptionId::Info) || HasOption(scan, OptionId::Set))
        return RunDocCommandLine(args, out, err);
    return RunExportCommandLine(args, err);
}

namespace {
QtMessageHandler g_previousHandler = nullptr;

void HeadlessMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}
} // namespace

void PrepareHeadlessPainting()
{
    g_previousHandler = qInstallMessageHandler(HeadlessMessageHandler);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

int RunExportProgram(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    // File names are bytes: take them from argv, not from arguments(), which
    // would lose bytes that are not UTF-8. Qt's own options are unknown ones
    // here, refused before the application exists.
    const QStringList args = NativeArguments(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (const std::optional<int> code = RunBuiltinOptions(args, out, err))
        return *code;
    PrepareHeadlessPainting();
    QGuiApplication app(argc, argv);
    // Sheets and merges are drawn here too; only printing them needs the full program.
    const int code = IsSheetCommand(args) ? RunSheetCommandLine(args, out, err) : RunLabelCommandLine(args, out, err);
    out.flush();
    err.flush();
    return code;
}
