#include "app/DocCommands.h"

#include "doc/DocJson.h"
#include "doc/SleevixDoc.h"
#include "platform/NativePath.h"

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

int RunInfo(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 1 || IsCommandOption(args[0]))
        return CommandFailure(err, QStringLiteral("--info takes one document: sleevix --info FILE.slx"));
    CSleevixDoc doc;
    QString error;
    // The fields are all we show, so the picture is not decoded.
    if (!doc.ReadFileFields(args[0], &error))
        return CommandFileFailure(err, args[0], error);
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
                return CommandFailure(err, error);
            if (a.first == QLatin1String("labelWidth") || a.first == QLatin1String("labelHeight"))
                sizeGiven = true;
        }
    }
    if (sizeGiven && doc.m_nLabelType != kLabelTypeCustom)
        return CommandFailure(err, QStringLiteral("labelWidth and labelHeight can only be set for labelType 4 "
                                                  "(\"Create Your Own\"); the other types have a fixed size"));

    if (!doc.WriteFile(cmd.save, &error))
        return CommandFailure(err, error);
    return 0;
}

} // namespace

int RunDocCommandLine(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const bool info = args.contains(QLatin1String("--info"));
    const bool set = args.contains(QLatin1String("--set"));
    const bool exportLabel = args.contains(QLatin1String("--export"));
    if (int(info) + int(set) + int(exportLabel) != 1)
        return CommandFailure(err, QStringLiteral("give exactly one of --info, --set and --export (see --help)"));
    if (exportLabel)
        return CommandFailure(err, QStringLiteral("--export is not a document command (see --help)"));

    if (info) {
        QStringList rest = args;
        rest.removeOne(QLatin1String("--info"));
        return RunInfo(rest, out, err);
    }

    // --set KEY=VALUE... [--from FILE] --save OUT
    SetCommand cmd;
    bool inSet = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--set")) {
            inSet = true;
        } else if (a == QLatin1String("--from") || a == QLatin1String("--save")) {
            inSet = false;
            if (i + 1 >= args.size())
                return CommandFailure(err, QStringLiteral("%1 needs a file name").arg(a));
            QString& target = a == QLatin1String("--from") ? cmd.from : cmd.save;
            if (!target.isEmpty())
                return CommandFailure(err, QStringLiteral("%1 given twice").arg(a));
            target = args[++i];
        } else if (inSet && !IsCommandOption(a)) {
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
    QCoreApplication app(argc, argv);
    // File names are bytes: take them from argv (Qt's own options are removed by
    // now), not from arguments(), which would lose bytes that are not UTF-8.
    const QStringList args = NativeArguments(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = RunDocCommandLine(args, out, err);
    out.flush();
    err.flush();
    return code;
}
