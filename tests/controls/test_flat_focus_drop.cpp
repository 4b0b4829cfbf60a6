// Keyboard focus shows on the flat controls, and the flat list drops to the
// height it is given in every style the program may run with.
#include "controls/FlatComboBox.h"
#include "controls/HoverButton.h"
#include "helper_pixels.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

using namespace testpx;

TEST(FlatFocus, TabIntoAFlatControlShowsAFocusMark)
{
    QWidget window;
    window.setPalette(TestPalette());
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* combo = new CFlatComboBox(&window);
    combo->addItems({"1 pt - Light", "2 pt - Medium"});
    auto* button = new CHoverButton(QStringLiteral("Colour"), &window);
    button->setMinimumSize(100, 30);
    layout->addWidget(first);
    layout->addWidget(combo);
    layout->addWidget(button);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    first->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    const QImage comboAtRest = Render(combo);
    const QImage buttonAtRest = Render(button);

    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(combo->hasFocus());
    EXPECT_NE(Render(combo), comboAtRest) << "no focus mark on the list";

    QTest::keyClick(combo, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_NE(Render(button), buttonAtRest) << "no focus mark on the button";
    // The list's mark goes with the focus.
    EXPECT_EQ(Render(combo), comboAtRest);
}

TEST(FlatFocus, AKeyPressedAfterAClickShowsTheMark)
{
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
        int key;
    };
    const Case cases[] = {
        {"list",
         [](QWidget* parent) {
             auto* combo = new CFlatComboBox(parent);
             combo->addItems({"1 pt - Light", "2 pt - Medium", "3 pt - Semi-bold"});
             return static_cast<QWidget*>(combo);
         },
         Qt::Key_Down},
        {"button",
         [](QWidget* parent) {
             auto* button = new CHoverButton(QStringLiteral("Colour"), parent);
             button->setMinimumSize(100, 30);
             return static_cast<QWidget*>(button);
         },
         Qt::Key_Shift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setPalette(TestPalette());
        auto* layout = new QVBoxLayout(&window);
        QWidget* control = c.make(&window);
        layout->addWidget(control);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Focus by a click: no mark yet.
        control->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_FALSE(window.testAttribute(Qt::WA_KeyboardFocusChange));
        const QImage clicked = Render(control);
        QTest::keyClick(control, Qt::Key(c.key));
        EXPECT_TRUE(window.testAttribute(Qt::WA_KeyboardFocusChange));
        QImage after = Render(control);
        if (auto* combo = qobject_cast<CFlatComboBox*>(control)) {
            // The list also shows its new entry; compare with the same entry unfocused.
            EXPECT_EQ(combo->currentIndex(), 1);
            control->clearFocus();
            EXPECT_NE(after, Render(control));
        } else {
            EXPECT_NE(after, clicked);
        }
    }
}

TEST(FlatDrop, TheOpenListHasTheGivenHeightInEveryStyle)
{
    for (const char* name : {"Fusion", "Windows"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(name)));
        if (!style)
            continue;
        QWidget window;
        window.setStyle(style.get());
        CFlatComboBox combo(&window);
        combo.setStyle(style.get());
        for (int v = 25; v <= 1000; v += 25)
            combo.addItem(QString::number(v));
        combo.setCurrentIndex(3);
        combo.SetDropHeight(170);
        combo.move(10, 10);
        window.resize(200, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        combo.showPopup();
        QWidget* popup = combo.view()->window();
        ASSERT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->height(), 170);
        EXPECT_TRUE(combo.view()->verticalScrollBar()->isVisible());
        // It opens under the box, with the chosen entry in sight.
        EXPECT_EQ(popup->geometry().top(), combo.mapToGlobal(QPoint(0, combo.height())).y());
        const QRect item = combo.view()->visualRect(combo.view()->currentIndex());
        EXPECT_TRUE(combo.view()->viewport()->rect().intersects(item));
        combo.hidePopup();
    }
}

} // namespace
