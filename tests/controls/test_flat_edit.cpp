#include "controls/FlatEdit.h"
#include "helper_pixels.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace testpx;

namespace {

struct Form {
    QWidget top;
    CFlatEdit* edit;
    QPoint c; // text area's top-left in the form
    int W, H; // text area's size
    Form(bool leftBars, bool rightBar)
    {
        top.setPalette(TestPalette());
        top.setAutoFillBackground(true);
        top.resize(140, 60);
        edit = new CFlatEdit(&top);
        edit->m_bLeftBars = leftBars;
        edit->m_bRightBar = rightBar;
        edit->setGeometry(30, 15, 70, 24);
        top.show();
        c = edit->geometry().topLeft() + edit->TextArea().topLeft();
        W = edit->TextArea().width();
        H = edit->TextArea().height();
    }
    QColor Px(const QImage& img, int x, int y) const { return At(img, c.x() + x, c.y() + y); }
    void Enter()
    {
        QEnterEvent e(QPointF(5, 5), QPointF(35, 20), edit->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(edit, &e);
    }
};

// Colours of the five rings, innermost (the text area's outermost pixel) first,
// along the top-left and the bottom-right sides.
struct Rings {
    QColor tl[5], br[5];
};

void ExpectRings(const Form& f, const QImage& img, const Rings& r, const char* what)
{
    SCOPED_TRACE(what);
    for (int g = 0; g < 5; ++g) {
        EXPECT_EQ(f.Px(img, -g, f.H / 2), r.tl[g]) << "left side of ring " << g;
        EXPECT_EQ(f.Px(img, f.W / 2, -g), r.tl[g]) << "top side of ring " << g;
        EXPECT_EQ(f.Px(img, f.W - 1 + g, f.H / 2), r.br[g]) << "right side of ring " << g;
        EXPECT_EQ(f.Px(img, f.W / 2, f.H - 1 + g), r.br[g]) << "bottom side of ring " << g;
    }
}

const QColor F = kFace, Hl = kHilite, Sh = kShadow;

} // namespace

TEST(FlatEdit, RingsAtRestHoveredAndDisabled)
{
    Form f(false, false);
    ExpectRings(f, Render(&f.top), Rings{{F, F, F, F, F}, {F, F, F, F, F}}, "at rest");

    f.Enter();
    ASSERT_TRUE(f.edit->IsHover());
    ExpectRings(f, Render(&f.top), Rings{{F, Sh, F, F, F}, {F, Hl, F, F, F}}, "hovered: sunken second ring");

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.edit, &leave);
    ExpectRings(f, Render(&f.top), Rings{{F, F, F, F, F}, {F, F, F, F, F}}, "after leaving");

    f.edit->setEnabled(false);
    f.Enter();
    EXPECT_FALSE(f.edit->IsHover());
    ExpectRings(f, Render(&f.top), Rings{{F, Hl, F, F, F}, {F, Hl, F, F, F}}, "disabled");
}

TEST(FlatEdit, BarsBesideTheControl)
{
    struct Case {
        bool left, right;
    };
    for (const Case k : {Case{true, true}, Case{false, false}, Case{true, false}}) {
        Form f(k.left, k.right);
        const QImage img = Render(&f.top);
        const int y = f.H / 2;
        SCOPED_TRACE(::testing::Message() << "left " << k.left << " right " << k.right);
        // Two raised bars: columns -7/-6 and -4/-3 of the text area.
        EXPECT_EQ(f.Px(img, -7, y), k.left ? Hl : F);
        EXPECT_EQ(f.Px(img, -6, y), k.left ? Sh : F);
        EXPECT_EQ(f.Px(img, -4, y), k.left ? Hl : F);
        EXPECT_EQ(f.Px(img, -3, y), k.left ? Sh : F);
        EXPECT_EQ(f.Px(img, -4, f.H - 1), k.left ? Sh : F); // bottom row of a bar
        // One sunken bar: columns W + 2 and W + 3.
        EXPECT_EQ(f.Px(img, f.W + 2, y), k.right ? Sh : F);
        EXPECT_EQ(f.Px(img, f.W + 3, y), k.right ? Hl : F);
        // Nothing else next to the control.
        EXPECT_EQ(f.Px(img, -8, y), F);
        EXPECT_EQ(f.Px(img, f.W + 4, y), F);
    }
}

TEST(FlatEdit, BarsFollowTheControlWhenItMovesAndHides)
{
    Form f(true, true);
    f.edit->move(50, 20);
    f.c = f.edit->geometry().topLeft() + f.edit->TextArea().topLeft();
    QImage img = Render(&f.top);
    EXPECT_EQ(f.Px(img, -7, f.H / 2), Hl);
    EXPECT_EQ(f.Px(img, f.W + 3, f.H / 2), Hl);
    f.edit->hide();
    img = Render(&f.top);
    EXPECT_EQ(f.Px(img, -7, f.H / 2), F);
    EXPECT_EQ(f.Px(img, f.W + 3, f.H / 2), F);
}

TEST(FlatEdit, TheFrameOwnsItsEditAndShowsTheRingWhileItHasTheFocus)
{
    Form f(false, false);
    // Nothing beside the control in its form: the rings are the frame's own.
    EXPECT_EQ(f.top.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    ASSERT_EQ(f.edit->LineEdit()->parentWidget(), f.edit);
    // The edit sits inside the innermost ring.
    EXPECT_EQ(f.edit->LineEdit()->geometry(), f.edit->TextArea().adjusted(1, 1, -1, -1));

    f.top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.top));
    f.edit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(f.edit->LineEdit()->hasFocus());
    EXPECT_FALSE(f.edit->IsHover());
    ExpectRings(f, Render(&f.top), Rings{{F, Sh, F, F, F}, {F, Hl, F, F, F}}, "focused: sunken second ring");

    f.edit->LineEdit()->clearFocus();
    ExpectRings(f, Render(&f.top), Rings{{F, F, F, F, F}, {F, F, F, F, F}}, "after the focus left");
}

TEST(FlatEdit, TypedTextGoesToTheEditInside)
{
    Form f(false, false);
    f.top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.top));
    f.edit->setFocus();
    QTest::keyClicks(f.edit->LineEdit(), "120");
    EXPECT_EQ(f.edit->LineEdit()->text(), "120");
    // The typed text shows inside the text area.
    const QImage img = Render(&f.top);
    bool ink = false;
    for (int y = 1; y < f.H - 1 && !ink; ++y) {
        for (int x = 1; x < f.W - 1 && !ink; ++x)
            ink = qGray(f.Px(img, x, y).rgb()) < 100;
    }
    EXPECT_TRUE(ink);
}
