#include "app/ShellCommand.h"

#include "app/CommandHelp.h"

namespace {

ShellCommand Invalid(const QString& message)
{
    ShellCommand c;
    c.kind = ShellCommand::Invalid;
    c.error = message;
    return c;
}

} // namespace

ShellCommand ParseShellCommand(const QStringList& args)
{
    ShellCommand c;
    if (args.isEmpty())
        return c;
    const QList<ScannedArgument> scan = ScanArguments(args);
    const QString first = args.first();
    const std::optional<OptionId> option = OptionAt(scan, 0);
    if (option == OptionId::Print) {
        if (args.size() != 2 || args.at(1).isEmpty())
            return Invalid(QStringLiteral("%1 needs exactly one file").arg(first));
        c.kind = ShellCommand::FilePrint;
        c.file = args.at(1);
        return c;
    }
    if (option == OptionId::PrintTo || option == OptionId::PrintToShort) {
        const bool shortForm = option == OptionId::PrintToShort;
        if (args.size() != 3 || args.at(1).isEmpty() || args.at(2).isEmpty())
            return Invalid(shortForm ? QStringLiteral("/pt needs a file and a printer")
                                     : QStringLiteral("--print-to needs a printer and a file"));
        c.kind = ShellCommand::FilePrintTo;
        c.printer = shortForm ? args.at(2) : args.at(1);
        c.file = shortForm ? args.at(1) : args.at(2);
        return c;
    }
    if (option == OptionId::EndOfOptions) {
        if (args.size() != 2)
            return Invalid(QStringLiteral("only one file can be opened"));
        c.kind = ShellCommand::FileOpen;
        c.file = args.at(1);
        return c;
    }
    // An option of another command, given without it.
    if (option)
        return Invalid(QStringLiteral("%1 goes with a command it changes (see --help)").arg(first));
    if (scan.first().kind == ArgumentKind::Unknown)
        return Invalid(QStringLiteral("unknown option %1").arg(first));
    if (args.size() != 1)
        return Invalid(QStringLiteral("only one file can be opened"));
    c.kind = ShellCommand::FileOpen;
    c.file = first;
    return c;
}
