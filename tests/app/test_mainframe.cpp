#include "app/HiColorToolBar.h"
#include "app/MainFrame.h"
#include "app/ShellDialogs.h"
#include "app/SleevixApp.h"

#include "doc/SleevixDoc.h"
#include "helper_app.h"
#include "res/Commands.h"
#include "view/FormView.h"
#include "view/PrintPreview.h"
#include "view/SleevixView.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Settings go to a private folder for the whole run.
struct TempSettings : ::testing::Environment {
    QTemporaryDir dir;
    void SetUp() override { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path()); }
};
[[maybe_unused]] ::testing::Environment* const kSettings = ::testing::AddGlobalTestEnvironment(new TempSettings);

struct FrameFixture : AppFixture {
    FrameFixture() { Start(); }

    void Show()
    {
        frame->resize(1200, 800);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }

    // The command ids of a toolbar as it shows them: 0 for separators, the zoom
    // box as its control id.
    std::vector<int> ShownIds(QToolBar* bar) const
    {
        std::vector<int> ids;
        for (QAction* a : bar->actions()) {
            if (a->isSeparator()) {
                ids.push_back(0);
                continue;
            }
            if (auto* w = qobject_cast<QWidgetAction*>(a); w && bar->widgetForAction(a) == frame->GetZoomCombo()) {
                ids.push_back(IDC_ZOOM_COMBO);
                continue;
            }
            int found = -1;
            for (int id :
                 {ID_FILE_PRINT_PREVIEW, ID_VIEW_REFRESH, ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_EDIT_UNDO,
                  ID_EDIT_REDO, ID_APP_ABOUT, ID_ZOOM_IN, ID_ZOOM_OUT, ID_ZOOM_ACTUAL, ID_ZOOM_FIT}) {
                if (frame->Action(id) == a)
                    found = id;
            }
            ids.push_back(found);
        }
        return ids;
    }
};

TEST_F(FrameFixture, StartsWithAnUntitledFloppyLabel)
{
    EXPECT_EQ(frame->ShownTitle(), "Sleevix - Untitled");
    EXPECT_FALSE(frame->windowIcon().isNull());
    const CSleevixDoc& doc = app->GetDocument();
    EXPECT_EQ(doc.Data().m_nLabelType, 0);
    EXPECT_EQ(doc.Data().m_nLabelWidth, 700);
    EXPECT_EQ(doc.Data().m_nLabelHeight, 500);
    EXPECT_EQ(doc.Data().m_dZoom, 1.0);
    // The pages act on the frame's label view, whose dialogs the frame provides.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(frame->GetPage(i), nullptr) << i;
        EXPECT_EQ(frame->GetPage(i)->LabelView(), frame->GetLabelView()) << i;
    }
    EXPECT_EQ(frame->GetLabelView()->GetHost(), static_cast<CViewHost*>(frame));
}

TEST_F(FrameFixture, ZoomListHasFortyFactorsWithHundredSelected)
{
    QComboBox* combo = frame->GetZoomCombo();
    ASSERT_EQ(combo->count(), 40);
    EXPECT_EQ(combo->currentText(), "100");
    EXPECT_EQ(combo->itemText(0), "25");
    EXPECT_EQ(combo->itemText(1), "50");
    EXPECT_EQ(combo->itemText(39), "1000");
}

