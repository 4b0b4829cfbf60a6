// The editor's everyday commands in the whole window: undo and redo through the
// pages and the keyboard, the unsaved-changes marker in the title, the zoom keys
// and Fit to Window, dropped files, the page bar toggle and the shortcuts.
#include "app/HiColorToolBar.h"
#include "app/MainFrame.h"
#include "app/PrintSheetDlg.h"
#include "app/ShellDialogs.h"
#include "app/SleevixApp.h"
#include "controls/FlatComboBox.h"
#include "controls/FlatEdit.h"
#include "doc/SleevixDoc.h"
#include "doc_setup.h"
#include "helper_app.h"
#include "pages/BackImageFrm.h"
#include "pages/FramePropFrm.h"
#include "pages/LabelTextFrm.h"
#include "res/Commands.h"
#include "test_names.h"
#include "view/SleevixView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <functional>
#include <memory>

namespace {

struct EditingFixture : AppFixture {
    EditingFixture()
    {
        saveChangesAnswer = shell::Answer::DontSave;
        Start();
        doc = &app->GetDocument();
        view = frame->GetLabelView();
    }

    void Show()
    {
        frame->resize(1100, 760);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    template <class Page> Page* ShowPage(int index)
    {
        frame->GetPageTabs()->setCurrentIndex(index);
        return qobject_cast<Page*>(frame->GetPage(index));
    }
    // A key the way a user presses it: to the widget with the focus.
    static void Press(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        QTest::keyClick(target, Qt::Key(key), mods);
    }
    // The colour at the label's centre as the view draws it now.
    QRgb CentrePixel() const
    {
        const QImage img = view->viewport()->grab().toImage();
        return img.pixel(img.width() / 2, img.height() / 2);
    }

    CSleevixDoc* doc = nullptr;
    CSleevixView* view = nullptr;
};

// ---- commands, menus and keys ----------------------------------------------------

struct ShortcutCase {
    const char* name;
    int id;
    const char* menu;
    std::vector<const char*> keys;
};

class EditingShortcuts : public EditingFixture, public ::testing::WithParamInterface<ShortcutCase> { };

TEST_P(EditingShortcuts, CommandIsInItsMenuWithItsKeys)
{
    const ShortcutCase& c = GetParam();
    QAction* action = frame->Action(c.id);
    QMenu* menu = nullptr;
    for (QAction* top : frame->menuBar()->actions()) {
        if (top->text() == QLatin1String(c.menu))
            menu = top->menu();
    }
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().contains(action));
    QStringList expected;
    for (const char* k : c.keys)
        expected << QString::fromLatin1(k);
    QStringList shown;
    for (const QKeySequence& k : action->shortcuts())
        shown << k.toString(QKeySequence::PortableText);
    EXPECT_EQ(shown, expected);
    // Every command has a status-bar prompt of its own.
    EXPECT_FALSE(action->statusTip().isEmpty());
    EXPECT_NE(action->statusTip(), action->text());
}

INSTANTIATE_TEST_SUITE_P(Commands, EditingShortcuts,
                         ::testing::Values(ShortcutCase{"Undo", ID_EDIT_UNDO, "&Edit", {"Ctrl+Z"}},
                                           ShortcutCase{"Redo", ID_EDIT_REDO, "&Edit", {"Ctrl+Shift+Z", "Ctrl+Y"}},
                                           ShortcutCase{"SaveAs", ID_FILE_SAVE_AS, "&File", {"Ctrl+Shift+S"}},
                                           ShortcutCase{"Export", ID_FILE_EXPORT, "&File", {}},
                                           ShortcutCase{"Exit", ID_APP_EXIT, "&File", {"Ctrl+Q"}},
                                           ShortcutCase{"ZoomIn", ID_ZOOM_IN, "&View", {"Ctrl++", "Ctrl+="}},
                                           ShortcutCase{"ZoomOut", ID_ZOOM_OUT, "&View", {"Ctrl+-"}},
                                           ShortcutCase{"ActualSize", ID_ZOOM_ACTUAL, "&View", {"Ctrl+0"}},
                                           ShortcutCase{"FitToWindow", ID_ZOOM_FIT, "&View", {}},
                                           ShortcutCase{"PageBar", ID_VIEW_PAGE_BAR, "&View", {}}),
                         NameMember());

TEST_F(EditingFixture, ToolbarsCarryUndoRedoAndFitToWindow)
{
    QToolBar* main = frame->GetToolBar();
    QToolBar* zoom = frame->GetZoomBar();
    for (int id : {ID_EDIT_UNDO, ID_EDIT_REDO})
        EXPECT_TRUE(main->actions().contains(frame->Action(id))) << id;
    EXPECT_TRUE(zoom->actions().contains(frame->Action(ID_ZOOM_FIT)));
    // Drawn like the other buttons: an image of the bar's size.
    for (int id : {ID_EDIT_UNDO, ID_EDIT_REDO, ID_ZOOM_FIT}) {
        const QIcon icon = frame->Action(id)->icon();
        ASSERT_FALSE(icon.isNull()) << id;
        const QSize size = id == ID_ZOOM_FIT ? QSize(32, 20) : QSize(32, 32);
        EXPECT_EQ(icon.pixmap(size).size(), size) << id;
    }
    // With nothing to undo the buttons show it: greyed, not their colours.
    ASSERT_FALSE(frame->Action(ID_EDIT_UNDO)->isEnabled());
    const QImage disabled = frame->Action(ID_EDIT_UNDO)->icon().pixmap(32, 32, QIcon::Disabled).toImage();
    const QImage normal = frame->Action(ID_EDIT_UNDO)->icon().pixmap(32, 32, QIcon::Normal).toImage();
    EXPECT_NE(disabled, normal);
    int coloured = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QColor c = disabled.pixelColor(x, y);
            coloured += c.alpha() > 0 && (c.red() != c.green() || c.green() != c.blue());
        }
    EXPECT_EQ(coloured, 0);
}

