#include "controls/FlatComboBox.h"
#include "helper_pixels.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace testpx;

namespace {

struct Fixture {
    QWidget parent;
    CFlatComboBox* a;
    CFlatComboBox* b;
    Fixture()
    {
        parent.setPalette(TestPalette());
        parent.resize(300, 80);
        a = new CFlatComboBox(&parent);
        b = new CFlatComboBox(&parent);
        for (auto* c : {a, b}) {
            c->addItems({"One", "Two", "Three"});
            c->resize(120, 24);
        }
        b->move(150, 0);
        parent.show();
    }
};

void Enter(QWidget* w)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &e);
}

void Leave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// The pixels that tell the looks apart, per the frame geometry: W, H the
// control's size, T the drop-down button's width.
struct Look {
    QColor outerTopLeft, outerBottomRight, innerRing;
    QColor btnLeftOuter;   // x = W - 2 - T
    QColor btnLeftInner;   // x = W - 1 - T
    QColor btnLeftPressed; // x = W - T
    QColor btnRight;       // x = W - 4
    QColor btnRightOuter;  // x = W - 3
};

void ExpectLook(CFlatComboBox* c, const Look& want, const char* what)
{
    const QImage img = Render(c);
    const int W = c->width(), H = c->height(), T = c->ButtonWidth(), y = H / 2;
    SCOPED_TRACE(what);
    auto check = [&](int x, int yy, const QColor& colour) {
        if (colour.isValid()) { // an invalid colour marks a pixel the native drawing owns
            EXPECT_EQ(At(img, x, yy), colour) << "at " << x << "," << yy;
        }
    };
    check(0, 0, want.outerTopLeft);
    check(W - 1, H - 1, want.outerBottomRight);
    check(1, 1, want.innerRing);
    check(W - 2 - T, y, want.btnLeftOuter);
    check(W - 1 - T, y, want.btnLeftInner);
    check(W - T, y, want.btnLeftPressed);
    check(W - 4, y, want.btnRight);
    check(W - 3, y, want.btnRightOuter);
}

const QColor F = kFace, Hl = kHilite, Sh = kShadow;
const QColor kAny; // not checked: the native drawing shows through

} // namespace

TEST(FlatComboBox, ThreeLooksAndTheDisabledOne)
{
    Fixture f;
    ASSERT_GT(f.a->ButtonWidth(), 4);
    // At rest: face outer ring, highlight frame left, top and bottom of the button.
    Look normal{F, F, F, Hl, Hl, Hl, Hl, F};
    // Between the two highlight columns the native button shows through.
    normal.btnLeftPressed = kAny;
    ExpectLook(f.a, normal, "normal");
    EXPECT_EQ(f.a->Look(), CFlatComboBox::FC_DRAWNORMAL);

    Enter(f.a);
    EXPECT_EQ(f.a->Look(), CFlatComboBox::FC_DRAWRAISED);
    Look raised{Sh, Hl, F, F, Hl, kAny, Sh, F};
    ExpectLook(f.a, raised, "raised");

    QTest::mousePress(f.a, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(f.a->m_bLBtnDown);
    EXPECT_EQ(f.a->Look(), CFlatComboBox::FC_DRAWPRESSED);
    EXPECT_FALSE(CFlatComboBox::IsHoverShown());
    const QImage pressedImg = Render(f.a);
    {
        const int W = f.a->width(), H = f.a->height(), T = f.a->ButtonWidth(), y = H / 2;
        EXPECT_EQ(At(pressedImg, 0, 0), Sh);
        EXPECT_EQ(At(pressedImg, W - 1, H - 1), Hl);
        EXPECT_EQ(At(pressedImg, W - 2 - T, y), F);
        EXPECT_EQ(At(pressedImg, W - 1 - T, y), F);
        EXPECT_EQ(At(pressedImg, W - T, y), Sh); // sunken button, one pixel right
        EXPECT_EQ(At(pressedImg, W - 3, y), Hl);
        EXPECT_EQ(At(pressedImg, W - 3, H - 2), Hl); // its bottom row one pixel down
    }
    // Releasing the button (in the list it dropped) repaints flat.
    QWidget* popupArea = f.a->view()->viewport();
    QTest::mouseRelease(popupArea, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(f.a->m_bLBtnDown);
    EXPECT_EQ(f.a->Look(), CFlatComboBox::FC_DRAWNORMAL);
    f.a->hidePopup();

    f.b->setEnabled(false);
    Enter(f.b);
    EXPECT_EQ(f.b->Look(), CFlatComboBox::FC_DRAWNORMAL);
    const QImage dis = Render(f.b);
    const int W = f.b->width(), H = f.b->height(), T = f.b->ButtonWidth(), y = H / 2;
    EXPECT_EQ(At(dis, 0, 0), F);
    EXPECT_EQ(At(dis, 1, 1), Hl); // highlight inner ring
    EXPECT_EQ(At(dis, W - 2, H - 2), Hl);
    EXPECT_EQ(At(dis, W - 2 - T, y), F); // no button frame
    EXPECT_EQ(At(dis, W - 1 - T, y), F);
    EXPECT_EQ(At(dis, W - 3, y), F);
}

TEST(FlatComboBox, NeverTwoHoverLooksAtOnce)
{
    Fixture f;
    Enter(f.a);
    EXPECT_TRUE(CFlatComboBox::IsHoverShown());
    // Straight onto the neighbour, even before the first one saw the cursor leave.
    Enter(f.b);
    EXPECT_EQ(f.b->Look(), CFlatComboBox::FC_DRAWRAISED);
    EXPECT_EQ(f.a->Look(), CFlatComboBox::FC_DRAWNORMAL);
    // The late leave of the first one does not touch the second one's look.
    Leave(f.a);
    EXPECT_EQ(f.b->Look(), CFlatComboBox::FC_DRAWRAISED);
    Leave(f.b);
    EXPECT_EQ(f.b->Look(), CFlatComboBox::FC_DRAWNORMAL);
    EXPECT_FALSE(CFlatComboBox::IsHoverShown());
    // A box destroyed while hovered gives the hover up.
    Enter(f.a);
    delete f.a;
    EXPECT_FALSE(CFlatComboBox::IsHoverShown());
}

TEST(FlatComboBox, HoverComesBackWithTheNextMoveAfterAClick)
{
    Fixture f;
    Enter(f.a);
    QTest::mousePress(f.a, Qt::LeftButton, {}, QPoint(10, 10));
    f.a->hidePopup();
    EXPECT_EQ(f.a->Look(), CFlatComboBox::FC_DRAWNORMAL);
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 10), f.a->mapToGlobal(QPointF(12, 10)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(f.a, &move);
    EXPECT_EQ(f.a->Look(), CFlatComboBox::FC_DRAWRAISED);
}
