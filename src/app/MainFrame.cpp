#include "app/MainFrame.h"

#include "app/PrintSheetDlg.h"

#include "app/HiColorToolBar.h"
#include "app/LockKeys.h"
#include "doc/SleevixDoc.h"
#include "pages/FramePropertiesDlg.h"
#include "res/Artwork.h"
#include "res/Commands.h"
#include "view/ColorCommands.h"
#include "view/FormView.h"
#include "view/PrintSetupDlg.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "controls/FlatComboBox.h"
using ZoomComboClass = CFlatComboBox;

namespace {

constexpr int kZoomComboWidth = 50;
constexpr int kZoomComboDropHeight = 170;
constexpr int kPageBarWidth = 285;
// Before the window manager has framed the window its frame is unknown: room
// for a title bar and borders of the usual size.
constexpr QMargins kAssumedFrame(8, 32, 8, 8);
// A first start opens the normal window at this part of the free screen.
constexpr double kDefaultShare = 0.8;
// The page bar may be shorter than a page (it scrolls), but shows a few rows.
constexpr int kPageBarMinHeight = 120;

QSettings AppSettings()
{
    return QSettings(QStringLiteral("Brantel/Quorvane"), QStringLiteral("Sleevix"));
}

} // namespace

QRect FitNormalGeometry(const QRect& wanted, const QRect& available, const QMargins& frame, const QSize& minimum)
{
    const QRect room = available.marginsRemoved(frame);
    if (room.width() <= 0 || room.height() <= 0)
        return QRect(available.topLeft(), minimum);
    QRect r = wanted;
    if (!r.isValid()) {
        const QSize size(int(room.width() * kDefaultShare), int(room.height() * kDefaultShare));
        r = QRect(QPoint(), size);
        r.moveCenter(room.center());
    }
    r.setWidth(std::max(std::min(r.width(), room.width()), std::min(minimum.width(), room.width())));
    r.setHeight(std::max(std::min(r.height(), room.height()), std::min(minimum.height(), room.height())));
    r.moveLeft(std::clamp(r.left(), room.left(), room.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), room.top(), room.bottom() + 1 - r.height()));
    return r;
}

CMainFrame::CMainFrame(CSleevixDoc* doc, QWidget* parent) : QMainWindow(parent), m_pDocument(doc)
{
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(ProgramIcon());
    setDockOptions(QMainWindow::AnimatedDocks);

    m_pCentral = new QStackedWidget(this);
    m_pView = new CSleevixView(doc, m_pCentral);
    m_pView->SetHost(this);
    m_pCentral->addWidget(m_pView);
    setCentralWidget(m_pCentral);

    CreateActions();
    CreateMenu();
    CreateToolBar();
    CreateZoomBar();
    CreateStatusBar();
    CreatePageBar();
    UpdateTitle();

    qApp->installEventFilter(this);
    UpdateIndicators();
    // Label files and pictures dropped anywhere on the window.
    setAcceptDrops(true);
}

QStringList CMainFrame::DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_bInPreview && !DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_bInPreview && !DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QStringList files = DroppedFiles(event->mimeData());
    if (m_bInPreview || files.isEmpty())
        return;
    event->acceptProposedAction();
    // Handled once the drag has ended: opening a file may ask questions.
    QTimer::singleShot(0, this, [this, files] { emit filesDropped(files); });
}

CMainFrame::~CMainFrame()
{
    qApp->removeEventFilter(this);
}

QAction* CMainFrame::Action(int id) const
{
    QAction* action = m_actions.value(id, nullptr);
    if (!action)
        qFatal("no action for command %d", id);
    return action;
}

QAction* CMainFrame::FindAction(int id) const
{
    return m_actions.value(id, nullptr);
}

