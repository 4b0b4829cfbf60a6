#pragma once
// Opening a link target with the program registered for web pages when the
// desktop cannot open it itself. The handler is found the freedesktop way
// (mimeapps.list in the XDG config and data directories, then the desktop
// file in the data directories' applications/), its Exec line is cut at the
// file or URL placeholder, and the target is passed as one more argument to
// the program, started directly: never through a shell, so no character of a
// target can run a command.
#include <QString>
#include <QStringList>
#include <optional>

namespace linkcmd {

// How opening a link ended.
enum class OpenResult {
    Ok,
    FileNotFound,    // the program is missing
    AccessDenied,    // it can't be run
    AssocIncomplete, // the handler's command line is broken
    NoAssoc,         // no program is registered
};

// The code a failure is reported by, which selects its text (ErrorText).
int ErrorCode(OpenResult result);

// "The specified file was not found." and the others; "Unknown Error (%d)
// occurred." for a code without a text of its own.
QString ErrorText(int code);

struct DesktopEntry {
    QString path; // the .desktop file
    QString name;
    QString icon;
    QString exec; // the Exec value, string escapes already resolved
};

// The application registered for a MIME type, or nothing.
std::optional<DesktopEntry> FindHandler(const QString& mimeType);
// Reads a desktop file; nothing when it is not a usable application entry.
std::optional<DesktopEntry> ReadDesktopEntry(const QString& path);

// Cuts a command at its placeholder (%u, %U, %f or %F): at the opening quote of
// the first quoted placeholder ("%u"), else at the first bare one; everything
// after it is dropped. A command without a placeholder is returned as is.
QString CutAtPlaceholder(const QString& command);

// Splits an Exec command line into program and arguments by the desktop-entry
// quoting rules and expands the field codes left in it (%% to %, %c the name,
// %k the file, %i the icon option; the others are removed). False when the
// quoting is broken.
bool SplitCommand(const QString& command, QStringList& argv, const DesktopEntry* entry = nullptr);

// The handler's command cut at its placeholder, with the target as the last
// argument. `program` and `args` are set on success.
OpenResult BuildCommand(const DesktopEntry& entry, const QString& target, QString& program, QStringList& args);

// Builds the command and finds its program: `program` becomes the program's
// path, checked to be an executable file.
OpenResult PrepareHandler(const DesktopEntry& entry, const QString& target, QString& program, QStringList& args);

// Builds the command and starts it detached. `pid` receives the started
// process's id.
OpenResult RunHandler(const DesktopEntry& entry, const QString& target, qint64* pid = nullptr);

} // namespace linkcmd
