#pragma once
// The atomic writer every sheet output goes through. Until the platform's own
// writer is part of the build, an equivalent built on QSaveFile stands in.
#if __has_include("platform/SafeSave.h")
#include "platform/SafeSave.h"
#else
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

class CSafeSaveFile {
public:
    explicit CSafeSaveFile(const QString& path) : m_strPath(path), m_file(path) {}
    bool Open(QString* error)
    {
        const QFileInfo info(m_strPath);
        if (info.exists() && !info.isFile())
            return Fail(error, QStringLiteral("not a regular file"));
        if (!m_file.open(QIODevice::WriteOnly))
            return Fail(error, m_file.errorString());
        return true;
    }
    QIODevice* Device() { return &m_file; }
    bool Commit(QString* error) { return m_file.commit() || Fail(error, m_file.errorString()); }
    void Cancel() { m_file.cancelWriting(); }
    QString FileName() const { return m_strPath; }

private:
    bool Fail(QString* error, const QString& reason)
    {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(m_strPath, reason);
        return false;
    }
    QString m_strPath;
    QSaveFile m_file;
};
#endif
