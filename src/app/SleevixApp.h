#pragma once
// The application object: one document, the main frame with its pages and label
// view, the File and Help commands, the recent-file list, and start-up.
#include "app/RecentFileList.h"
#include "app/ShellCommand.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class CInstanceChannel;
class CMainFrame;
class CSleevixDoc;

class CSleevixApp : public QObject {
    Q_OBJECT
public:
    CSleevixApp();
    ~CSleevixApp() override;

    // Builds the window for command (FileNew or FileOpen). A file that can't be
    // opened is reported and start-up fails (false, no window left).
    bool InitInstance(const ShellCommand& command);

    CSleevixDoc& GetDocument() { return *m_pDocument; }
    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    CRecentFileList& RecentFiles() { return m_recentFiles; }

    // File and Help commands.
    bool OnFileNew();
    bool OnFileOpen();
    bool OnFileSave();
    bool OnFileSaveAs();
    void OnFileMruFile(int index);
    void OnFilePrintSetup();
    // File > Export...: the label at true size to PDF, SVG or PNG.
    void OnFileExport();
    // Dropped files: a label file (.slx) is opened, asking to save first; any
    // other file is taken as the label's picture. Only the first is used.
    void OnFilesDropped(const QStringList& paths);
    void OnAppExit();
    void OnAppAbout();
    void OnHelp();

    // Opens path in place of the current document (asking to save first);
    // false when it could not be opened, leaving the current one as it was.
    bool OpenDocumentFile(const QString& path);
    // As above, but a failure to read is returned in *error instead of shown;
    // false with an empty *error means the user cancelled.
    bool OpenDocumentFile(const QString& path, QString* error);
    // Asks "Save changes to <name>?" when the document is modified; false when
    // the user cancels or saving fails.
    bool SaveModified();
    // Saves to path (an empty path asks for one); reports failure.
    bool DoSave(const QString& path);

    // Accepts files handed over by later starts.
    void ListenForOtherInstances(const QString& name);
    // A file handed over by a later start. Requests arriving close together are
    // opened in one go by OpenQueuedFiles, which reports all failures at once.
    void QueueOpenRequest(const QString& path);
    void OpenQueuedFiles();

private:
    void CreateMainFrame();
    void CreatePages();
    void AfterLoad();
    void UpdateRecentMenu();
    void WriteRecentFiles();

    std::unique_ptr<CSleevixDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    CRecentFileList m_recentFiles;
    CInstanceChannel* m_pChannel = nullptr;
    static constexpr int kOpenCoalesceMs = 200;
    static constexpr qsizetype kMaxPendingOpens = 256;
    QStringList m_pendingOpens;
    int m_nIgnoredOpens = 0;
    bool m_bOpenScheduled = false;
};

// Prints command's file (FilePrint or FilePrintTo) without a window; errors go
// to stderr. Returns the process exit code.
int RunPrintCommand(const ShellCommand& command);

// Entry point: the headless commands (--export, --info, --set) run without a
// window; --print / --print-to print without a window; everything else starts
// the desktop program (or hands its file to the one already running).
int RunSleevix(int argc, char** argv);
