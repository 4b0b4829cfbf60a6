#include "app/SleevixApp.h"

#include "app/CommandLine.h"
#include "app/ExportDlg.h"
#include "app/InstanceChannel.h"
#include "app/MainFrame.h"
#include "app/ShellDialogs.h"
#include "controls/FocusMarkStyle.h"
#include "doc/SleevixDoc.h"
#include "platform/NativePath.h"
#include "platform/SafeSave.h"
#include "render/LabelExport.h"
#include "res/Artwork.h"
#include "res/Commands.h"
#include "view/PrintLabel.h"
#include "view/PrinterChoice.h"
#include "view/SleevixView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/AboutDlg.h"
#include "pages/BackImageFrm.h"
#include "pages/FillPropertiesFrm.h"
#include "pages/FramePropFrm.h"
#include "pages/LabelTextFrm.h"

CSleevixApp::CSleevixApp() : m_pDocument(std::make_unique<CSleevixDoc>()), m_recentFiles(kRecentFileCount)
{
    InstallFocusMarkStyle();
    m_recentFiles.ReadList();
}

CSleevixApp::~CSleevixApp()
{
    // The window (and with it the label view) goes before the document.
    m_pMainFrame.reset();
}

bool CSleevixApp::InitInstance(const ShellCommand& command)
{
    if (command.kind == ShellCommand::FileOpen) {
        // A document named on the command line is opened directly, never set up as
        // a new one first; if it can't be read, start-up ends with the message.
        const QString path = QFileInfo(command.file).absoluteFilePath();
        QString error;
        if (!m_pDocument->ReadFile(path, &error)) {
            shell::MessageBox(nullptr, error, shell::MsgKind::Error);
            return false;
        }
        CreateMainFrame();
        m_recentFiles.Add(path);
        WriteRecentFiles();
        AfterLoad();
        return true;
    }
    m_pDocument->OnNewDocument();
    CreateMainFrame();
    m_pMainFrame->InitialUpdateAll();
    m_pMainFrame->UpdateTitle();
    return true;
}

void CSleevixApp::CreateMainFrame()
{
    m_pMainFrame = std::make_unique<CMainFrame>(m_pDocument.get());
    CMainFrame* frame = m_pMainFrame.get();
    connect(frame->Action(ID_FILE_NEW), &QAction::triggered, this, &CSleevixApp::OnFileNew);
    connect(frame->Action(ID_FILE_OPEN), &QAction::triggered, this, &CSleevixApp::OnFileOpen);
    connect(frame->Action(ID_FILE_SAVE), &QAction::triggered, this, &CSleevixApp::OnFileSave);
    connect(frame->Action(ID_FILE_SAVE_AS), &QAction::triggered, this, &CSleevixApp::OnFileSaveAs);
    connect(frame->Action(ID_FILE_PRINT_SETUP), &QAction::triggered, this, &CSleevixApp::OnFilePrintSetup);
    connect(frame->Action(ID_APP_EXIT), &QAction::triggered, this, &CSleevixApp::OnAppExit);
    connect(frame->Action(ID_APP_ABOUT), &QAction::triggered, this, &CSleevixApp::OnAppAbout);
    connect(frame->Action(ID_HELP_CONTENTS), &QAction::triggered, this, &CSleevixApp::OnHelp);
    connect(frame, &CMainFrame::recentFileChosen, this, &CSleevixApp::OnFileMruFile);
    connect(frame->Action(ID_FILE_EXPORT), &QAction::triggered, this, &CSleevixApp::OnFileExport);
    connect(frame, &CMainFrame::filesDropped, this, &CSleevixApp::OnFilesDropped);
    frame->SetCloseGuard([this] { return SaveModified(); });
    CreatePages();
    UpdateRecentMenu();
}

void CSleevixApp::CreatePages()
{
    // The property pages, in tab order; each is a view of the one document.
    CMainFrame* frame = m_pMainFrame.get();
    CSleevixDoc* doc = m_pDocument.get();
    frame->SetPage(0, new CFramePropFrm(doc));
    frame->SetPage(1, new CFillPropertiesFrm(doc));
    frame->SetPage(2, new CBackImageFrm(doc));
    frame->SetPage(3, new CLabelTextFrm(doc));
}

void CSleevixApp::AfterLoad()
{
    m_pMainFrame->InitialUpdateAll();
    m_pMainFrame->UpdateTitle();
    UpdateRecentMenu();
}