TEST_F(FrameFixture, AZoomTypedIntoTheBoxIsAppliedOnEnter)
{
    Show();
    QComboBox* combo = frame->GetZoomCombo();
    combo->setFocus();
    struct Case {
        const char* typed;
        double zoom; // after Enter
        QString shown;
    };
    const Case cases[] = {
        {"333", 3.33, "333"},                      // not a list entry
        {"1000", 10.0, "1000"},                    // the top
        {"25", 0.25, "25"},                        // the bottom
        {"80", 0.8, "80"},      {"10", 0.8, "80"}, // below the range: nothing changes
        {"2000", 0.8, "80"},                       // above it
        {"x", 0.8, "80"},                          // not a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo, QString::fromLatin1(c.typed));
        QTest::keyClick(combo, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(app->GetDocument().Data().m_dZoom, c.zoom);
        EXPECT_EQ(combo->currentText(), c.shown);
        EXPECT_EQ(combo->count(), 40); // nothing typed joins the list
    }
    // Zoom In steps on from a typed factor.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo, QStringLiteral("333"));
    QTest::keyClick(combo, Qt::Key_Return);
    frame->Action(ID_ZOOM_IN)->trigger();
    EXPECT_DOUBLE_EQ(app->GetDocument().Data().m_dZoom, 3.58);

    // Every entry fits, in the box and in the open list.
    const QFontMetrics fm(combo->font());
    const int widest = fm.horizontalAdvance(QStringLiteral("1000"));
    EXPECT_GE(combo->lineEdit()->width(), widest);
    EXPECT_GE(combo->view()->minimumWidth(), combo->view()->sizeHintForColumn(0));
}

TEST_F(FrameFixture, ToolbarsHoldTheirButtonsInOrder)
{
    const std::vector<int> main = {
        ID_FILE_PRINT_PREVIEW, ID_VIEW_REFRESH, 0, ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0,
        ID_EDIT_UNDO,          ID_EDIT_REDO,    0, ID_APP_ABOUT};
    const std::vector<int> zoom = {ID_ZOOM_IN, ID_ZOOM_OUT, IDC_ZOOM_COMBO, ID_ZOOM_ACTUAL, ID_ZOOM_FIT};
    EXPECT_EQ(ShownIds(frame->GetToolBar()), main);
    EXPECT_EQ(ShownIds(frame->GetZoomBar()), zoom);
    EXPECT_EQ(frame->GetToolBar()->iconSize(), QSize(32, 32));
    EXPECT_EQ(frame->GetZoomBar()->iconSize(), QSize(32, 20));

    Show();
    // Both at the top, the zoom bar in the row below the main bar.
    EXPECT_EQ(frame->toolBarArea(frame->GetToolBar()), Qt::TopToolBarArea);
    EXPECT_EQ(frame->toolBarArea(frame->GetZoomBar()), Qt::TopToolBarArea);
    EXPECT_GE(frame->GetZoomBar()->y(), frame->GetToolBar()->geometry().bottom());
    EXPECT_TRUE(frame->GetZoomCombo()->isVisible());
}

TEST_F(FrameFixture, MenuItemsAndAccelerators)
{
    QStringList titles;
    for (QAction* a : frame->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Help"}));

    QStringList file;
    for (QAction* a : frame->GetFileMenu()->actions())
        file << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(file,
              QStringList({"&New", "&Open...", "&Save", "Save &As...", "&Export...", "-", "&Print...", "Print Pre&view",
                           "Print S&heet...", "P&rint Setup...", "-", "Recent File", "-", "E&xit"}));

    struct Key {
        int id;
        const char* sequence;
    };
    for (Key k : {Key{ID_FILE_NEW, "Ctrl+N"}, Key{ID_FILE_OPEN, "Ctrl+O"}, Key{ID_FILE_SAVE, "Ctrl+S"},
                  Key{ID_FILE_PRINT, "Ctrl+P"}})
        EXPECT_EQ(frame->Action(k.id)->shortcut(), QKeySequence(QString::fromLatin1(k.sequence))) << k.id;
    EXPECT_EQ(frame->Action(ID_VIEW_TOOLBAR)->text(), "&Toolbar");
    EXPECT_EQ(frame->Action(ID_VIEW_STATUS_BAR)->text(), "&Status Bar");
    EXPECT_EQ(frame->Action(ID_VIEW_REFRESH)->text(), "&Refresh");
    EXPECT_EQ(frame->Action(ID_HELP_CONTENTS)->text(), "Help");
    EXPECT_EQ(frame->Action(ID_APP_ABOUT)->text(), "&About Sleevix...");
}

TEST_F(FrameFixture, StatusBarShowsReadyAndThePromptUnderThePointer)
{
    Show();
    EXPECT_EQ(frame->MessagePane()->text(), "Ready");
    const QList<QLabel*> panes = frame->IndicatorPanes();
    ASSERT_EQ(panes.size(), 3);
    EXPECT_EQ(panes[0]->objectName(), "indicator59137");
    EXPECT_EQ(panes[1]->objectName(), "indicator59138");
    EXPECT_EQ(panes[2]->objectName(), "indicator59139");
    EXPECT_LT(frame->MessagePane()->x(), panes[0]->x());
    EXPECT_LT(panes[0]->x(), panes[1]->x());
    EXPECT_LT(panes[1]->x(), panes[2]->x());

    QWidget* refresh = frame->GetToolBar()->widgetForAction(frame->Action(ID_VIEW_REFRESH));
    QTest::mouseMove(refresh);
    QApplication::processEvents();
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Refresh screen");
    EXPECT_EQ(refresh->toolTip(), "Refresh screen");
    QWidget* zoomIn = frame->GetZoomBar()->widgetForAction(frame->Action(ID_ZOOM_IN));
    QTest::mouseMove(zoomIn);
    QApplication::processEvents();
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Zoom In");
}

TEST_F(FrameFixture, PageBarDocksLeftWithFourIconTabs)
{
    Show();
    QDockWidget* bar = frame->GetPageBar();
    EXPECT_EQ(frame->dockWidgetArea(bar), Qt::LeftDockWidgetArea);
    EXPECT_NEAR(bar->width(), 285, 20);
    QTabWidget* tabs = frame->GetPageTabs();
    ASSERT_EQ(tabs->count(), 4);
    const char* titles[] = {"Label", "Fill", "Image", "Text"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs->tabText(i), titles[i]);
        EXPECT_FALSE(tabs->tabIcon(i).isNull()) << i;
    }
    EXPECT_EQ(tabs->iconSize(), QSize(16, 16));
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::North);
    EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(FrameFixture, ToolbarToggleHidesTheMainToolbarOnly)
{
    Show();
    frame->Action(ID_VIEW_TOOLBAR)->trigger();
    EXPECT_FALSE(frame->GetToolBar()->isVisible());
    EXPECT_TRUE(frame->GetZoomBar()->isVisible());
    frame->Action(ID_VIEW_TOOLBAR)->trigger();
    EXPECT_TRUE(frame->GetToolBar()->isVisible());

    frame->Action(ID_VIEW_STATUS_BAR)->trigger();
    EXPECT_FALSE(frame->statusBar()->isVisible());
    frame->Action(ID_VIEW_STATUS_BAR)->trigger();
    EXPECT_TRUE(frame->statusBar()->isVisible());
}

// A page with an edit field that takes the focus away from the view.
class EditPage : public CFormView {
public:
    explicit EditPage(CSleevixDoc* doc) : CFormView(doc), edit(new QLineEdit(this))
    {
        (new QVBoxLayout(this))->addWidget(edit);
    }
    void OnInitialUpdate() override { ++initialUpdates; }
    QLineEdit* edit;
    int initialUpdates = 0;
};

TEST_F(FrameFixture, ZoomWorksWhateverHasTheFocus)
{
    auto* page = new EditPage(&app->GetDocument());
    frame->SetPage(0, page);
    EXPECT_EQ(frame->GetPage(0), page);
    EXPECT_EQ(frame->GetPageTabs()->tabText(0), "Label");
    Show();
    frame->activateWindow();
    page->edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), page->edit);

    QTest::mouseClick(frame->GetZoomBar()->widgetForAction(frame->Action(ID_ZOOM_IN)), Qt::LeftButton);
    EXPECT_EQ(app->GetDocument().Data().m_dZoom, 1.25);
    EXPECT_EQ(frame->GetZoomCombo()->currentText(), "125");
    EXPECT_EQ(QApplication::focusWidget(), page->edit);

    QTest::mouseClick(frame->GetZoomBar()->widgetForAction(frame->Action(ID_ZOOM_ACTUAL)), Qt::LeftButton);
    EXPECT_EQ(app->GetDocument().Data().m_dZoom, 1.0);
    EXPECT_EQ(frame->GetZoomCombo()->currentText(), "100");

    // Picking a factor in the list with the keyboard.
    QTest::keyClick(frame->GetZoomCombo(), Qt::Key_Up);
    EXPECT_EQ(frame->GetZoomCombo()->currentText(), "75");
    EXPECT_EQ(app->GetDocument().Data().m_dZoom, 0.75);
}

