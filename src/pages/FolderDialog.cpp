#include "pages/FolderDialog.h"

#include "platform/WinTypes.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

CFolderDialog::CFolderDialog(const QString& initialFolder, unsigned flags, QWidget* parent)
    : m_strInitialFolder(initialFolder)
{
    m_bi.hwndOwner = parent;
    m_bi.lpszTitle = QStringLiteral("Current Selection");
    m_bi.ulFlags = flags | BIF_STATUSTEXT;
}

CFolderDialog::~CFolderDialog() = default;

QString CFolderDialog::ShortenPath(const QString& s)
{
    // Counted in characters, not UTF-16 units, so a character is never cut in half.
    const QList<uint> chars = s.toUcs4();
    if (chars.size() <= 35)
        return s;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), 35) + QStringLiteral("...");
}

int CFolderDialog::DoModal()
{
    m_strFolderPath = m_strInitialFolder;

    // Qt's own chooser rather than the desktop's: it can start with a folder
    // selected and it has room for the status line.
    QFileDialog dialog(m_bi.hwndOwner, m_bi.lpszTitle);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);

    QLabel* status = nullptr;
    if (m_bi.ulFlags & BIF_STATUSTEXT) {
        status = new QLabel(&dialog);
        status->setObjectName(QStringLiteral("statusText"));
        status->setTextFormat(Qt::PlainText);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(status, grid->rowCount(), 0, 1, grid->columnCount());
        else
            status->hide();
    }
    m_hDialog = &dialog;
    m_pStatusLine = status;
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog,
                     [this](const QString& path) { OnSelChanged(path); });
    // Entering a folder makes it what "Choose" returns when nothing is selected.
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog,
                     [this](const QString& path) { OnSelChanged(path); });
    OnInitialized();

    const int accepted = dialog.exec();
    const QStringList chosen = dialog.selectedFiles();
    m_hDialog = nullptr;
    m_pStatusLine = nullptr;
    if (accepted != QDialog::Accepted || chosen.isEmpty())
        return IDCANCEL;
    // Only a real folder of the file system counts as a choice.
    const QFileInfo info(chosen.first());
    if (!info.exists() || !info.isDir())
        return IDCANCEL;
    m_strFolderPath = QDir::cleanPath(info.absoluteFilePath());
    return IDOK;
}

void CFolderDialog::OnInitialized()
{
    SetSelection(m_strInitialFolder);
    SetStatusText(ShortenPath(m_strInitialFolder));
}

void CFolderDialog::OnSelChanged(const QString& path)
{
    m_strFolderPath = path;
    SetStatusText(ShortenPath(m_strFolderPath));
}

void CFolderDialog::SetSelection(const QString& path)
{
    if (!m_hDialog || path.isEmpty())
        return;
    // Show the folder's parent with the folder itself selected.
    const QString clean = QDir::cleanPath(path);
    const QFileInfo info(clean);
    if (info.isRoot() || info.fileName().isEmpty()) {
        m_hDialog->setDirectory(clean);
        return;
    }
    m_hDialog->setDirectory(info.absolutePath());
    m_hDialog->selectFile(info.fileName());
}

void CFolderDialog::SetStatusText(const QString& text)
{
    if (m_pStatusLine)
        m_pStatusLine->setText(text);
}