void CSleevixApp::WriteRecentFiles()
{
    // Losing the list costs the user nothing but a menu entry, so this is no
    // reason for a dialog; it is still not passed over in silence.
    QString where;
    if (!m_recentFiles.WriteList(&where))
        std::fprintf(stderr, "sleevix: the recent file list could not be saved to %s\n", NativePath(where).constData());
}

void CSleevixApp::UpdateRecentMenu()
{
    if (!m_pMainFrame)
        return;
    QStringList texts;
    for (int i = 0; i < m_recentFiles.Files().size(); ++i)
        texts.append(m_recentFiles.MenuText(i));
    m_pMainFrame->SetRecentFiles(texts);
}

bool CSleevixApp::SaveModified()
{
    if (!m_pDocument->IsModified())
        return true;
    const QString text = QString::fromLatin1(shelltext::kSaveChangesFormat).arg(m_pDocument->GetTitle());
    switch (shell::MessageBox(m_pMainFrame.get(), text, shell::MsgKind::SaveChanges)) {
    case shell::Answer::Save:
        return DoSave(m_pDocument->GetPathName());
    case shell::Answer::DontSave:
        return true;
    default:
        return false;
    }
}

bool CSleevixApp::DoSave(const QString& path)
{
    QString target = path;
    if (target.isEmpty()) {
        QString suggested = m_pDocument->GetPathName();
        if (suggested.isEmpty()) {
            const QString dir = m_recentFiles.Files().isEmpty()
                                    ? QDir::homePath()
                                    : QFileInfo(m_recentFiles.Files().first()).absolutePath();
            suggested = QDir(dir).filePath(m_pDocument->GetTitle() + QLatin1String(shelltext::kDefaultExtension));
        }
        target = shell::GetSaveFileName(m_pMainFrame.get(), suggested);
        if (target.isEmpty())
            return false;
        if (QFileInfo(target).suffix().isEmpty())
            target += QLatin1String(shelltext::kDefaultExtension);
    }
    target = QFileInfo(target).absoluteFilePath();
    QString error;
    if (!m_pDocument->WriteFile(target, &error)) {
        shell::MessageBox(m_pMainFrame.get(), error, shell::MsgKind::Error);
        return false;
    }
    m_pDocument->SetPathName(target);
    m_pDocument->MarkSaved();
    m_recentFiles.Add(target);
    WriteRecentFiles();
    UpdateRecentMenu();
    if (m_pMainFrame)
        m_pMainFrame->UpdateTitle();
    return true;
}

bool CSleevixApp::OnFileNew()
{
    if (!SaveModified())
        return false;
    m_pDocument->OnNewDocument();
    m_pMainFrame->InitialUpdateAll();
    m_pMainFrame->UpdateTitle();
    return true;
}

bool CSleevixApp::OnFileOpen()
{
    QString dir = QFileInfo(m_pDocument->GetPathName()).absolutePath();
    if (m_pDocument->GetPathName().isEmpty())
        dir = m_recentFiles.Files().isEmpty() ? QDir::homePath()
                                              : QFileInfo(m_recentFiles.Files().first()).absolutePath();
    const QString path = shell::GetOpenFileName(m_pMainFrame.get(), dir);
    if (path.isEmpty())
        return false;
    return OpenDocumentFile(path);
}

bool CSleevixApp::OpenDocumentFile(const QString& path)
{
    QString error;
    if (OpenDocumentFile(path, &error))
        return true;
    if (!error.isEmpty())
        shell::MessageBox(m_pMainFrame.get(), error, shell::MsgKind::Error);
    return false;
}

bool CSleevixApp::OpenDocumentFile(const QString& path, QString* error)
{
    if (!SaveModified())
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Read into the document only on success: a failed open keeps the current label.
    if (!m_pDocument->ReadFile(absolute, error))
        return false;
    if (m_pMainFrame && m_pMainFrame->GetLabelView()->IsPreviewActive())
        m_pMainFrame->GetLabelView()->ClosePreview();
    m_recentFiles.Add(absolute);
    WriteRecentFiles();
    AfterLoad();
    return true;
}

bool CSleevixApp::OnFileSave()
{
    return DoSave(m_pDocument->GetPathName());
}

bool CSleevixApp::OnFileSaveAs()
{
    return DoSave(QString());
}