TEST_F(EditingFixture, ZoomKeysWorkFromTheView)
{
    Show();
    view->setFocus();
    struct Step {
        int key;
        double zoom;
    };
    for (Step s : {Step{Qt::Key_Plus, 1.25}, Step{Qt::Key_Equal, 1.5}, Step{Qt::Key_Minus, 1.25}, Step{Qt::Key_0, 1.0},
                   Step{Qt::Key_Minus, 0.75}}) {
        Press(view, s.key);
        EXPECT_EQ(doc->Data().m_dZoom, s.zoom) << s.key;
        EXPECT_EQ(frame->GetZoomCombo()->currentText(), QString::number(int(s.zoom * 100)));
    }
    // Zooming is no edit.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(frame->Action(ID_EDIT_UNDO)->isEnabled());
}

TEST_F(EditingFixture, ZoomListIsReachedWithTab)
{
    Show();
    view->setFocus();
    bool reached = false;
    for (int i = 0; i < 100 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = QApplication::focusWidget() == frame->GetZoomCombo();
    }
    EXPECT_TRUE(reached);
}

TEST_F(EditingFixture, FitToWindowPicksTheLargestListZoomThatFits)
{
    Show();
    SetUpFields(*doc)->m_nShadowOffset = 30;
    for (int size : {0, 1}) {
        frame->resize(size ? 700 : 1400, size ? 520 : 900);
        QApplication::processEvents();
        frame->Action(ID_ZOOM_FIT)->trigger();
        const double z = doc->Data().m_dZoom;
        EXPECT_EQ(z, CSleevixView::FitZoom(view->maximumViewportSize(), doc->Data().m_nLabelWidth,
                                           doc->Data().m_nLabelHeight, doc->Data().m_nShadowOffset));
        EXPECT_GT(z, 0.25);
        QApplication::processEvents();
        // All of it is in sight: nothing to scroll.
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << z;
        EXPECT_EQ(view->verticalScrollBar()->maximum(), 0) << z;
        // One step more would not fit.
        SetUpFields(*doc)->m_dZoom = z + 0.25;
        view->Invalidate();
        QApplication::processEvents();
        EXPECT_TRUE(view->horizontalScrollBar()->maximum() > 0 || view->verticalScrollBar()->maximum() > 0 ||
                    (doc->Data().m_nLabelWidth + 2 * doc->Data().m_nShadowOffset) * (z + 0.25) * 96 / 254 >
                        view->maximumViewportSize().width() ||
                    (doc->Data().m_nLabelHeight + 2 * doc->Data().m_nShadowOffset) * (z + 0.25) * 96 / 254 >
                        view->maximumViewportSize().height())
            << z;
        EXPECT_EQ(frame->GetZoomCombo()->currentText(), QString::number(int(z * 100)));
    }
}

