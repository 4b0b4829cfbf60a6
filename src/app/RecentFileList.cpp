#include "app/RecentFileList.h"

#include "res/Commands.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

QString Normalised(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString Key(int index)
{
    return QString::fromLatin1(shelltext::kRecentFileEntryFormat).arg(index + 1);
}

} // namespace

CRecentFileList::CRecentFileList(int maxSize) : m_nMaxSize(maxSize)
{
}

void CRecentFileList::ReadList()
{
    m_files.clear();
    QSettings settings{QString::fromLatin1(shelltext::kSettingsOrganization),
                       QString::fromLatin1(shelltext::kSettingsApplication)};
    settings.beginGroup(QLatin1String(shelltext::kRecentFileSection));
    for (int i = 0; i < m_nMaxSize; ++i) {
        const QString path = settings.value(Key(i)).toString();
        if (!path.isEmpty() && !m_files.contains(Normalised(path)))
            m_files.append(Normalised(path));
    }
}

bool CRecentFileList::WriteList(QString* where) const
{
    QSettings settings{QString::fromLatin1(shelltext::kSettingsOrganization),
                       QString::fromLatin1(shelltext::kSettingsApplication)};
    settings.beginGroup(QLatin1String(shelltext::kRecentFileSection));
    for (int i = 0; i < m_nMaxSize; ++i) {
        if (i < m_files.size())
            settings.setValue(Key(i), m_files.at(i));
        else
            settings.remove(Key(i));
    }
    settings.endGroup();
    // QSettings writes on sync; only its status tells whether that worked.
    settings.sync();
    if (where)
        *where = settings.fileName();
    return settings.status() == QSettings::NoError;
}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString p = Normalised(path);
    m_files.removeAll(p);
    m_files.prepend(p);
    while (m_files.size() > m_nMaxSize)
        m_files.removeLast();
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_files.size())
        m_files.removeAt(index);
}

QString CRecentFileList::MenuText(int index) const
{
    if (index < 0 || index >= m_files.size())
        return {};
    QString shown = m_files.at(index);
    const QString home = QDir::homePath();
    if (!home.isEmpty() && home != QLatin1String("/") && shown.startsWith(home + QLatin1Char('/')))
        shown = QLatin1Char('~') + shown.mid(home.size());
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}