TEST_F(FrameFixture, NewRunsEveryInitialUpdate)
{
    auto* page = new EditPage(&app->GetDocument());
    frame->SetPage(2, page);
    app->GetDocument().Edit([](CLabelData& d) { d.m_dZoom = 3.0; });
    frame->Action(ID_FILE_NEW)->trigger();
    EXPECT_EQ(page->initialUpdates, 1);
    EXPECT_EQ(app->GetDocument().Data().m_dZoom, 1.0);
    EXPECT_EQ(frame->GetZoomCombo()->currentText(), "100");
}

TEST_F(FrameFixture, HelpIsNotAvailable)
{
    frame->Action(ID_HELP_CONTENTS)->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Not available in this version.");
    EXPECT_EQ(messages[0].kind, shell::MsgKind::Information);
}

TEST_F(FrameFixture, PreviewTakesTheViewsPlaceAndGivesItBack)
{
    Show();
    QDockWidget* bar = frame->GetPageBar();
    const QRect barGeometry = bar->geometry();
    auto* central = qobject_cast<QStackedWidget*>(frame->centralWidget());
    ASSERT_NE(central, nullptr);

    // As when the pointer rests on the button that starts the preview.
    frame->statusBar()->showMessage(frame->Action(ID_FILE_PRINT_PREVIEW)->statusTip());
    frame->Action(ID_FILE_PRINT_PREVIEW)->trigger();
    QApplication::processEvents();
    CSleevixView* view = frame->GetLabelView();
    ASSERT_TRUE(view->IsPreviewActive());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(frame->GetToolBar()->isVisible());
    EXPECT_FALSE(frame->GetZoomBar()->isVisible());
    EXPECT_FALSE(frame->statusBar()->isVisible());
    EXPECT_EQ(central->currentWidget(), view->GetPreviewPane());
    EXPECT_EQ(view->GetPreviewPane()->PageCount(), 1);

    QPushButton* close = nullptr;
    for (QPushButton* b : view->GetPreviewPane()->findChildren<QPushButton*>()) {
        if (b->text() == "&Close")
            close = b;
    }
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(view->IsPreviewActive());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry(), barGeometry);
    EXPECT_TRUE(frame->GetToolBar()->isVisible());
    EXPECT_TRUE(frame->GetZoomBar()->isVisible());
    EXPECT_TRUE(frame->statusBar()->isVisible());
    EXPECT_TRUE(frame->statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(frame->MessagePane()->isVisible());
    EXPECT_EQ(central->currentWidget(), view);
}