TEST_F(EditingFixture, PageBarEntryHidesAndShowsTheBar)
{
    Show();
    QAction* toggle = frame->Action(ID_VIEW_PAGE_BAR);
    QDockWidget* bar = frame->GetPageBar();
    ASSERT_TRUE(toggle->isCheckable());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(bar->isVisible());
    toggle->trigger();
    EXPECT_FALSE(bar->isVisible());
    // Preview ending does not bring back a bar the user hid.
    frame->ShowPageBar(false);
    frame->ShowPageBar(true);
    EXPECT_FALSE(bar->isVisible());
    toggle->trigger();
    EXPECT_TRUE(bar->isVisible());
}

// ---- undo and redo -----------------------------------------------------------------

TEST_F(EditingFixture, TypingIsOneStepAndTheWindowUndoesItFromTheField)
{
    Show();
    // A still clock: however slowly this machine types, no pause ends the step.
    doc->History().SetClock([] { return std::int64_t(5000); });
    auto* page = ShowPage<CLabelTextFrm>(3);
    ASSERT_NE(page, nullptr);
    QPlainTextEdit* edit = page->findChild<QPlainTextEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, "Side A");
    EXPECT_EQ(doc->Data().m_strText, "Side A");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(frame->ShownTitle(), "Sleevix - Untitled*");
    EXPECT_TRUE(frame->Action(ID_EDIT_UNDO)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_EDIT_REDO)->isEnabled());

    // Ctrl+Z in the text box is the window's Undo: the whole word goes.
    Press(edit, Qt::Key_Z);
    EXPECT_EQ(doc->Data().m_strText, "");
    EXPECT_EQ(edit->toPlainText(), "");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(frame->ShownTitle(), "Sleevix - Untitled");
    EXPECT_FALSE(frame->Action(ID_EDIT_UNDO)->isEnabled());

    Press(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(doc->Data().m_strText, "Side A");
    EXPECT_EQ(edit->toPlainText(), "Side A");
    EXPECT_TRUE(doc->IsModified());

    // Leaving the field ends the step: more typing is a step of its own.
    view->setFocus();
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, "B");
    EXPECT_EQ(doc->Data().m_strText, "Side AB");
    Press(edit, Qt::Key_Z);
    EXPECT_EQ(doc->Data().m_strText, "Side A");
    Press(edit, Qt::Key_Y);
    EXPECT_EQ(doc->Data().m_strText, "Side AB");
}

TEST_F(EditingFixture, UndoInTheTextBoxLeavesTheCaretWhereTheChangeWas)
{
    Show();
    doc->History().SetClock([] { return std::int64_t(5000); });
    auto* page = ShowPage<CLabelTextFrm>(3);
    ASSERT_NE(page, nullptr);
    QPlainTextEdit* edit = page->findChild<QPlainTextEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, "Side A");
    view->setFocus();
    edit->setFocus();
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(4);
    edit->setTextCursor(cursor);
    QTest::keyClicks(edit, "XY");
    ASSERT_EQ(doc->Data().m_strText, "SideXY A");
    ASSERT_EQ(edit->textCursor().position(), 6);

    // The caret after the change goes back to where the change was.
    Press(edit, Qt::Key_Z);
    EXPECT_EQ(edit->toPlainText(), "Side A");
    EXPECT_EQ(edit->textCursor().position(), 4);

    // A caret before the change stays where it is.
    cursor.setPosition(2);
    edit->setTextCursor(cursor);
    Press(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit->toPlainText(), "SideXY A");
    EXPECT_EQ(edit->textCursor().position(), 2);

    // The document's own Undo, from outside the box, does the same.
    cursor.setPosition(8);
    edit->setTextCursor(cursor);
    doc->Undo();
    EXPECT_EQ(edit->toPlainText(), "Side A");
    EXPECT_EQ(edit->textCursor().position(), 4);
}