void CMainFrame::CreateActions()
{
    for (const MenuPopupDef& popup : MainMenu()) {
        for (const MenuItemDef& item : popup.items) {
            if (item.id == 0 || item.id == ID_FILE_MRU_FILE1)
                continue;
            const QString full = QString::fromLatin1(item.text);
            const int tab = full.indexOf(QLatin1Char('\t'));
            auto* action = new QAction(tab < 0 ? full : full.left(tab), this);
            if (tab >= 0)
                action->setShortcut(QKeySequence::fromString(full.mid(tab + 1), QKeySequence::PortableText));
            action->setCheckable(item.checkable);
            m_actions.insert(item.id, action);
        }
    }
    // Toolbar-only commands (none at present: the zoom buttons are in the View
    // menu too).
    for (int id : {ID_ZOOM_IN, ID_ZOOM_OUT, ID_ZOOM_ACTUAL, ID_ZOOM_FIT}) {
        if (!m_actions.contains(id))
            m_actions.insert(id, new QAction(CommandToolTip(id), this));
    }
    // Second keys for the same commands, as other programs accept them: "=" is
    // "+" without Shift on most keyboards.
    Action(ID_ZOOM_IN)->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    Action(ID_ZOOM_OUT)->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    Action(ID_EDIT_REDO)
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        it.value()->setStatusTip(CommandPrompt(it.key()));
        it.value()->setToolTip(CommandToolTip(it.key()));
        it.value()->setObjectName(QStringLiteral("command%1").arg(it.key()));
    }

    // The label view's commands go straight to its handlers, so they work
    // whatever has the focus.
    CSleevixView* view = m_pView;
    connect(Action(ID_ZOOM_IN), &QAction::triggered, view, &CSleevixView::OnZoomIn);
    connect(Action(ID_ZOOM_OUT), &QAction::triggered, view, &CSleevixView::OnZoomOut);
    connect(Action(ID_ZOOM_ACTUAL), &QAction::triggered, view, &CSleevixView::OnActualSize);
    connect(Action(ID_ZOOM_FIT), &QAction::triggered, view, &CSleevixView::OnZoomFit);
    connect(Action(ID_VIEW_REFRESH), &QAction::triggered, view, &CSleevixView::OnRefresh);
    connect(Action(ID_FILE_PRINT), &QAction::triggered, view, &CSleevixView::OnFilePrint);
    connect(Action(ID_FILE_PRINT_PREVIEW), &QAction::triggered, view, &CSleevixView::OnFilePrintPreview);
    connect(Action(ID_FILE_PRINT_SHEET), &QAction::triggered, this, [this] {
        CPrintSheetDlg dlg(*m_pDocument, this);
        if (m_lastSheet)
            dlg.Restore(*m_lastSheet);
        dlg.exec();
        m_lastSheet = dlg.Saved();
    });

    connect(Action(ID_EDIT_UNDO), &QAction::triggered, this, [this] { m_pDocument->Undo(); });
    connect(Action(ID_EDIT_REDO), &QAction::triggered, this, [this] { m_pDocument->Redo(); });
    connect(m_pDocument, &CSleevixDoc::historyChanged, this, &CMainFrame::UpdateEditActions);
    connect(m_pDocument, &CSleevixDoc::edited, this, &CMainFrame::UpdateEditActions);
    UpdateEditActions();

    Action(ID_VIEW_TOOLBAR)->setChecked(true);
    Action(ID_VIEW_STATUS_BAR)->setChecked(true);
    Action(ID_VIEW_PAGE_BAR)->setChecked(true);
    connect(Action(ID_VIEW_PAGE_BAR), &QAction::toggled, this,
            [this](bool on) { m_wndPageBar->setVisible(on && !m_bPageBarHeld); });
    connect(Action(ID_VIEW_TOOLBAR), &QAction::toggled, this, [this](bool on) { m_wndToolBar->setVisible(on); });
    connect(Action(ID_VIEW_STATUS_BAR), &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
}

void CMainFrame::CreateMenu()
{
    for (const MenuPopupDef& popup : MainMenu()) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(popup.title));
        if (popup.items.front().id == ID_FILE_NEW)
            m_pFileMenu = menu;
        bool afterRecent = false;
        for (const MenuItemDef& item : popup.items) {
            if (item.id == 0) {
                QAction* sep = menu->addSeparator();
                if (afterRecent) {
                    m_pRecentAnchor = sep;
                    afterRecent = false;
                }
                continue;
            }
            if (item.id == ID_FILE_MRU_FILE1) {
                afterRecent = true;
                continue;
            }
            menu->addAction(Action(item.id));
        }
    }
    SetRecentFiles({});
}

