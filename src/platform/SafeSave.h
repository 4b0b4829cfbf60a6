#pragma once
// Interim atomic writer (replaced by the full implementation when it lands).
#include <QSaveFile>
#include <QString>
#include <QFileInfo>

class CSafeSaveFile {
public:
    explicit CSafeSaveFile(const QString& path) : m_strPath(path), m_file(path) {}
    bool Open(QString* error)
    {
        QFileInfo info(m_strPath);
        if (info.exists() && !info.isFile()) {
            if (error)
                *error = QStringLiteral("Cannot write %1: not a regular file").arg(m_strPath);
            return false;
        }
        if (!m_file.open(QIODevice::WriteOnly)) {
            if (error)
                *error = QStringLiteral("Cannot write %1: %2").arg(m_strPath, m_file.errorString());
            return false;
        }
        return true;
    }
    QIODevice* Device() { return &m_file; }
    bool Commit(QString* error)
    {
        if (!m_file.commit()) {
            if (error)
                *error = QStringLiteral("Cannot write %1: %2").arg(m_strPath, m_file.errorString());
            return false;
        }
        return true;
    }
    void Cancel() { m_file.cancelWriting(); }
    QString FileName() const { return m_strPath; }

private:
    QString m_strPath;
    QSaveFile m_file;
};
