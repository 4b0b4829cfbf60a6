#include "app/MainFrame.h"
#include "app/ShellCommand.h"
#include "app/ShellDialogs.h"
#include "app/SleevixApp.h"
#include "res/Commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

namespace {

// A program with its main frame, its settings kept in a private folder.
struct Program {
    QTemporaryDir dir;
    std::unique_ptr<CSleevixApp> app;
    Program()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        shell::DialogHooks hooks;
        hooks.messageBox = [](QWidget*, const QString&, shell::MsgKind) { return shell::Answer::Ok; };
        shell::SetDialogHooks(hooks);
        app = std::make_unique<CSleevixApp>();
        app->InitInstance(ShellCommand{});
    }
    ~Program() { shell::SetDialogHooks({}); }
};

} // namespace

TEST(MainFrameActions, KnownCommandsHaveTheirAction)
{
    Program p;
    CMainFrame* frame = p.app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_ZOOM_IN, ID_VIEW_TOOLBAR}) {
        EXPECT_NE(frame->Action(id), nullptr) << id;
        EXPECT_EQ(frame->FindAction(id), frame->Action(id)) << id;
    }
    EXPECT_EQ(frame->FindAction(-12345), nullptr);
}

// A command without an action is a programming error that must not go on
// silently with a null pointer in a release build.
TEST(MainFrameActionsDeath, UnknownCommandStopsWithItsId)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Program p;
            p.app->GetMainFrame()->Action(-12345);
        },
        "no action for command -12345");
}