void CMainFrame::SetRecentFiles(const QStringList& menuTexts)
{
    for (QAction* a : std::as_const(m_recentActions)) {
        m_pFileMenu->removeAction(a);
        a->deleteLater();
    }
    m_recentActions.clear();
    if (menuTexts.isEmpty()) {
        // The place of the list shows greyed when there is nothing in it.
        auto* placeholder = new QAction(QLatin1String(shelltext::kRecentFilePlaceholder), this);
        placeholder->setEnabled(false);
        m_pFileMenu->insertAction(m_pRecentAnchor, placeholder);
        m_recentActions.append(placeholder);
        return;
    }
    for (int i = 0; i < menuTexts.size() && i < kRecentFileCount; ++i) {
        auto* action = new QAction(menuTexts.at(i), this);
        action->setStatusTip(CommandPrompt(ID_FILE_MRU_FILE1 + i));
        action->setObjectName(QStringLiteral("command%1").arg(ID_FILE_MRU_FILE1 + i));
        connect(action, &QAction::triggered, this, [this, i] { emit recentFileChosen(i); });
        m_pFileMenu->insertAction(m_pRecentAnchor, action);
        m_recentActions.append(action);
    }
}

bool CMainFrame::CreateToolBar()
{
    m_wndToolBar = new CHiColorToolBar(this);
    m_wndToolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_wndToolBar->setWindowTitle(QStringLiteral("Toolbar"));
    if (!m_wndToolBar->LoadToolBar(ToolBarButtons(IDR_MAINFRAME), [this](int id) { return FindAction(id); }))
        return false;
    m_wndToolBar->SetImageSize(32, 32);
    // The strips are drawn with their own transparency: no key colour.
    m_wndToolBar->m_crMaskNormal = CLR_NONE;
    m_wndToolBar->m_crMaskHot = CLR_NONE;
    m_wndToolBar->m_crMaskDisabled = CLR_NONE;
    // Undo and Redo are the buttons that can be disabled: they show it greyed.
    m_wndToolBar->LoadHiColorImages(IDB_MAINBAR, 0, IDB_MAINBAR_DISABLED, false);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    return true;
}

