#pragma once
// The main window: menu, the main and zoom toolbars stacked at the top with the
// zoom list inside the second, the status bar with its key indicators, the
// property-page bar docked on the left and the label view in the rest.
#include "app/PrintSheetDlg.h"
#include "view/SleevixView.h"

#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>

class CHiColorToolBar;
class CFormView;
class CSleevixDoc;
class QAction;
class QComboBox;
class QDockWidget;
class QKeyEvent;
class QMimeData;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabWidget;

// The normal geometry of a window inside `available`: `wanted` (invalid for a
// default) shrunk to fit with the frame's margins around it and moved inside,
// never smaller than `minimum`.
QRect FitNormalGeometry(const QRect& wanted, const QRect& available, const QMargins& frame, const QSize& minimum);

class CMainFrame : public QMainWindow, public CViewHost {
    Q_OBJECT
public:
    explicit CMainFrame(CSleevixDoc* doc, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The action of a command id (menu items, toolbar buttons), null when none.
    // The action of command `id`; a command the menus do not define is a
    // programming error and stops the program with a message in every build.
    QAction* Action(int id) const;
    // The same, or nullptr (the toolbars show a disabled button for those).
    QAction* FindAction(int id) const;
    CSleevixView* GetLabelView() const { return m_pView; }
    QComboBox* GetZoomCombo() override { return m_wndZoomCombo; }
    CHiColorToolBar* GetToolBar() const { return m_wndToolBar; }
    CHiColorToolBar* GetZoomBar() const { return m_wndZoomBar; }
    QDockWidget* GetPageBar() const { return m_wndPageBar; }
    QTabWidget* GetPageTabs() const { return m_pPageTabs; }
    QMenu* GetFileMenu() const { return m_pFileMenu; }
    // The status bar panes after the message pane: "CAP", "NUM", "SCRL".
    QList<QLabel*> IndicatorPanes() const { return m_indicators; }
    // The message pane's idle text.
    QLabel* MessagePane() const { return m_pMessagePane; }

    // Puts page into tab index (0 "Label", 1 "Fill", 2 "Image", 3 "Text") in place
    // of what is there; the frame owns it from then on.
    void SetPage(int index, CFormView* page);
    CFormView* GetPage(int index) const;
    // Every page's initial update, then the label view's (after New and Open).
    void InitialUpdateAll();

    // Places the window at its last normal geometry from the settings (or a
    // default), kept inside the screen's free area with room for a window
    // manager's frame, then shows it maximised.
    void ShowAtStart();
    // The last normal (not maximised) geometry, kept in the settings.
    void SaveNormalGeometry() const;

    // Shows the title "Sleevix - <document name>", marked while there are
    // unsaved changes.
    void UpdateTitle();
    // The title as the window shows it ("Sleevix - a.slx*" when modified).
    QString ShownTitle() const;
    // Undo and Redo enabled by what the document can undo; the modified marker.
    void UpdateEditActions();
    // Rebuilds the recent-file entries of the File menu from files.
    void SetRecentFiles(const QStringList& menuTexts);

    // CViewHost
    void ShowPageBar(bool show) override;
    void BeginPreview(QWidget* preview) override;
    void EndPreview(QWidget* preview) override;
    bool PickColor(COLORREF& colour, QWidget* parent) override;
    bool EditFrameProperties(FrameProperties& values, bool enableRound, QWidget* parent) override;
    bool RunPrintDialog(QPrinter& printer, QWidget* parent) override;
    bool RunPrintSetupDialog(QPrinter& printer, QWidget* parent) override;

    // Called before the window closes; returning false keeps it open.
    void SetCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }
    // The key-indicator panes show the lock keys' state now.
    void UpdateIndicators();

    // The local files a drop carries, or none when it carries no file.
    static QStringList DroppedFiles(const QMimeData* data);

signals:
    // The user chose entry index of the recent-file list in the File menu.
    void recentFileChosen(int index);
    // Files were dropped on the window.
    void filesDropped(const QStringList& paths);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool IsOwnUndoKey(QObject* watched, QKeyEvent* key) const;
    void CreateActions();
    void CreateMenu();
    bool CreateToolBar();
    bool CreateZoomBar();
    void CreateStatusBar();
    void CreatePageBar();
    int PageBarWidth() const;
    void KeepPageBarWide();

    CSleevixDoc* m_pDocument;
    QHash<int, QAction*> m_actions;
    // The last Print Sheet, shown again when the dialog is reopened.
    std::optional<CPrintSheetDlg::Sheet> m_lastSheet;

    QComboBox* m_wndZoomCombo = nullptr;
    QFont m_fontZoomCombo;
    CHiColorToolBar* m_wndToolBar = nullptr;
    CHiColorToolBar* m_wndZoomBar = nullptr;
    QDockWidget* m_wndPageBar = nullptr;
    QTabWidget* m_pPageTabs = nullptr;
    QLabel* m_pMessagePane = nullptr;
    QList<QLabel*> m_indicators;
    QMenu* m_pFileMenu = nullptr;
    QAction* m_pRecentAnchor = nullptr; // the separator after the recent files
    QList<QAction*> m_recentActions;

    QStackedWidget* m_pCentral = nullptr;
    CSleevixView* m_pView = nullptr;

    // Bar visibility saved while the preview is shown.
    struct BarState {
        bool toolBar = true;
        bool zoomBar = true;
        bool statusBar = true;
        bool menuBar = true;
    } m_previewSaved;
    bool m_bInPreview = false;
    bool m_bPageBarHeld = false; // hidden by the preview
    bool m_bShownOnce = false;

    std::function<bool()> m_closeGuard;
};