TEST_F(EditingFixture, PrintSheetShowsTheLastSheetWhenReopened)
{
    Show();
    const QString other = dir.filePath("back.slx");
    {
        CSleevixDoc back;
        back.OnNewDocument();
        SetUpFields(back)->m_nLabelType = 3;
        ASSERT_TRUE(back.WriteFile(other, nullptr));
    }
    // The dialog is modal: each step runs once it is up, then closes it.
    const auto inSheet = [this](const std::function<void(CPrintSheetDlg&)>& step) {
        bool ran = false;
        QTimer::singleShot(0, frame, [&] {
            auto* dlg = qobject_cast<CPrintSheetDlg*>(QApplication::activeModalWidget());
            if (dlg) {
                step(*dlg);
                ran = true;
                dlg->reject();
            }
        });
        frame->Action(ID_FILE_PRINT_SHEET)->trigger();
        EXPECT_TRUE(ran);
    };
    inSheet([&](CPrintSheetDlg& dlg) {
        dlg.m_chooseDocuments = [&] { return QStringList{other}; };
        dlg.OnAdd();
        dlg.CopiesBox()->setValue(3);
        dlg.PaperBox()->setCurrentIndex(1);
        dlg.LandscapeBox()->setChecked(true);
        dlg.MarginBox()->setValue(6.5);
        dlg.GapBox()->setValue(2.0);
        dlg.MarksBox()->setChecked(true);
    });
    inSheet([&](CPrintSheetDlg& dlg) {
        ASSERT_EQ(dlg.Entries().size(), 2u);
        EXPECT_EQ(dlg.Entries()[1].doc->m_nLabelType, 3);
        EXPECT_EQ(dlg.Entries()[1].copies, 3);
        EXPECT_EQ(dlg.List()->count(), 2);
        EXPECT_EQ(dlg.SelectedRow(), 1);
        EXPECT_EQ(dlg.CopiesBox()->value(), 3);
        EXPECT_EQ(dlg.PaperBox()->currentIndex(), 1);
        EXPECT_TRUE(dlg.LandscapeBox()->isChecked());
        EXPECT_EQ(dlg.MarginBox()->value(), 6.5);
        EXPECT_EQ(dlg.GapBox()->value(), 2.0);
        EXPECT_TRUE(dlg.MarksBox()->isChecked());
        // The layout is that of the sheet shown, not of the defaults.
        EXPECT_EQ(dlg.Options().marginMm, 6.5);
        EXPECT_TRUE(dlg.Paper().landscape);
    });
}

TEST_F(EditingFixture, LabelTypeAndPlacementUndoWithTheirControlsAndDrawing)
{
    Show();
    auto* label = ShowPage<CFramePropFrm>(0);
    ASSERT_NE(label, nullptr);
    const QRgb before = CentrePixel();
    label->m_cboLabelType->setFocus();
    QTest::keyClick(label->m_cboLabelType, Qt::Key_Down); // "Audio Casette"
    ASSERT_EQ(doc->Data().m_nLabelType, 1);
    ASSERT_EQ(doc->Data().m_nLabelWidth, 800);
    ASSERT_EQ(doc->Data().m_nLineCount, 0);

    auto* image = ShowPage<CBackImageFrm>(2);
    ASSERT_NE(image, nullptr);
    QTest::mouseClick(image->m_btnStretch, Qt::LeftButton);
    ASSERT_EQ(doc->Data().m_nImageMode, 1);
    EXPECT_EQ(doc->History().UndoCount(), 2);

    frame->Action(ID_EDIT_UNDO)->trigger();
    EXPECT_EQ(doc->Data().m_nImageMode, 3);
    EXPECT_TRUE(image->m_btnNone->isChecked());
    frame->Action(ID_EDIT_UNDO)->trigger();
    EXPECT_EQ(doc->Data().m_nLabelType, 0);
    EXPECT_EQ(doc->Data().m_nLabelWidth, 700);
    EXPECT_EQ(doc->Data().m_nLineCount, 3);
    EXPECT_EQ(label->m_cboLabelType->currentIndex(), 0);
    EXPECT_EQ(label->m_editWidth->LineEdit()->text(), "70");
    EXPECT_FALSE(doc->IsModified());
    QApplication::processEvents();
    EXPECT_EQ(CentrePixel(), before);

    frame->Action(ID_EDIT_REDO)->trigger();
    EXPECT_EQ(doc->Data().m_nLabelType, 1);
    EXPECT_EQ(label->m_editWidth->LineEdit()->text(), "80");
}

