#pragma once
// The most-recently-used file list: at most four absolute paths, newest first,
// kept per user in QSettings("Brantel/Quorvane", "Sleevix"), group
// "Recent File List", keys File1..File4.
#include <QStringList>

class CRecentFileList {
public:
    explicit CRecentFileList(int maxSize = 4);

    void ReadList();
    // False when the settings file could not be written (the previous one is
    // then left as it was); *where names it.
    bool WriteList(QString* where = nullptr) const;

    // Puts path (made absolute) at the top, dropping an older entry for the same
    // file and the oldest entry when the list is full.
    void Add(const QString& path);
    void Remove(int index);

    const QStringList& Files() const { return m_files; }
    int MaxSize() const { return m_nMaxSize; }
    // The menu text of entry index: "&1 path", the home folder shown as "~".
    QString MenuText(int index) const;

private:
    int m_nMaxSize;
    QStringList m_files;
};