bool CMainFrame::CreateZoomBar()
{
    m_wndZoomBar = new CHiColorToolBar(this);
    m_wndZoomBar->setObjectName(QStringLiteral("zoomToolBar"));
    m_wndZoomBar->setWindowTitle(QStringLiteral("Zoom"));
    if (!m_wndZoomBar->LoadToolBar(ToolBarButtons(IDR_ZOOMBAR), [this](int id) { return FindAction(id); }))
        return false;
    m_wndZoomBar->SetImageSize(32, 20);
    m_wndZoomBar->m_crMaskNormal = CLR_NONE;
    m_wndZoomBar->m_crMaskHot = CLR_NONE;
    m_wndZoomBar->m_crMaskDisabled = CLR_NONE;
    m_wndZoomBar->LoadHiColorImages(IDB_ZOOMBAR, 0, IDB_ZOOMBAR, false);

    auto* combo = new ZoomComboClass(m_wndZoomBar);
    m_wndZoomCombo = combo;
    combo->setObjectName(QStringLiteral("zoomCombo"));
    // A factor can be typed as well as picked; no completion, which would
    // turn the first digit typed into a list entry.
    combo->setEditable(true);
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setValidator(new QIntValidator(0, 9999, combo));
    for (int v = 25; v <= 1000; v += 25)
        combo->addItem(QString::asprintf("%i", v));
    combo->setCurrentIndex(3);
    // An 11-point face, sized for the screen the box is on.
    m_fontZoomCombo = QFont(QStringLiteral("MS Sans Serif"));
    m_fontZoomCombo.setStyleHint(QFont::SansSerif);
    m_fontZoomCombo.setItalic(false);
    m_fontZoomCombo.setPixelSize(int(std::lround(11.0 * combo->logicalDpiY() / 72.0)));
    combo->setFont(m_fontZoomCombo);
    // Wide enough for the widest entry, in the box and in the list.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setFixedWidth(std::max(kZoomComboWidth, combo->sizeHint().width()));
    combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 2 * combo->view()->frameWidth() +
                                   combo->view()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo));
    combo->setMaxVisibleItems(std::max(1, kZoomComboDropHeight / std::max(1, combo->fontMetrics().height() + 2)));
    combo->SetDropHeight(kZoomComboDropHeight);
    combo->setStatusTip(CommandPrompt(IDC_ZOOM_COMBO));
    combo->setToolTip(CommandToolTip(IDC_ZOOM_COMBO));
    // Reachable with Tab like any other field.
    combo->setFocusPolicy(Qt::StrongFocus);
    m_wndZoomBar->SetButtonWidget(ID_ZOOM_COMBO_PLACE, combo);
    connect(combo, &QComboBox::activated, m_pView, &CSleevixView::OnSelchangeZoomCombo);
    connect(combo->lineEdit(), &QLineEdit::returnPressed, this, [this, combo] {
        if (m_pView->OnZoomTyped(combo->currentText()))
            return;
        QApplication::beep();
        statusBar()->showMessage(QStringLiteral("Type a zoom from 25 to 1000 %."), 5000);
        combo->setEditText(QString::number(std::lround(m_pDocument->Data().m_dZoom * 100)));
    });

    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_wndZoomBar);
    return true;
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    m_pMessagePane = new QLabel(QLatin1String(shelltext::kReady), bar);
    m_pMessagePane->setObjectName(QStringLiteral("messagePane"));
    bar->addWidget(m_pMessagePane, 1);
    const char* names[] = {"CAP", "NUM", "SCRL"};
    const int ids[] = {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    for (int i = 0; i < 3; ++i) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(QStringLiteral("indicator%1").arg(ids[i]));
        pane->setProperty("indicatorText", QString::fromLatin1(names[i]));
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QString::fromLatin1(names[i])) + 12);
        bar->addPermanentWidget(pane);
        m_indicators.append(pane);
    }
}

void CMainFrame::UpdateEditActions()
{
    // Nothing is undone under the preview, which shows the label as it was.
    Action(ID_EDIT_UNDO)->setEnabled(!m_bInPreview && m_pDocument->CanUndo());
    Action(ID_EDIT_REDO)->setEnabled(!m_bInPreview && m_pDocument->CanRedo());
    setWindowModified(m_pDocument->IsModified());
}

QString CMainFrame::ShownTitle() const
{
    QString title = windowTitle();
    title.replace(QLatin1String("[*]"), isWindowModified() ? QStringLiteral("*") : QString());
    return title;
}

bool CMainFrame::IsOwnUndoKey(QObject* watched, QKeyEvent* key) const
{
    // Undo and redo in a field of this window are the document's, not the
    // field's own: one history for everything. Dialogs keep their fields' own.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    const QKeySequence typed(key->keyCombination());
    for (int id : {ID_EDIT_UNDO, ID_EDIT_REDO}) {
        for (const QKeySequence& seq : Action(id)->shortcuts()) {
            if (seq.matches(typed) == QKeySequence::ExactMatch)
                return true;
        }
    }
    return false;
}

