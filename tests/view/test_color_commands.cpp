#include "view/ColorCommands.h"

#include "color/ColorPickerDlg.h"
#include "res/ColorPickerTemplate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs `act` on the colour picker as soon as it is the active modal dialog.
void WhenPickerOpens(std::function<void(CColorPickerDlg&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dlg = qobject_cast<CColorPickerDlg*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        timer->stop();
        timer->deleteLater();
        act(*dlg);
    });
    timer->start();
}

void Type(CColorPickerDlg& d, int id, const QString& text)
{
    QLineEdit* e = d.Edit(id);
    e->selectAll();
    QTest::keyClicks(e, text);
}

TEST(ColorCommands, OkStoresThePickedColour)
{
    COLORREF fill = RGB(255, 255, 255); // a new document's inner colour
    COLORREF seen = 0xFFFFFFFF;
    WhenPickerOpens([&](CColorPickerDlg& d) {
        seen = d.OldColor().ToColorRef();
        Type(d, IDC_GREEN, "0");
        Type(d, IDC_BLUE, "0");
        d.accept();
    });
    EXPECT_TRUE(RunColorCommand(fill));
    EXPECT_EQ(seen, RGB(255, 255, 255)); // the picker starts at the field's colour
    EXPECT_EQ(fill, 0x000000FFu);        // pure red: red in the low byte
}

TEST(ColorCommands, OkKeepsAColourThePickerCannotRoundTrip)
{
    COLORREF c = RGB(255, 128, 0);
    WhenPickerOpens([](CColorPickerDlg& d) { QTest::keyClick(&d, Qt::Key_Return); });
    EXPECT_TRUE(RunColorCommand(c));
    EXPECT_EQ(c, RGB(255, 128, 0));
}

TEST(ColorCommands, CancelChangesNothing)
{
    const COLORREF before = RGB(12, 34, 56);
    for (int key : {int(Qt::Key_Escape), 0}) {
        COLORREF c = before;
        bool changedInDialog = false;
        WhenPickerOpens([&, key](CColorPickerDlg& d) {
            Type(d, IDC_RED, "200");
            const IntPoint centre = d.WheelCentre();
            QTest::mousePress(&d, Qt::LeftButton, {}, QPoint(centre.x - 40, centre.y + 30));
            QTest::mouseRelease(&d, Qt::LeftButton, {}, QPoint(centre.x - 40, centre.y + 30));
            changedInDialog = d.m_rgb.ToColorRef() != before;
            if (key)
                QTest::keyClick(&d, Qt::Key(key));
            else
                d.reject();
        });
        EXPECT_FALSE(RunColorCommand(c));
        EXPECT_TRUE(changedInDialog);
        EXPECT_EQ(c, before);
    }
}

} // namespace
