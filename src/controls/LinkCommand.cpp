#include "controls/LinkCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

namespace linkcmd {
namespace {

// Small key files: group -> key -> value. Locale-tagged keys are skipped.
using KeyFile = QHash<QString, QHash<QString, QString>>;

constexpr qint64 kMaxKeyFile = 1 << 20; // these are a few hundred bytes in practice

KeyFile ReadKeyFile(const QString& path)
{
    KeyFile out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxKeyFile)
        return out;
    const QString text = QString::fromUtf8(f.read(kMaxKeyFile));
    QString group;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.contains(QLatin1Char('[')))
            continue;
        auto& keys = out[group];
        if (!keys.contains(key)) // the first of duplicate keys counts
            keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return out;
}

// The escapes of desktop-entry string values: \s \n \t \r \\.
QString Unescape(const QString& v)
{
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c != QLatin1Char('\\') || i + 1 >= v.size()) {
            out += c;
            continue;
        }
        const QChar n = v[++i];
        switch (n.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            out += c;
            out += n;
            break; // left for the quoting rules
        }
    }
    return out;
}

QStringList SplitList(const QString& v)
{
    QStringList out;
    for (const QString& s : v.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    return out;
}

QString Env(const char* name, const QString& fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

QStringList ConfigDirs()
{
    QStringList dirs{Env("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"))};
    dirs += Env("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return dirs;
}

QStringList DataDirs()
{
    QStringList dirs{Env("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"))};
    dirs +=
        Env("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return dirs;
}

// mimeapps.list files in the order they count, desktop-specific ones first in
// each directory.
QStringList MimeAppsLists()
{
    QStringList desktops;
    for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << d.toLower();
    QStringList dirs = ConfigDirs();
    for (const QString& d : DataDirs())
        dirs << d + QStringLiteral("/applications");
    QStringList files;
    for (const QString& dir : dirs) {
        for (const QString& desk : desktops)
            files << dir + QLatin1Char('/') + desk + QStringLiteral("-mimeapps.list");
        files << dir + QStringLiteral("/mimeapps.list");
    }
    return files;
}

// Where a desktop file id lives: applications/<id>, or with the dashes of the
// id standing for subdirectories.
std::optional<DesktopEntry> FindDesktopFile(const QString& id)
{
    if (id.contains(QLatin1Char('/')) || id.startsWith(QLatin1Char('.')))
        return std::nullopt; // an id, not a path
    QStringList names{id};
    QString nested = id;
    for (qsizetype i = nested.indexOf(QLatin1Char('-')); i >= 0; i = nested.indexOf(QLatin1Char('-'), i + 1)) {
        nested[i] = QLatin1Char('/');
        names << nested;
    }
    for (const QString& dir : DataDirs())
        for (const QString& name : names) {
            const QString path = dir + QStringLiteral("/applications/") + name;
            if (QFileInfo(path).isFile())
                if (auto e = ReadDesktopEntry(path))
                    return e;
        }
    return std::nullopt;
}

bool IsPlaceholder(QChar c)
{
    return c == QLatin1Char('u') || c == QLatin1Char('U') || c == QLatin1Char('f') || c == QLatin1Char('F');
}

} // namespace

int ErrorCode(OpenResult result)
{
    switch (result) {
    case OpenResult::Ok:
        break;
    case OpenResult::FileNotFound:
        return 2;
    case OpenResult::AccessDenied:
        return 5;
    case OpenResult::AssocIncomplete:
        return 27;
    case OpenResult::NoAssoc:
        return 31;
    }
    return -1;
}

QString ErrorText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("A sharing violation occurred. ");
    case 27:
        return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28:
        return QStringLiteral("The DDE transaction could not\nbe completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral(
            "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.");
    case 31:
        return QStringLiteral("There is no application associated\nwith the given filename extension.");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found.");
    default:
        return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
    }
}

