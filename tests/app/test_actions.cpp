#include "helper_app.h"
#include "res/Commands.h"

#include <gtest/gtest.h>

#include <QAction>

TEST(MainFrameActions, KnownCommandsHaveTheirAction)
{
    TestProgram p;
    ASSERT_NO_FATAL_FAILURE(p.Start());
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
            TestProgram p;
            p.Start();
            p.app->GetMainFrame()->Action(-12345);
        },
        "no action for command -12345");
}