TEST_F(EditingFixture, SavedStateAndNewAndOpen)
{
    Show();
    doc->Edit([&](CLabelData& d) { d.m_nLineCount = 1; });
    const QString path = Path("a.slx");
    ASSERT_TRUE(app->DoSave(path));
    EXPECT_EQ(frame->ShownTitle(), "Sleevix - a.slx");
    doc->Edit([&](CLabelData& d) { d.m_nLineCount = 2; });
    EXPECT_EQ(frame->ShownTitle(), "Sleevix - a.slx*");
    frame->Action(ID_EDIT_UNDO)->trigger();
    EXPECT_EQ(frame->ShownTitle(), "Sleevix - a.slx");
    frame->Action(ID_EDIT_UNDO)->trigger();
    EXPECT_EQ(frame->ShownTitle(), "Sleevix - a.slx*");

    // Open and New start with nothing to undo.
    ASSERT_TRUE(app->OpenDocumentFile(path));
    EXPECT_FALSE(frame->Action(ID_EDIT_UNDO)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_EDIT_REDO)->isEnabled());
    EXPECT_EQ(doc->Data().m_nLineCount, 1);
    doc->Edit([&](CLabelData& d) { d.m_nLineCount = 4; });
    ASSERT_TRUE(app->OnFileNew());
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_FALSE(frame->Action(ID_EDIT_UNDO)->isEnabled());
    EXPECT_EQ(frame->ShownTitle(), "Sleevix - Untitled");
}

// ---- dropped files ------------------------------------------------------------------

struct DropCase {
    const char* name;
    const char* file; // made in the test folder
    enum { Label, Picture, Junk } kind;
};

class EditingDrops : public EditingFixture, public ::testing::WithParamInterface<DropCase> { };

TEST_P(EditingDrops, DroppedFileOpensOrBecomesThePicture)
{
    const DropCase& c = GetParam();
    Show();
    const QString path = Path(c.file);
    switch (c.kind) {
    case DropCase::Label: {
        CSleevixDoc other;
        SetUpFields(other)->m_nLabelType = 2;
        SetUpFields(other)->m_crFill = RGB(1, 2, 3);
        ASSERT_TRUE(other.WriteFile(path, nullptr));
        break;
    }
    case DropCase::Picture: {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(path, "BMP"));
        break;
    }
    case DropCase::Junk: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        break;
    }
    }
    // Unsaved work first: the label file asks to save it.
    doc->Edit([&](CLabelData& d) { d.m_strText = QStringLiteral("work"); });
    const CLabelData before = doc->Data();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = view->mapTo(frame, view->rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    QApplication::processEvents();

    switch (c.kind) {
    case DropCase::Label:
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, shell::MsgKind::SaveChanges);
        EXPECT_EQ(doc->GetPathName(), QFileInfo(path).absoluteFilePath());
        EXPECT_EQ(doc->Data().m_crFill, RGB(1, 2, 3));
        EXPECT_FALSE(doc->CanUndo());
        break;
    case DropCase::Picture:
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(doc->Data().m_picture.GetPath(), QFileInfo(path).absoluteFilePath());
        EXPECT_TRUE(doc->Data().m_picture.IsLoaded());
        EXPECT_EQ(doc->Data().m_nImageMode, 0); // shown centred
        // One step, as a thumbnail click is.
        frame->Action(ID_EDIT_UNDO)->trigger();
        EXPECT_TRUE(doc->Data() == before);
        break;
    case DropCase::Junk:
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, shell::MsgKind::Error);
        EXPECT_TRUE(messages[0].text.contains(QStringLiteral("could not be read"))) << messages[0].text.toStdString();
        EXPECT_TRUE(doc->Data() == before);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, EditingDrops,
                         ::testing::Values(DropCase{"LabelFile", "dropped.slx", DropCase::Label},
                                           DropCase{"Picture", "photo.bmp", DropCase::Picture},
                                           DropCase{"NotAPicture", "notes.txt", DropCase::Junk}),
                         NameMember());

TEST_F(EditingFixture, DropWithoutFilesIsRefused)
{
    QMimeData data;
    data.setText(QStringLiteral("just text"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

} // namespace