void CSleevixApp::OnFileMruFile(int index)
{
    if (index < 0 || index >= m_recentFiles.Files().size())
        return;
    const QString path = m_recentFiles.Files().at(index);
    if (!SaveModified())
        return;
    QString error;
    if (!m_pDocument->ReadFile(path, &error)) {
        // A file that can no longer be read leaves the list.
        shell::MessageBox(m_pMainFrame.get(), error, shell::MsgKind::Error);
        m_recentFiles.Remove(index);
        WriteRecentFiles();
        UpdateRecentMenu();
        return;
    }
    m_recentFiles.Add(path);
    WriteRecentFiles();
    AfterLoad();
}

void CSleevixApp::OnFilePrintSetup()
{
    m_pMainFrame->GetLabelView()->OnFilePrintSetup();
}

void CSleevixApp::OnFileExport()
{
    // Offered beside the label file, or in the home folder, under its name.
    const QString title = QFileInfo(m_pDocument->GetTitle()).completeBaseName();
    const QString dir =
        m_pDocument->GetPathName().isEmpty() ? QDir::homePath() : QFileInfo(m_pDocument->GetPathName()).absolutePath();
    const QString suggested = QDir(dir).filePath(title + QStringLiteral(".pdf"));
    const CSleevixDoc& doc = *m_pDocument;
    CExportDlg dlg(
        suggested,
        [&doc](const QString& path, int dpi, QString* error) {
            return ExportLabel(doc.Data(), path, dpi, error, doc.GetTitle());
        },
        [&doc](int dpi, QString* error) { return ExportPngSize(doc.Data(), dpi, error); }, m_pMainFrame.get());
    dlg.exec();
}

void CSleevixApp::OnFilesDropped(const QStringList& paths)
{
    if (paths.isEmpty() || !m_pMainFrame)
        return;
    const QString path = paths.constFirst();
    if (QFileInfo(path).suffix().compare(QLatin1String(shelltext::kDefaultExtension).mid(1), Qt::CaseInsensitive) ==
        0) {
        OpenDocumentFile(path);
        return;
    }
    auto* page = qobject_cast<CBackImageFrm*>(m_pMainFrame->GetPage(2));
    QString error;
    if (page && !page->SetPictureFile(QFileInfo(path).absoluteFilePath(), &error) && !error.isEmpty())
        shell::MessageBox(m_pMainFrame.get(), error, shell::MsgKind::Error);
}

void CSleevixApp::OnAppExit()
{
    m_pMainFrame->close();
}

void CSleevixApp::OnAppAbout()
{
    // Owned by the main window, so that the window manager keeps the two together.
    CAboutDlg dlg(m_pMainFrame.get());
    dlg.DoModal();
}

void CSleevixApp::OnHelp()
{
    shell::MessageBox(m_pMainFrame.get(), QLatin1String(shelltext::kHelpNotAvailable), shell::MsgKind::Information);
}

void CSleevixApp::ListenForOtherInstances(const QString& name)
{
    if (!m_pChannel) {
        m_pChannel = new CInstanceChannel(this);
        connect(m_pChannel, &CInstanceChannel::openRequested, this, &CSleevixApp::QueueOpenRequest);
    }
    m_pChannel->Listen(name);
}

void CSleevixApp::QueueOpenRequest(const QString& path)
{
    // Requests that arrive together (or while a dialog is open) are opened in
    // one go, and their failures reported in one message, not one box each.
    if (m_pendingOpens.size() < kMaxPendingOpens)
        m_pendingOpens.append(path);
    else
        ++m_nIgnoredOpens;
    if (!m_bOpenScheduled) {
        m_bOpenScheduled = true;
        QTimer::singleShot(kOpenCoalesceMs, this, &CSleevixApp::OpenQueuedFiles);
    }
}

