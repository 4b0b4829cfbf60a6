#include "forms/TemplateControl.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

// The lookup is a check that stays in release builds: these run in whatever
// build the tests were made in, release included.
class TemplateControlDeath : public ::testing::Test {
protected:
    TemplateControlDeath() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST(TemplateControl, ReturnsTheControlOfTheRightClass)
{
    QWidget top;
    auto* edit = new QLineEdit(&top);
    DlgWidgets widgets{{1001, edit}};
    EXPECT_EQ(TemplateControl<QLineEdit>(widgets, 1001), edit);
    EXPECT_EQ(TemplateControl<QWidget>(widgets, 1001), edit);
}

TEST_F(TemplateControlDeath, MissingControlStopsWithItsId)
{
    QWidget top;
    DlgWidgets widgets{{1001, new QLineEdit(&top)}};
    EXPECT_DEATH(TemplateControl<QLineEdit>(widgets, 1002), "no control 1002 of class QLineEdit");
}

TEST_F(TemplateControlDeath, ControlOfAnotherClassStops)
{
    QWidget top;
    DlgWidgets widgets{{1001, new QLabel(&top)}};
    EXPECT_DEATH(TemplateControl<QLineEdit>(widgets, 1001), "no control 1001 of class QLineEdit");
}
