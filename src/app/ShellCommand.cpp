#include "app/ShellCommand.h"

namespace {

ShellCommand Invalid(const QString& message)
{
    ShellCommand c;
    c.kind = ShellCommand::Invalid;
    c.error = message;
    return c;
}

bool IsOption(const QString& a)
{
    return a.startsWith(QLatin1Char('-'));
}

} // namespace

ShellCommand ParseShellCommand(const QStringList& args)
{
    ShellCommand c;
    if (args.isEmpty())
        return c;
    const QString first = args.first();
    // The short switches are the only arguments starting with '/' that are not paths.
    const bool shortPrint = first.compare(QLatin1String("/p"), Qt::CaseInsensitive) == 0;
    const bool shortPrintTo = first.compare(QLatin1String("/pt"), Qt::CaseInsensitive) == 0;
    if (first == QLatin1String("--print") || shortPrint) {
        if (args.size() != 2 || args.at(1).isEmpty())
            return Invalid(QStringLiteral("%1 needs exactly one file").arg(first));
        c.kind = ShellCommand::FilePrint;
        c.file = args.at(1);
        return c;
    }
    if (first == QLatin1String("--print-to") || shortPrintTo) {
        if (args.size() != 3 || args.at(1).isEmpty() || args.at(2).isEmpty())
            return Invalid(shortPrintTo ? QStringLiteral("/pt needs a file and a printer")
                                        : QStringLiteral("--print-to needs a printer and a file"));
        c.kind = ShellCommand::FilePrintTo;
        c.printer = shortPrintTo ? args.at(2) : args.at(1);
        c.file = shortPrintTo ? args.at(1) : args.at(2);
        return c;
    }
    if (first == QLatin1String("--")) {
        if (args.size() != 2)
            return Invalid(QStringLiteral("only one file can be opened"));
        c.kind = ShellCommand::FileOpen;
        c.file = args.at(1);
        return c;
    }
    if (IsOption(first))
        return Invalid(QStringLiteral("unknown option %1").arg(first));
    if (args.size() != 1)
        return Invalid(QStringLiteral("only one file can be opened"));
    c.kind = ShellCommand::FileOpen;
    c.file = first;
    return c;
}
