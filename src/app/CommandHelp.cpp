#include "app/CommandHelp.h"

#include "doc/DocJson.h"
#include "platform/NativePath.h"

#include <QTextStream>

#include <vector>

QList<ScannedArgument> ScanArguments(const QStringList& args)
{
    // Names are matched on the argument's own bytes, as the launcher does.
    std::vector<QByteArray> bytes;
    std::vector<const char*> pointers;
    bytes.reserve(std::size_t(args.size()));
    for (const QString& a : args)
        bytes.push_back(NativePath(a));
    for (const QByteArray& b : bytes)
        pointers.push_back(b.constData());
    QList<ScannedArgument> scan;
    ArgumentScanner scanner(int(pointers.size()), pointers.data());
    for (ScannedArgument a; scanner.Next(a);)
        scan.append(a);
    return scan;
}

std::optional<OptionId> OptionAt(const QList<ScannedArgument>& scan, qsizetype i)
{
    if (i < 0 || i >= scan.size() || scan[i].kind != ArgumentKind::Option)
        return std::nullopt;
    return scan[i].option->id;
}

namespace {

constexpr qsizetype kWidth = 79;

// text broken into lines of at most width characters (a longer word stays whole).
QStringList Wrap(const QString& text, qsizetype width)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// "  term   text", the text wrapped at column `column`, on a line of its own when
// the term is too long.
QString Entry(const QString& term, const QString& text, qsizetype column)
{
    QString out = QStringLiteral("  ") + term;
    const QStringList lines = Wrap(text, kWidth - column);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 || out.size() + 1 > column)
            out += QLatin1Char('\n') + QString(column, QLatin1Char(' '));
        else
            out += QString(column - out.size(), QLatin1Char(' '));
        out += lines[i];
    }
    return out + QLatin1Char('\n');
}

QString KeyList()
{
    return DocFieldKeys().join(QLatin1String(", "));
}

constexpr const char* kKeysNote =
    "Colours are #RRGGBB; solidFill and roundFrame take true/false or 1/0; in text, \\n is a line break and "
    "\\\\ a backslash. labelWidth and labelHeight (tenths of a millimetre) can be set for labelType 4, "
    "\"Create Your Own\". labelType 5 is a disc: discDiameter 200 to 3000, holeDiameter 0 to 100 less, "
    "edgeTextHeight 10 to 300 (tenths of a millimetre); edgeTextTop and edgeTextBottom are one line each.";
constexpr const char* kExitNote =
    "0 when the command succeeded, 1 when it failed (the message says why), 2 for an unknown option "
    "or arguments the program cannot open.";

} // namespace

QString CommandLineUsage()
{
    constexpr qsizetype kUsageColumn = 38;
    constexpr qsizetype kOptionColumn = 24;
    QString text = QStringLiteral("Usage:\n");
    text += Entry(QStringLiteral("sleevix ") + QLatin1String(kOpenUsage), QLatin1String(kOpenHelp), kUsageColumn);
    for (const CommandOption& o : kCommandOptions) {
        if (o.section == OptionSection::Usage)
            text += Entry(QStringLiteral("sleevix ") + QLatin1String(o.usage), QLatin1String(o.help), kUsageColumn);
    }
    text += QStringLiteral("\nOptions:\n");
    for (const CommandOption& o : kCommandOptions) {
        if (o.section == OptionSection::Options)
            text += Entry(QLatin1String(o.usage), QLatin1String(o.help), kOptionColumn);
    }
    text += QStringLiteral("\nKeys for --set (the names --info prints):\n");
    for (const QString& line : Wrap(KeyList(), kWidth - 2))
        text += QStringLiteral("  ") + line + QLatin1Char('\n');
    for (const QString& note :
         QStringList{QLatin1String(kKeysNote), QStringLiteral("Exit status: ") + QLatin1String(kExitNote)})
        text += QLatin1Char('\n') + Wrap(note, kWidth).join(QLatin1Char('\n')) + QLatin1Char('\n');
    return text;
}

QString VersionText()
{
    return QStringLiteral("sleevix " SLEEVIX_VERSION);
}

namespace {

// Text for roff: backslashes and dashes escaped, and nothing at a line's start
// that roff would take for a request.
QString Roff(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\e"));
    out.replace(QLatin1Char('-'), QLatin1String("\\-"));
    if (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('\'')))
        out.prepend(QLatin1String("\\&"));
    return out;
}