TEST_F(FrameFixture, PreviewKeepsABarTheUserHid)
{
    Show();
    frame->Action(ID_VIEW_TOOLBAR)->trigger();
    frame->Action(ID_FILE_PRINT_PREVIEW)->trigger();
    frame->GetLabelView()->ClosePreview();
    QApplication::processEvents();
    EXPECT_FALSE(frame->GetToolBar()->isVisible());
    EXPECT_FALSE(frame->Action(ID_VIEW_TOOLBAR)->isChecked());
    EXPECT_TRUE(frame->GetZoomBar()->isVisible());
}

} // namespace

TEST(NormalGeometry, FitsTheFreeScreenWithItsFrame)
{
    const QRect screen(0, 0, 1600, 1000);
    const QMargins frame(1, 20, 1, 1);
    const QSize minimum(300, 280);
    struct Case {
        const char* name;
        QRect wanted;
        QRect expected; // invalid: only "inside" is checked
    };
    const Case cases[] = {
        {"first start", QRect(), QRect()},
        {"fits as it is", QRect(100, 80, 700, 500), QRect(100, 80, 700, 500)},
        {"the whole screen", QRect(0, 0, 1600, 1000), QRect(1, 20, 1598, 979)},
        {"off the top left", QRect(-300, -200, 800, 600), QRect(1, 20, 800, 600)},
        {"off the bottom right", QRect(1500, 900, 800, 600), QRect(799, 399, 800, 600)},
        {"smaller than the contents", QRect(50, 60, 100, 90), QRect(50, 60, 300, 280)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect r = FitNormalGeometry(c.wanted, screen, frame, minimum);
        EXPECT_TRUE(screen.contains(r.marginsAdded(frame)))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        if (c.expected.isValid())
            EXPECT_EQ(r, c.expected);
        else
            EXPECT_TRUE(r.width() >= minimum.width() && r.height() >= minimum.height());
    }
}

TEST_F(FrameFixture, StartRestoresTheLastNormalGeometryAndCloseKeepsIt)
{
    QSettings settings(QStringLiteral("Brantel/Quorvane"), QStringLiteral("Sleevix"));
    const QRect screen = frame->screen()->availableGeometry();
    const QRect normal(screen.topLeft() + QPoint(20, 40), frame->minimumSizeHint().expandedTo(QSize(420, 320)));
    ASSERT_TRUE(screen.adjusted(20, 40, -40, -40).contains(normal));
    settings.setValue("Settings/WindowRect", normal);
    frame->ShowAtStart();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    EXPECT_EQ(frame->normalGeometry(), normal);

    // A geometry larger than the screen comes back inside it.
    frame->hide();
    settings.setValue("Settings/WindowRect",
                      QRect(screen.x() - 50, screen.y() - 40, screen.width() + 400, screen.height() + 300));
    frame->setWindowState(Qt::WindowNoState);
    frame->ShowAtStart();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    EXPECT_TRUE(screen.contains(frame->normalGeometry()));
    EXPECT_GT(frame->normalGeometry().y(), screen.y()) << "room for the title bar";

    frame->setWindowState(Qt::WindowNoState);
    frame->setGeometry(normal.translated(10, 5));
    QApplication::processEvents();
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(
        QSettings(QStringLiteral("Brantel/Quorvane"), QStringLiteral("Sleevix")).value("Settings/WindowRect").toRect(),
        normal.translated(10, 5));
}

TEST_F(FrameFixture, AShortWindowKeepsItsStatusBarAndScrollsThePage)
{
    Show();
    // Shorter than the Label page, as a 1920x1080 screen at 200 % gives.
    frame->resize(900, 420);
    QApplication::processEvents();
    EXPECT_EQ(frame->height(), 420);
    EXPECT_LE(frame->statusBar()->geometry().bottom(), frame->height());
    EXPECT_TRUE(frame->statusBar()->isVisible());
    auto* scroller = qobject_cast<QScrollArea*>(frame->GetPageTabs()->currentWidget());
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->widget(), frame->GetPage(0));
    EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0);
    // Tall enough, and the page shows whole.
    frame->resize(900, 900);
    QApplication::processEvents();
    EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0);
}

TEST_F(FrameFixture, PageBarShowsAllItsTabsAfterTheWindowWasSmall)
{
    Show();
    frame->resize(300, 300);
    QApplication::processEvents();
    frame->resize(1600, 1000);
    QApplication::processEvents();
    QTabBar* tabs = frame->GetPageTabs()->tabBar();
    EXPECT_GE(tabs->width(), tabs->sizeHint().width());
    for (QToolButton* arrow : tabs->findChildren<QToolButton*>())
        EXPECT_FALSE(arrow->isVisible());
}
