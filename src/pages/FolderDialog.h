#pragma once
// Lets the user pick a folder: Qt's own directory chooser, opened with a start
// folder selected, in a small dialog of ours that adds a status line under it
// showing the current selection's path, shortened to 35 characters.
#include <QString>

class QFileDialog;
class QLabel;
class QWidget;

class CFolderDialog {
public:
    // initialFolder may be empty; owner null gives a dialog without an owner.
    explicit CFolderDialog(const QString& initialFolder = QString(),
                           const QString& title = QStringLiteral("Current Selection"), QWidget* owner = nullptr,
                           bool statusText = true);
    ~CFolderDialog();
    CFolderDialog(const CFolderDialog&) = delete;
    CFolderDialog& operator=(const CFolderDialog&) = delete;

    // IDOK with the chosen folder in GetFolderPath, or IDCANCEL.
    int DoModal();
    QString GetFolderPath() const { return m_strFolderPath; }

    // s itself when at most 35 characters long, else its first 35 characters and "...".
    static QString ShortenPath(const QString& s);

    // The chooser while DoModal runs (null otherwise); it sits inside the dialog
    // that window() gives, beside the status line.
    QFileDialog* GetDialog() const { return m_hDialog; }

protected:
    void OnInitialized();
    void OnSelChanged(const QString& path);
    void SetSelection(const QString& path);
    void SetStatusText(const QString& text);

    QString m_strInitialFolder;
    QString m_strTitle;
    QWidget* m_pOwner = nullptr;
    bool m_bStatusText = true;
    QString m_strFolderPath;
    QFileDialog* m_hDialog = nullptr;
    QLabel* m_pStatusLine = nullptr;
};
