#include "app/CommandLine.h"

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

bool IsOption(const QString& arg)
{
    return arg.startsWith(QLatin1String("--"));
}

int Fail(QTextStream& err, const QString& message)
{
    err << "sleevix: " << message << "\n";
    err.flush();
    return 1;
}

int FailFile(QTextStream& err, const QString& path, const QString& message)
{
    return Fail(err, QStringLiteral("%1: %2").arg(DisplayPath(path), message));
}

int RunInfo(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 1 || IsOption(args[0]))
        return Fail(err, QStringLiteral("--info takes one document: sleevix --info FILE.slx"));
    CSleevixDoc doc;
    QString error;
    // The fields are all we show, so the picture is not decoded.
    if (!doc.ReadFileFields(args[0], &error))
        return FailFile(err, args[0], error);
    out << DocToJson(doc);
    out.flush();
    return 0;
}

struct SetCommand {
    QList<QPair<QString, QString>> assignments;
    QString from;
    QString save;
};

int RunSet(const SetCommand& cmd, QTextStream& err)
{
    if (cmd.save.isEmpty())
        return Fail(err, QStringLiteral("--set needs --save OUT.slx"));

    CSleevixDoc doc;
    QString error;
    if (!cmd.from.isEmpty()) {
        // The fields as stored: a relative picture path stays relative, so the
        // saved file keeps working wherever it is moved together with its picture.
        QByteArray bytes;
        if (!CSleevixDoc::ReadFileBytes(cmd.from, bytes, &error) || !doc.LoadFields(bytes, &error))
            return FailFile(err, cmd.from, error);
    } else {
        doc.OnNewDocument();
    }
    // Start from the size the program would show, so that a "Create Your Own"
    // label keeps it unless a new one is given.
    std::int32_t w = 0, h = 0;
    if (doc.GetAppliedLabelSize(w, h)) {
        doc.m_nLabelWidth = w;
        doc.m_nLabelHeight = h;
    }

    // The label type first: it resets the size, which labelWidth/labelHeight may then set.
    auto isType = [](const QPair<QString, QString>& a) { return a.first == QLatin1String("labelType"); };
    bool sizeGiven = false;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& a : cmd.assignments) {
            if (isType(a) != (pass == 0))
                continue;
            if (!SetDocField(doc, a.first, a.second, &error))
                return Fail(err, error);
            if (a.first == QLatin1String("labelWidth") || a.first == QLatin1String("labelHeight"))
                sizeGiven = true;
        }
    }
    if (sizeGiven && doc.m_nLabelType != kLabelTypeCustom)
        return Fail(err, QStringLiteral("labelWidth and labelHeight can only be set for labelType 4 "
                                        "(\"Create Your Own\"); the other types have a fixed size"));

    if (!doc.WriteFile(cmd.save, &error))
        return Fail(err, error);
    return 0;
}

int RunExport(const QString& outPath, const QString& docPath, int dpi, QTextStream& err)
{
    CSleevixDoc doc;
    QString error;
    if (!doc.ReadFile(docPath, &error))
        return FailFile(err, docPath, error);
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
        return Fail(err, error.isEmpty() ? QStringLiteral("%1: export failed").arg(outPath) : error);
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

bool IsHeadlessCommand(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--export") || !std::strcmp(argv[i], "--info") || !std::strcmp(argv[i], "--set") ||
            !std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--sheet") ||
            !std::strcmp(argv[i], "--print-sheet") || !std::strcmp(argv[i], "--merge"))
            return true;
    }
    return false;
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

    const bool info = args.contains(QLatin1String("--info"));
    const bool set = args.contains(QLatin1String("--set"));
    const bool exportLabel = args.contains(QLatin1String("--export"));
    if (int(info) + int(set) + int(exportLabel) != 1)
        return Fail(err, QStringLiteral("give exactly one of --info, --set and --export (see --help)"));

    if (info) {
        QStringList rest = args;
        rest.removeOne(QLatin1String("--info"));
        return RunInfo(rest, out, err);
    }

    if (set) {
        SetCommand cmd;
        bool inSet = false;
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            if (a == QLatin1String("--set")) {
                inSet = true;
            } else if (a == QLatin1String("--from") || a == QLatin1String("--save")) {
                inSet = false;
                if (i + 1 >= args.size())
                    return Fail(err, QStringLiteral("%1 needs a file name").arg(a));
                QString& target = a == QLatin1String("--from") ? cmd.from : cmd.save;
                if (!target.isEmpty())
                    return Fail(err, QStringLiteral("%1 given twice").arg(a));
                target = args[++i];
            } else if (inSet && !IsOption(a)) {
                // Keys and values are text; only file names keep undecodable bytes.
                const QString text = TextFromArgument(a);
                const qsizetype eq = text.indexOf(QLatin1Char('='));
                if (eq <= 0)
                    return Fail(err, QStringLiteral("expected KEY=VALUE after --set, got \"%1\"").arg(text));
                cmd.assignments.append({text.left(eq), text.mid(eq + 1)});
            } else {
                return Fail(err, QStringLiteral("unexpected argument \"%1\" (see --help)").arg(DisplayPath(a)));
            }
        }
        return RunSet(cmd, err);
    }

    // --export OUT FILE [--dpi N]
    QString outPath, docPath;
    std::optional<int> dpi;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--export")) {
            if (i + 2 >= args.size() || IsOption(args[i + 1]) || IsOption(args[i + 2]))
                return Fail(err, QStringLiteral("usage: sleevix --export OUT FILE.slx [--dpi N]"));
            outPath = args[++i];
            docPath = args[++i];
        } else if (a == QLatin1String("--dpi")) {
            int n = 0;
            if (i + 1 >= args.size() || !ParseDecimalInt(args[i + 1], 1, INT_MAX, n) || dpi)
                return Fail(err, QStringLiteral("--dpi needs a positive whole number"));
            dpi = n;
            ++i;
        } else {
            return Fail(err, QStringLiteral("unexpected argument \"%1\" (see --help)").arg(DisplayPath(a)));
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

bool HeadlessCommandPaints(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        // Sheets and merges draw labels too (fonts need the GUI application).
        if (!std::strcmp(argv[i], "--export") || !std::strcmp(argv[i], "--sheet") ||
            !std::strcmp(argv[i], "--print-sheet") || !std::strcmp(argv[i], "--merge"))
            return true;
    }
    return false;
}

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
