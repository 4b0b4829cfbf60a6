#include "app/DocCommands.h"

#include "app/CommandHelp.h"
#include "doc/DocJson.h"
#include "doc/SleevixDoc.h"
#include "platform/NativePath.h"
#include "platform/SafeSave.h"
#include "stock/StockCatalogue.h"
#include "stock/StockList.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int CommandFailure(QTextStream& err, const QString& message)
{
    err << "sleevix: " << message << "\n";
    err.flush();
    return 1;
}

int CommandFileFailure(QTextStream& err, const QString& path, const QString& message)
{
    return CommandFailure(err, QStringLiteral("%1: %2").arg(DisplayPath(path), message));
}

bool IsCommandOption(const QString& arg)
{
    return arg.startsWith(QLatin1String("--"));
}

namespace {

int RunInfo(const QString& path, QTextStream& out, QTextStream& err)
{
    CSleevixDoc doc;
    QString error;
    // The fields are all we show, so the picture is not decoded.
    if (!doc.ReadFileFields(path, &error))
        return CommandFileFailure(err, path, error);
    out << DocToJson(doc.Data());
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
        return CommandFailure(err, QStringLiteral("--set needs --save OUT.slx"));

    CSleevixDoc doc;
    QString error;
    if (!cmd.from.isEmpty()) {
        // The fields as stored: a relative picture path stays relative, so the
        // saved file keeps working wherever it is moved together with its picture.
        QByteArray bytes;
        if (!CSleevixDoc::ReadFileBytes(cmd.from, bytes, &error) || !doc.LoadFields(bytes, &error))
            return CommandFileFailure(err, cmd.from, error);
    } else {
        doc.OnNewDocument();
    }
    // Start from the label as the program shows it after opening: a "Create
    // Your Own" label keeps its size unless a new one is given, and inner lines
    // that opening clears are not saved as the user's choice.
    doc.Edit([](CLabelData& d) { ApplyLabelType(d, LabelTypeApply::Opened); });

    // The label type first: it resets the size, which labelWidth/labelHeight may then set.
    auto isType = [](const QPair<QString, QString>& a) { return a.first == QLatin1String("labelType"); };
    bool sizeGiven = false;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& a : cmd.assignments) {
            if (isType(a) != (pass == 0))
                continue;
            bool set = false;
            doc.Edit([&](CLabelData& d) { set = SetDocField(d, a.first, a.second, &error); });
            if (!set)
                return CommandFailure(err, error);
            if (a.first == QLatin1String("labelWidth") || a.first == QLatin1String("labelHeight"))
                sizeGiven = true;
        }
    }
    if (sizeGiven && doc.Data().m_nLabelType != kLabelTypeCustom)
        return CommandFailure(err, QStringLiteral("labelWidth and labelHeight can only be set for labelType 4 "
                                                  "(\"Create Your Own\"); the other types have a fixed size"));

    CInputFiles inputs;
    inputs.Add(cmd.from);
    if (!inputs.CheckOutput(cmd.save, &error))
        return CommandFailure(err, error);
    if (!doc.WriteFile(cmd.save, &error))
        return CommandFailure(err, error);
    return 0;
}

} // namespace

int RunListStock(const QStringList& args, QTextStream& out, QTextStream& err, const stock::CStockCatalogue* catalogue)
{
    const QList<ScannedArgument> scan = ScanArguments(args);
    QStringList words;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const std::optional<OptionId> id = OptionAt(scan, i);
        if (scan[i].kind == ArgumentKind::Plain)
            words << TextFromArgument(args[i]);
        else if (id != OptionId::ListStock && id != OptionId::EndOfOptions)
            return CommandFailure(err, QStringLiteral("--list-stock takes only the words to look for: sleevix "
                                                      "--list-stock [TEXT]"));
    }
    const stock::CStockCatalogue& c = catalogue ? *catalogue : stock::TheStockCatalogue();
    const QString text = words.join(QLatin1Char(' '));
    const QString lines = stock::ListStock(c.Entries(), text);
    if (lines.isEmpty())
        return CommandFailure(err, text.isEmpty() ? QStringLiteral("no label stock found")
                                                  : QStringLiteral("no label stock matches \"%1\"").arg(text));
    out << lines;
    out.flush();
    return 0;
}

int RunDocCommandLine(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QList<ScannedArgument> scan = ScanArguments(args);
    const bool info = HasOption(scan, OptionId::Info);
    const bool set = HasOption(scan, OptionId::Set);
    const bool exportLabel = HasOption(scan, OptionId::Export);
    if (HasOption(scan, OptionId::ListStock) && !info && !set && !exportLabel)
        return RunListStock(args, out, err);
    if (int(info) + int(set) + int(exportLabel) != 1)
        return CommandFailure(err, QStringLiteral("give exactly one of --info, --set and --export (see --help)"));
    if (exportLabel)
        return CommandFailure(err, QStringLiteral("--export is not a document command (see --help)"));

    if (info) {
        // --info FILE, in either order; "--" may come before the file.
        QStringList files;
        bool other = false;
        for (qsizetype i = 0; i < args.size(); ++i) {
            const std::optional<OptionId> id = OptionAt(scan, i);
            if (scan[i].kind == ArgumentKind::Plain)
                files << args[i];
            else if (id != OptionId::Info && id != OptionId::EndOfOptions)
                other = true;
        }
        if (files.size() != 1 || other)
            return CommandFailure(err, QStringLiteral("--info takes one document: sleevix --info FILE.slx"));
        return RunInfo(files.first(), out, err);
    }

    // --set KEY=VALUE... [--from FILE] --save OUT
    SetCommand cmd;
    bool inSet = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const std::optional<OptionId> id = OptionAt(scan, i);
        if (id == OptionId::Set) {
            inSet = true;
        } else if (id == OptionId::From || id == OptionId::Save) {
            inSet = false;
            if (i + 1 >= args.size())
                return CommandFailure(err, QStringLiteral("%1 needs a file name").arg(a));
            QString& target = id == OptionId::From ? cmd.from : cmd.save;
            if (!target.isEmpty())
                return CommandFailure(err, QStringLiteral("%1 given twice").arg(a));
            target = args[++i];
        } else if (id == OptionId::EndOfOptions) {
            continue;
        } else if (inSet && scan[i].kind == ArgumentKind::Plain) {
            // Keys and values are text; only file names keep undecodable bytes.
            const QString text = TextFromArgument(a);
            const qsizetype eq = text.indexOf(QLatin1Char('='));
            if (eq <= 0)
                return CommandFailure(err, QStringLiteral("expected KEY=VALUE after --set, got \"%1\"").arg(text));
            cmd.assignments.append({text.left(eq), text.mid(eq + 1)});
        } else {
            return CommandFailure(err, QStringLiteral("unexpected argument \"%1\" (see --help)").arg(DisplayPath(a)));
        }
    }
    return RunSet(cmd, err);
}

int RunDocProgram(int argc, char** argv)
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
    QCoreApplication app(argc, argv);
    const int code = RunDocCommandLine(args, out, err);
    out.flush();
    err.flush();
    return code;
}