std::optional<DesktopEntry> ReadDesktopEntry(const QString& path)
{
    const KeyFile kf = ReadKeyFile(path);
    const auto group = kf.find(QStringLiteral("Desktop Entry"));
    if (group == kf.end())
        return std::nullopt;
    const auto& k = *group;
    if (k.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return std::nullopt;
    const QString type = k.value(QStringLiteral("Type"), QStringLiteral("Application"));
    if (type != QLatin1String("Application"))
        return std::nullopt;
    DesktopEntry e;
    e.path = path;
    e.name = Unescape(k.value(QStringLiteral("Name")));
    e.icon = Unescape(k.value(QStringLiteral("Icon")));
    e.exec = Unescape(k.value(QStringLiteral("Exec")));
    if (e.exec.trimmed().isEmpty())
        return std::nullopt;
    return e;
}

std::optional<DesktopEntry> FindHandler(const QString& mimeType)
{
    const QStringList lists = MimeAppsLists();
    // The defaults first, in the order of the files; then any application
    // associated with the type.
    for (const QString& section : {QStringLiteral("Default Applications"), QStringLiteral("Added Associations")})
        for (const QString& file : lists) {
            const KeyFile kf = ReadKeyFile(file);
            for (const QString& id : SplitList(kf.value(section).value(mimeType)))
                if (auto e = FindDesktopFile(id))
                    return e;
        }
    for (const QString& dir : DataDirs()) {
        const KeyFile kf = ReadKeyFile(dir + QStringLiteral("/applications/mimeinfo.cache"));
        for (const QString& id : SplitList(kf.value(QStringLiteral("MIME Cache")).value(mimeType)))
            if (auto e = FindDesktopFile(id))
                return e;
    }
    return std::nullopt;
}

QString CutAtPlaceholder(const QString& command)
{
    // The first quoted placeholder: a double quote, %u (or %U, %f, %F), a double quote.
    for (qsizetype i = 0; i + 3 < command.size(); ++i) {
        if (command[i] == QLatin1Char('"') && command[i + 1] == QLatin1Char('%') && IsPlaceholder(command[i + 2]) &&
            command[i + 3] == QLatin1Char('"'))
            return command.left(i);
    }
    // Else the first bare one; "%%" is a literal percent sign, not a placeholder.
    for (qsizetype i = 0; i + 1 < command.size(); ++i) {
        if (command[i] != QLatin1Char('%'))
            continue;
        if (IsPlaceholder(command[i + 1]))
            return command.left(i);
        ++i; // skip the character after '%', be it a second '%' or another code
    }
    return command;
}

bool SplitCommand(const QString& command, QStringList& argv, const DesktopEntry* entry)
{
    argv.clear();
    QString arg;
    bool inArg = false;
    bool quoted = false;
    bool argHadCode = false; // a field code stood in this argument
    bool argHadText = false;

    auto finish = [&] {
        if (inArg && (argHadText || !argHadCode || quoted))
            argv << arg;
        arg.clear();
        inArg = argHadCode = argHadText = false;
    };

    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < command.size()) {
                const QChar n = command[i + 1];
                if (n == QLatin1Char('"') || n == QLatin1Char('`') || n == QLatin1Char('$') || n == QLatin1Char('\\')) {
                    arg += n;
                    ++i;
                    continue;
                }
            }
            if (c == QLatin1Char('"')) {
                quoted = false;
                argHadText = true; // "" is an empty argument, still an argument
                continue;
            }
            arg += c;
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            finish();
            continue;
        }
        inArg = true;
        if (c == QLatin1Char('"')) {
            quoted = true;
            continue;
        }
        if (c == QLatin1Char('%') && i + 1 < command.size()) {
            const QChar code = command[++i];
            switch (code.unicode()) {
            case '%':
                arg += QLatin1Char('%');
                argHadText = true;
                break;
            case 'c':
                arg += entry ? entry->name : QString();
                argHadText = true;
                break;
            case 'k':
                arg += entry ? entry->path : QString();
                argHadText = true;
                break;
            case 'i':
                // On its own it becomes two arguments, "--icon" and the icon.
                if (entry && !entry->icon.isEmpty() && arg.isEmpty() &&
                    (i + 1 >= command.size() || command[i + 1] == QLatin1Char(' '))) {
                    argv << QStringLiteral("--icon");
                    arg = entry->icon;
                    argHadText = true;
                } else {
                    argHadCode = true;
                }
                break;
            default:
                argHadCode = true;
                break; // removed
            }
            continue;
        }
        arg += c;
        argHadText = true;
    }
    if (quoted)
        return false;
    finish();
    return true;
}

OpenResult BuildCommand(const DesktopEntry& entry, const QString& target, QString& program, QStringList& args)
{
    QStringList argv;
    if (!SplitCommand(CutAtPlaceholder(entry.exec), argv, &entry))
        return OpenResult::AssocIncomplete;
    if (argv.isEmpty() || argv.first().isEmpty())
        return OpenResult::FileNotFound;
    program = argv.takeFirst();
    args = argv;
    args << target;
    return OpenResult::Ok;
}

OpenResult PrepareHandler(const DesktopEntry& entry, const QString& target, QString& program, QStringList& args)
{
    QString name;
    const OpenResult r = BuildCommand(entry, target, name, args);
    if (r != OpenResult::Ok)
        return r;
    QString path = name;
    if (!name.contains(QLatin1Char('/'))) {
        path = QStandardPaths::findExecutable(name);
        if (path.isEmpty())
            return OpenResult::FileNotFound;
    }
    const QFileInfo fi(path);
    if (!fi.exists())
        return OpenResult::FileNotFound;
    if (!fi.isFile() || !fi.isExecutable())
        return OpenResult::AccessDenied;
    program = path;
    return OpenResult::Ok;
}

OpenResult RunHandler(const DesktopEntry& entry, const QString& target, qint64* pid)
{
    QString path;
    QStringList args;
    const OpenResult r = PrepareHandler(entry, target, path, args);
    if (r != OpenResult::Ok)
        return r;
    qint64 started = 0;
    if (!QProcess::startDetached(path, args, QString(), &started))
        return OpenResult::AccessDenied;
    if (pid)
        *pid = started;
    return OpenResult::Ok;
}

} // namespace linkcmd
