#pragma once
// Writes a file so that a failed write never costs the user the file that was
// there: the content goes to a new file beside the target, every byte is
// flushed and synced with its result checked, and only then is the new file
// renamed over the old one. A full disk, a quota or a file size limit makes
// Commit fail with the reason and leaves the old file byte-for-byte as it was.
//
// The new file has no name while it is written (O_TMPFILE) where the file
// system allows it, so a process killed while writing leaves nothing behind;
// elsewhere it is a hidden ".sleevix-save-PID-..." file, and the next save
// into that folder removes those whose process has gone.
//
// Only a regular file (or nothing) is ever replaced: a device node, a FIFO, a
// socket or a folder at the target is refused, since renaming over it would
// turn it into a plain file. A symbolic link is followed, so saving through it
// replaces the file it points to and keeps the link.
//
// The path may hold bytes that are not UTF-8 (see NativePath.h).
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>
#include <sys/types.h>
#include <utility>
#include <vector>

class CSafeSaveDevice;

// The files a command reads, known by device and inode, so that no command
// writes over one of its own inputs: an output that is one of them, under any
// name, through a symbolic link or as a hard link, is refused before anything
// is written.
class CInputFiles {
public:
    // Notes the file at path (links followed); a path that names nothing is
    // no input and is ignored.
    void Add(const QString& path);
    // False with *error ("Cannot write ...: it is ..., one of the inputs.")
    // when output is one of the inputs.
    bool CheckOutput(const QString& output, QString* error) const;

private:
    struct Input {
        dev_t device;
        ino_t inode;
        QString path;
    };
    std::vector<Input> m_inputs;
};

class CSafeSaveFile {
public:
    explicit CSafeSaveFile(const QString& path);
    ~CSafeSaveFile(); // without Commit, what was written is dropped
    CSafeSaveFile(const CSafeSaveFile&) = delete;
    CSafeSaveFile& operator=(const CSafeSaveFile&) = delete;

    // Creates the new file beside the target. Refuses a target that exists and
    // is not a regular file. On failure *error names the file and the reason.
    bool Open(QString* error);
    // Where the whole content is written (open after a successful Open). Its
    // writes are buffered; a failed write makes it refuse every later one and
    // makes Commit fail with the reason (errorString() has it too).
    QIODevice* Device();
    // Flushes and syncs, checks that every write succeeded, then renames the
    // new file over the target. On any failure the target is untouched, the new
    // file is removed and *error says why.
    bool Commit(QString* error);
    // Drops what was written; the target stays as it was.
    void Cancel();
    // Commit without the rename: everything written is on disk in a hidden
    // file beside the target, and no descriptor stays open. CommitAll then
    // puts a whole set in place.
    bool Stage(QString* error);

    QString FileName() const { return m_strPath; }
    // Why a write to Device() failed, or empty while none has.
    QString WriteError() const;

private:
    friend bool CommitAll(const std::vector<CSafeSaveFile*>& files, QString* error);
    bool Fail(QString* error, const QString& reason);

    QString m_strPath;   // as given, for messages
    QByteArray m_target; // the file that is replaced (links followed)
    QByteArray m_temp;   // the new file's hidden name beside it, once it has one
    QByteArray m_dir;    // the target's folder
    bool m_bStaged = false;
    std::unique_ptr<CSafeSaveDevice> m_pDevice;
};

// Puts every staged file of a set in place, or none: when one cannot be put in
// place, those already replaced get their old content back and the folder is
// as it was. The files are left committed or cancelled.
bool CommitAll(const std::vector<CSafeSaveFile*>& files, QString* error);

// Commands that write files ignore SIGXFSZ, so that writing past a file size
// limit fails with EFBIG and is reported like any other failed write instead
// of killing the process without a word.
void IgnoreFileSizeSignal();
