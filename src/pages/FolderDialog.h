#pragma once
// Lets the user pick a folder: Qt's own directory chooser, opened with a start
// folder selected and a status line under it that shows the current selection's
// path, shortened to 35 characters.
#include <QString>

class QFileDialog;
class QLabel;
class QWidget;

// What the caller can adjust before DoModal.
struct BROWSEINFO {
    QWidget* hwndOwner = nullptr; // no owner when null
    QString lpszTitle;            // the chooser's title
    unsigned ulFlags = 0;
};
constexpr unsigned BIF_STATUSTEXT = 4;

class CFolderDialog {
public:
    // initialFolder may be empty; flags are added to BIF_STATUSTEXT.
    explicit CFolderDialog(const QString& initialFolder = QString(), unsigned flags = 0, QWidget* parent = nullptr);
    ~CFolderDialog();
    CFolderDialog(const CFolderDialog&) = delete;
    CFolderDialog& operator=(const CFolderDialog&) = delete;

    // IDOK with the chosen folder in GetFolderPath, or IDCANCEL.
    int DoModal();
    QString GetFolderPath() const { return m_strFolderPath; }

    // s itself when at most 35 characters long, else its first 35 characters and "...".
    static QString ShortenPath(const QString& s);

    // The chooser while DoModal runs (null otherwise).
    QFileDialog* GetDialog() const { return m_hDialog; }

    BROWSEINFO m_bi;

protected:
    void OnInitialized();
    void OnSelChanged(const QString& path);
    void SetSelection(const QString& path);
    void SetStatusText(const QString& text);

    QString m_strInitialFolder;
    QString m_strFolderPath;
    QFileDialog* m_hDialog = nullptr;
    QLabel* m_pStatusLine = nullptr;
};