void CMainFrame::UpdateIndicators()
{
    bool state[3] = {false, false, false};
    QueryLockKeys(&state[0], &state[1], &state[2]);
    for (int i = 0; i < m_indicators.size() && i < 3; ++i) {
        // An indicator shows its name while its key is locked and stays blank otherwise.
        m_indicators[i]->setText(state[i] ? m_indicators[i]->property("indicatorText").toString() : QString());
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Let the window's Undo / Redo take the key from a text field.
        if (IsOwnUndoKey(watched, static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::FocusOut:
        // A field that loses focus ends its typing step.
        if (qobject_cast<QWidget*>(watched) && static_cast<QWidget*>(watched)->window() == this)
            m_pDocument->EndEditMerge();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // With nothing to undo the key reaches the field: it still is not the
        // field's own undo, which the window's history would not know of.
        if (event->type() == QEvent::KeyPress && IsOwnUndoKey(watched, static_cast<QKeyEvent*>(event)))
            return true;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock)
            QTimer::singleShot(30, this, &CMainFrame::UpdateIndicators);
        break;
    }
    case QEvent::ApplicationActivate:
        QTimer::singleShot(0, this, &CMainFrame::UpdateIndicators);
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::CreatePageBar()
{
    m_wndPageBar = new QDockWidget(this);
    m_wndPageBar->setObjectName(QStringLiteral("pageBar"));
    // No caption: the tabs are the bar's head. It stays docked on the left.
    m_wndPageBar->setTitleBarWidget(new QWidget(m_wndPageBar));
    m_wndPageBar->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_wndPageBar->setAllowedAreas(Qt::LeftDockWidgetArea);

    m_pPageTabs = new QTabWidget(m_wndPageBar);
    m_pPageTabs->setObjectName(QStringLiteral("pageTabs"));
    m_pPageTabs->setTabPosition(QTabWidget::North);
    m_pPageTabs->setIconSize(QSize(16, 16));
    const QList<QPixmap> icons = BuildImageList(LoadBitmapResource(IDB_PAGE_TABS), QSize(16, 16), CLR_NONE);
    for (int i = 0; i < 4; ++i) {
        auto* placeholder = new QWidget(m_pPageTabs);
        const QIcon icon = i < icons.size() ? QIcon(icons.at(i)) : QIcon();
        m_pPageTabs->addTab(placeholder, icon, QLatin1String(shelltext::kPageTitles[i]));
    }
    m_pPageTabs->setCurrentIndex(0);
    // The pane around a page is the page's own window colour, so the flat
    // controls at rest and the space beside a page show one plain background.
    if (auto* stack = m_pPageTabs->findChild<QStackedWidget*>()) {
        stack->setAutoFillBackground(true);
        stack->setBackgroundRole(QPalette::Window);
    }
    m_wndPageBar->setWidget(m_pPageTabs);
    addDockWidget(Qt::LeftDockWidgetArea, m_wndPageBar);
    KeepPageBarWide();
}

void CMainFrame::KeepPageBarWide()
{
    // Never narrower than its tabs: a window made small and then large again
    // would otherwise leave the bar narrow, with tabs behind scroll arrows.
    const int width = PageBarWidth();
    m_wndPageBar->setMinimumWidth(width);
    resizeDocks({m_wndPageBar}, {width}, Qt::Horizontal);
}

int CMainFrame::PageBarWidth() const
{
    // The default width, or enough for all four tabs side by side where the
    // desktop's font makes them wider.
    const int tabs = m_pPageTabs->tabBar()->sizeHint().width();
    return std::max(kPageBarWidth, tabs + 2 * m_pPageTabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4);
}

void CMainFrame::SetPage(int index, CFormView* page)
{
    if (!page || index < 0 || index >= m_pPageTabs->count())
        return;
    QWidget* old = m_pPageTabs->widget(index);
    const QIcon icon = m_pPageTabs->tabIcon(index);
    const QString text = m_pPageTabs->tabText(index);
    const int current = m_pPageTabs->currentIndex();
    m_pPageTabs->removeTab(index);
    // A page keeps the size its controls need; in a window shorter than that
    // the page scrolls instead of pushing the status bar off the screen.
    auto* scroller = new QScrollArea(m_pPageTabs);
    scroller->setObjectName(QStringLiteral("pageScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    // Tab goes to the page's controls (the area scrolls to show each one); the
    // area itself would be a stop that shows nothing.
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(true);
    scroller->setBackgroundRole(QPalette::Window);
    scroller->setWidget(page);
    scroller->setMinimumHeight(kPageBarMinHeight);
    // Narrower than the page it is never: only up and down scrolls.
    scroller->setMinimumWidth(page->minimumSizeHint().expandedTo(page->minimumSize()).width() +
                              scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pPageTabs->insertTab(index, scroller, icon, text);
    page->SetLabelView(m_pView);
    m_pPageTabs->setCurrentIndex(current);
    delete old;
}

CFormView* CMainFrame::GetPage(int index) const
{
    QWidget* tab = m_pPageTabs->widget(index);
    if (auto* scroller = qobject_cast<QScrollArea*>(tab))
        return qobject_cast<CFormView*>(scroller->widget());
    return qobject_cast<CFormView*>(tab);
}

void CMainFrame::InitialUpdateAll()
{
    // The pages and the view show the document as New or Open left it.
    for (int i = 0; i < m_pPageTabs->count(); ++i) {
        if (CFormView* page = GetPage(i))
            page->OnInitialUpdate();
    }
    m_pView->OnInitialUpdate();
}

void CMainFrame::UpdateTitle()
{
    // "[*]" is where the window shows its unsaved-changes marker.
    setWindowTitle(QStringLiteral("%1 - %2[*]").arg(QLatin1String(shelltext::kAppName), m_pDocument->GetTitle()));
    setWindowModified(m_pDocument->IsModified());
}

void CMainFrame::ShowPageBar(bool show)
{
    // Held hidden (during preview) or not; shown again only if the user has not
    // hidden it from the View menu.
    m_bPageBarHeld = !show;
    m_wndPageBar->setVisible(show && Action(ID_VIEW_PAGE_BAR)->isChecked());
}

void CMainFrame::BeginPreview(QWidget* preview)
{
    if (m_bInPreview)
        return;
    m_bInPreview = true;
    m_previewSaved.toolBar = !m_wndToolBar->isHidden();
    m_previewSaved.zoomBar = !m_wndZoomBar->isHidden();
    m_previewSaved.statusBar = !statusBar()->isHidden();
    m_previewSaved.menuBar = !menuBar()->isHidden();
    // The preview brings its own buttons; the bars and the menu step aside. A
    // prompt left from the button that started it would outlive the preview.
    statusBar()->clearMessage();
    m_wndToolBar->hide();
    m_wndZoomBar->hide();
    statusBar()->hide();
    menuBar()->hide();
    m_pCentral->addWidget(preview);
    m_pCentral->setCurrentWidget(preview);
    preview->setFocus();
    UpdateEditActions();
}

void CMainFrame::EndPreview(QWidget* preview)
{
    if (!m_bInPreview)
        return;
    m_bInPreview = false;
    m_pCentral->setCurrentWidget(m_pView);
    m_pCentral->removeWidget(preview);
    m_wndToolBar->setVisible(m_previewSaved.toolBar);
    m_wndZoomBar->setVisible(m_previewSaved.zoomBar);
    statusBar()->setVisible(m_previewSaved.statusBar);
    statusBar()->clearMessage();
    menuBar()->setVisible(m_previewSaved.menuBar);
    Action(ID_VIEW_TOOLBAR)->setChecked(m_previewSaved.toolBar);
    Action(ID_VIEW_STATUS_BAR)->setChecked(m_previewSaved.statusBar);
    UpdateEditActions();
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_bShownOnce) {
        // The dock layout takes sizes only once it has room: give the page bar its
        // default width when the window first appears.
        m_bShownOnce = true;
        KeepPageBarWide();
    }
}

void CMainFrame::ShowAtStart()
{
    QRect saved = AppSettings().value(QStringLiteral("Settings/WindowRect")).toRect();
    const QScreen* screen = QGuiApplication::screenAt(saved.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(FitNormalGeometry(saved, screen->availableGeometry(), kAssumedFrame, minimumSizeHint()));
    showMaximized();
}

void CMainFrame::SaveNormalGeometry() const
{
    const QRect normal = normalGeometry();
    if (normal.isValid())
        AppSettings().setValue(QStringLiteral("Settings/WindowRect"), normal);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    SaveNormalGeometry();
    if (m_pView->IsPreviewActive())
        m_pView->ClosePreview();
    event->accept();
}

// ---- the dialogs the label view's commands open ---------------------------------

bool CMainFrame::PickColor(COLORREF& colour, QWidget* parent)
{
    return RunColorCommand(colour, parent);
}

bool CMainFrame::EditFrameProperties(FrameProperties& values, bool enableRound, QWidget* parent)
{
    return RunFramePropertiesDialog(values, enableRound, parent);
}

bool CMainFrame::RunPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    // One page, nothing to select.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

bool CMainFrame::RunPrintSetupDialog(QPrinter& printer, QWidget* parent)
{
    CPrintSetupDlg dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}
