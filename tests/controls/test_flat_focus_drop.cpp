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
