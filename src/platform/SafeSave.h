#pragma once
// Writes a file so that a failed write never costs the user the file that was
// there: the content goes to a new file beside the target, every byte is
// flushed and synced with its result checked, and only then is the new file
// renamed over the old one. A full disk, a quota or a file size limit makes
// Commit fail with the reason and leaves the old file byte-for-byte as it was.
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

class CSafeSaveDevice;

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

    QString FileName() const { return m_strPath; }
    // Why a write to Device() failed, or empty while none has.
    QString WriteError() const;

private:
    bool Fail(QString* error, const QString& reason);

    QString m_strPath;   // as given, for messages
    QByteArray m_target; // the file that is replaced (links followed)
    QByteArray m_temp;   // the new file beside it
    std::unique_ptr<CSafeSaveDevice> m_pDevice;
};
