// Fixed-size dialogs ask the window manager for a title and a close button
// only: no minimise or maximise buttons. The folder chooser is one of them.
// Modal dialogs belong to the program's window, also those made without one.
#include "app/AboutDlg.h"
#include "app/MainFrame.h"
#include "app/SleevixApp.h"
#include "color/ColorPickerDlg.h"
#include "helper_app.h"
#include "pages/FolderDialog.h"
#include "pages/FramePropertiesDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

void ExpectNoMinMax(QWidget* dlg, bool closeBox)
{
    const Qt::WindowFlags f = dlg->windowFlags();
    // Without the customise hint the window manager adds its own buttons.
    EXPECT_TRUE(f.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(f.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(f.testFlag(Qt::WindowTitleHint));
    EXPECT_EQ(f.testFlag(Qt::WindowCloseButtonHint), closeBox);
}

TEST(FixedDialogs, NoMinimiseOrMaximiseButtonsAndAFixedSize)
{
    struct Case {
        const char* name;
        bool closeBox;
        std::function<QDialog*()> make;
    };
    const Case cases[] = {
        {"about", true, [] { return static_cast<QDialog*>(new CAboutDlg(nullptr)); }},
        {"colour picker", true, [] { return static_cast<QDialog*>(new CColorPickerDlg(RGB(10, 20, 30), nullptr)); }},
        // Its template has no system menu, so no close box either.
        {"frame properties", false, [] { return static_cast<QDialog*>(new CFramePropertiesDlg(nullptr)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dlg(c.make());
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        ExpectNoMinMax(dlg.get(), c.closeBox);
        EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
        dlg->hide();
    }
}

TEST(FixedDialogs, TheFolderChooserIsFixedWithoutMinimiseOrMaximiseButtons)
{
    CFolderDialog folder(QDir::tempPath(), QStringLiteral("Select folder with images"));
    bool checked = false;
    QTimer::singleShot(0, [&] {
        QFileDialog* chooser = folder.GetDialog();
        ASSERT_NE(chooser, nullptr);
        QWidget* window = chooser->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ExpectNoMinMax(window, true);
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        checked = true;
        window->close();
    });
    EXPECT_EQ(folder.DoModal(), IDCANCEL);
    EXPECT_TRUE(checked);
}

// A window manager keeps a modal dialog above the window it belongs to and
// minimises the two together; a dialog that belongs to no window can be
// minimised alone, leaving the program blocked behind nothing. The About box
// and the folder chooser (which the Image page opens without an owner) run
// while the main window is active.
TEST(FixedDialogs, ModalDialogsBelongToTheMainWindow)
{
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(program.Start());
    CSleevixApp& app = *program.app;
    CMainFrame* frame = program.frame;
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

    auto expectOwned = [&](const char* name, bool& checked) {
        QTimer::singleShot(0, [&, name] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr) << name;
            ASSERT_NE(modal->windowHandle(), nullptr) << name;
            EXPECT_EQ(modal->windowHandle()->transientParent(), frame->windowHandle()) << name;
            checked = true;
            modal->close();
        });
    };
    bool about = false;
    expectOwned("about", about);
    app.OnAppAbout();
    EXPECT_TRUE(about);

    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    bool chooser = false;
    CFolderDialog folder(QDir::tempPath(), QStringLiteral("Select folder with images"));
    expectOwned("folder chooser", chooser);
    EXPECT_EQ(folder.DoModal(), IDCANCEL);
    EXPECT_TRUE(chooser);
}

} // namespace