// A command's form with options in bold and the names of what the user gives
// (FILE.slx, OUT, KEY=VALUE) in italics.
QString RoffUsage(const QString& usage)
{
    QString out;
    qsizetype i = 0;
    const auto isWord = [](QChar c) { return !c.isSpace() && !QStringLiteral("[]()|").contains(c); };
    while (i < usage.size()) {
        if (!isWord(usage[i])) {
            out += Roff(QString(usage[i++]));
            continue;
        }
        qsizetype end = i;
        while (end < usage.size() && isWord(usage[end]))
            ++end;
        const QString word = usage.mid(i, end - i);
        i = end;
        bool placeholder = false;
        for (QChar c : word)
            placeholder = placeholder || c.isUpper();
        if (word.startsWith(QLatin1Char('-')) || word.startsWith(QLatin1Char('/')))
            out += QStringLiteral("\\fB") + Roff(word) + QStringLiteral("\\fR");
        else if (placeholder)
            out += QStringLiteral("\\fI") + Roff(word) + QStringLiteral("\\fR");
        else
            out += Roff(word);
    }
    return out;
}

QString Sentence(const char* phrase)
{
    QString s = QLatin1String(phrase);
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s + QLatin1Char('.');
}

} // namespace

QString CommandLineManual()
{
    QString m;
    QTextStream s(&m);
    s << ".TH SLEEVIX 1 \"\" \"Sleevix " SLEEVIX_VERSION "\" \"User Commands\"\n"
      // Long command forms read better ragged and unbroken.
      << ".ad l\n.nh\n"
      << ".SH NAME\n"
      << "sleevix \\- design and print labels for floppy disks, cassettes and CD covers\n"
      << ".SH SYNOPSIS\n";
    s << ".B sleevix\n" << RoffUsage(QLatin1String(kOpenUsage)) << "\n";
    for (const CommandOption& o : kCommandOptions) {
        if (o.section == OptionSection::Usage)
            s << ".br\n.B sleevix\n" << RoffUsage(QLatin1String(o.usage)) << "\n";
    }
    s << ".SH DESCRIPTION\n"
      << "Sleevix designs and prints labels for removable media: floppy disks, audio cassettes, CD front and back "
         "covers, or any size typed in millimetres.\n"
      << "Started with no command, or with a label file, it opens its window.\n"
      << "Every other command runs without a window and needs no display.\n"
      << ".SH COMMANDS\n";
    for (const CommandOption& o : kCommandOptions) {
        if (o.section == OptionSection::Usage)
            s << ".TP\n" << RoffUsage(QLatin1String(o.usage)) << "\n" << Roff(Sentence(o.help)) << "\n";
    }
    s << ".SH OPTIONS\n";
    for (const CommandOption& o : kCommandOptions) {
        if (o.section == OptionSection::Options)
            s << ".TP\n" << RoffUsage(QLatin1String(o.usage)) << "\n" << Roff(Sentence(o.help)) << "\n";
    }
    s << ".SH KEYS FOR \\-\\-set\n"
      << "The names \\fB\\-\\-info\\fR prints and \\fB\\-\\-set\\fR and the header of a \\fB\\-\\-merge\\fR table "
         "take:\n"
      << ".PP\n"
      << Roff(KeyList()) << "\n"
      << ".PP\n"
      << Roff(QLatin1String(kKeysNote)) << "\n"
      << ".SH EXIT STATUS\n"
      << Roff(QLatin1String(kExitNote)) << "\n"
      << ".SH FILES\n"
      << ".TP\n"
      << ".I ~/.config/Brantel/Quorvane/Sleevix.conf\n"
      << "The recent-file list and the preview page count.\n";
    s.flush();
    return m;
}

bool HasOption(const QList<ScannedArgument>& scan, OptionId id)
{
    for (qsizetype i = 0; i < scan.size(); ++i) {
        if (OptionAt(scan, i) == id)
            return true;
    }
    return false;
}

std::optional<int> RunHelpOrVersion(const QStringList& args, QTextStream& out)
{
    const QList<ScannedArgument> scan = ScanArguments(args);
    for (qsizetype i = 0; i < scan.size(); ++i) {
        const std::optional<OptionId> id = OptionAt(scan, i);
        if (id == OptionId::Help || id == OptionId::Version) {
            out << (id == OptionId::Help ? CommandLineUsage() : VersionText() + QLatin1Char('\n'));
            out.flush();
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> RunBuiltinOptions(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QList<ScannedArgument> scan = ScanArguments(args);
    for (qsizetype i = 0; i < scan.size(); ++i) {
        if (scan[i].kind == ArgumentKind::Unknown) {
            err << "sleevix: unknown option \"" << DisplayPath(args[i]) << "\" (see sleevix --help)\n";
            err.flush();
            return 2;
        }
    }
    return RunHelpOrVersion(args, out);
}