void CSleevixApp::OpenQueuedFiles()
{
    m_bOpenScheduled = false;
    if (m_pendingOpens.isEmpty() || !m_pMainFrame)
        return;
    // Never swap the document under an open dialog: wait until it is closed.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        m_bOpenScheduled = true;
        QTimer::singleShot(300, this, &CSleevixApp::OpenQueuedFiles);
        return;
    }
    const QStringList paths = std::exchange(m_pendingOpens, {});
    const int ignored = std::exchange(m_nIgnoredOpens, 0);
    m_pMainFrame->setWindowState((m_pMainFrame->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_pMainFrame->raise();
    m_pMainFrame->activateWindow();

    QStringList failures;
    QString lastError;
    for (const QString& path : paths) {
        QString error;
        if (OpenDocumentFile(path, &error))
            continue;
        if (error.isEmpty())
            break; // the user cancelled saving the current label: stop here
        failures << QStringLiteral("%1: %2").arg(DisplayPath(path), error);
        lastError = error;
    }
    if (failures.isEmpty() && ignored == 0)
        return;
    QString text;
    if (failures.size() == 1 && ignored == 0) {
        text = lastError; // one file: the same message as opening it by hand
    } else {
        constexpr int kListed = 20;
        text =
            QStringLiteral("These files could not be opened:\n\n") + failures.mid(0, kListed).join(QLatin1Char('\n'));
        if (failures.size() > kListed)
            text += QStringLiteral("\n... and %1 more.").arg(failures.size() - kListed);
        if (ignored > 0)
            text += QStringLiteral("\n\n%1 further requests arrived at once and were ignored.").arg(ignored);
    }
    shell::MessageBox(m_pMainFrame.get(), text, shell::MsgKind::Error);
}

// ---- entry point ----------------------------------------------------------------

namespace {

void PrintError(const QString& message)
{
    std::fprintf(stderr, "sleevix: %s\n", message.toLocal8Bit().constData());
}

} // namespace

int RunPrintCommand(const ShellCommand& command)
{
    CSleevixDoc doc;
    QString error;
    if (!doc.ReadFile(QFileInfo(command.file).absoluteFilePath(), &error)) {
        PrintError(error);
        return 1;
    }
    QPrinterInfo info;
    if (command.kind == ShellCommand::FilePrintTo) {
        info = QPrinterInfo::printerInfo(command.printer);
        if (info.isNull()) {
            PrintError(QStringLiteral("Printer \"%1\" was not found.").arg(command.printer));
            return 1;
        }
    } else {
        const PrinterChoice choice = ChooseDefaultPrinter();
        if (!choice.error.isEmpty()) {
            PrintError(choice.error);
            return 1;
        }
        info = QPrinterInfo::printerInfo(choice.printer);
        if (info.isNull()) {
            PrintError(QStringLiteral("Printer \"%1\" was not found.").arg(choice.printer));
            return 1;
        }
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(doc.GetTitle());
    if (!PrintLabel(doc.Data(), printer, &error)) {
        PrintError(error);
        return 1;
    }
    return 0;
}

int RunSleevix(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    // File names are bytes: from argv itself, not arguments(). Everything that
    // can be answered without a display is answered before the application
    // exists (Qt's own options are unknown ones here, refused with the rest).
    const QStringList args = NativeArguments(argc, argv);
    {
        QTextStream out(stdout);
        QTextStream err(stderr);
        if (const std::optional<int> code = RunBuiltinOptions(args, out, err))
            return *code;
    }
    if (IsHeadlessCommand(argc, argv))
        return RunHeadlessCommand(argc, argv);

    const ShellCommand command = ParseShellCommand(args);
    if (command.kind == ShellCommand::Invalid) {
        PrintError(command.error);
        std::fprintf(stderr, "usage: sleevix [FILE.slx]\n"
                             "       sleevix --print FILE.slx\n"
                             "       sleevix --print-to PRINTER FILE.slx\n"
                             "       sleevix --help\n");
        return 2;
    }
    // Printing needs no window: without a display it runs on the offscreen platform.
    const bool printing = command.kind == ShellCommand::FilePrint || command.kind == ShellCommand::FilePrintTo;
    if (printing && !std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(shelltext::kAppName));
    QApplication::setDesktopFileName(QStringLiteral("org.sleevix.Sleevix"));
    QApplication::setWindowIcon(ProgramIcon());

    // Empty when no private place for the socket exists: then each start runs alone.
    const QString channelName = CInstanceChannel::DefaultName();
    switch (command.kind) {
    case ShellCommand::Invalid:
        return 2;
    case ShellCommand::FilePrint:
    case ShellCommand::FilePrintTo:
        return RunPrintCommand(command);
    case ShellCommand::FileOpen:
        // A program already running takes the file; no second window.
        if (!channelName.isEmpty() && CInstanceChannel::SendToRunning(channelName, command.file))
            return 0;
        break;
    case ShellCommand::FileNew:
        break;
    }

    CSleevixApp sleevix;
    if (!sleevix.InitInstance(command))
        return 1;
    if (!channelName.isEmpty())
        sleevix.ListenForOtherInstances(channelName);
    sleevix.GetMainFrame()->ShowAtStart();
    return app.exec();
}
