// Fixed-size dialogs ask the window manager for a title and a close button
// only: no minimise or maximise buttons.
#include "app/AboutDlg.h"
#include "color/ColorPickerDlg.h"

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>

namespace {

TEST(FixedDialogs, NoMinimiseOrMaximiseButtonsAndAFixedSize)
{
    struct Case {
        const char* name;
        std::function<QDialog*()> make;
    };
    const Case cases[] = {
        {"about", [] { return static_cast<QDialog*>(new CAboutDlg(nullptr)); }},
        {"colour picker", [] { return static_cast<QDialog*>(new CColorPickerDlg(RGB(10, 20, 30), nullptr)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dlg(c.make());
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        const Qt::WindowFlags f = dlg->windowFlags();
        // Without the customise hint the window manager adds its own buttons.
        EXPECT_TRUE(f.testFlag(Qt::CustomizeWindowHint));
        EXPECT_FALSE(f.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(f.testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(f.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
        dlg->hide();
    }
}

} // namespace
