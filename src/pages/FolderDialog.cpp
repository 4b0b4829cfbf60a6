#include "pages/FolderDialog.h"

#include "platform/WinTypes.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

CFolderDialog::CFolderDialog(const QString& initialFolder, const QString& title, QWidget* owner, bool statusText)
    : m_strInitialFolder(initialFolder), m_strTitle(title), m_pOwner(owner), m_bStatusText(statusText)
{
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

    // Qt's own chooser rather than the desktop's, since it can start with a
    // folder selected; embedded as a widget so the status line has a place of
    // its own below it.
    // A title and a close button only: minimised, the modal chooser would leave
    // the program blocked behind nothing. Asked for without an owner, it still
    // belongs to the program's active window, as a window manager expects of a
    // modal dialog: kept above that window, and minimised together with it
    // (some window managers give every dialog a minimise button) rather than
    // alone, with the program waiting for it behind nothing.
    QWidget* owner = m_pOwner ? m_pOwner : QApplication::activeWindow();
    QDialog frame(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowCloseButtonHint);
    frame.setWindowTitle(m_strTitle);
    auto* layout = new QVBoxLayout(&frame);
    auto* chooser = new QFileDialog(&frame, m_strTitle);
    chooser->setWindowFlags(Qt::Widget);
    chooser->setOption(QFileDialog::DontUseNativeDialog, true);
    chooser->setOption(QFileDialog::ShowDirsOnly, true);
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setAcceptMode(QFileDialog::AcceptOpen);
    layout->addWidget(chooser);
    // The chooser's own buttons end the dialog.
    QObject::connect(chooser, &QDialog::finished, &frame, &QDialog::done);

    QLabel* status = nullptr;
    if (m_bStatusText) {
        status = new QLabel(&frame);
        status->setObjectName(QStringLiteral("statusText"));
        status->setTextFormat(Qt::PlainText);
        layout->addWidget(status);
    }
    m_hDialog = chooser;
    m_pStatusLine = status;
    QObject::connect(chooser, &QFileDialog::currentChanged, &frame,
                     [this](const QString& path) { OnSelChanged(path); });
    // Entering a folder makes it what "Choose" returns when nothing is selected.
    QObject::connect(chooser, &QFileDialog::directoryEntered, &frame,
                     [this](const QString& path) { OnSelChanged(path); });
    // A folder typed into "Directory:" is the selection too, as soon as it
    // names one.
    if (auto* typed = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        QObject::connect(typed, &QLineEdit::textEdited, &frame, [this, chooser](const QString& text) {
            const QString trimmed = text.trimmed();
            if (trimmed.isEmpty())
                return;
            const QString path = QDir::isAbsolutePath(trimmed) ? trimmed : chooser->directory().filePath(trimmed);
            const QFileInfo info(path);
            if (info.isDir())
                OnSelChanged(QDir::cleanPath(info.absoluteFilePath()));
        });
    }
    OnInitialized();
    // A fixed size, as the classic folder browser (the window manager then
    // offers no maximise either): room for the lists' columns in the dialog's
    // font, never more than the screen has.
    chooser->setSizeGripEnabled(false);
    const QFontMetrics fm(frame.font());
    QSize size = QSize(fm.averageCharWidth() * 110, fm.height() * 32).expandedTo(frame.minimumSizeHint());
    if (const QScreen* screen = owner ? owner->screen() : frame.screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    frame.setFixedSize(size);

    const int accepted = frame.exec();
    const QStringList chosen = chooser->selectedFiles();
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
