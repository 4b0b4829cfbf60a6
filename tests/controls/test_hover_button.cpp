#include "controls/HoverButton.h"
#include "helper_pixels.h"

#include "test_names.h"
#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace testpx;

namespace {

struct LayoutCase {
    const char* name;
    QSize button;
    int align, cx, cy;
    bool caption, pressed;
    QPoint icon;     // top-left corner of the icon
    QRect captionRc; // rectangle the caption is centred in
};

class HoverButtonLayoutTest : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(HoverButtonLayoutTest, PlacesIconAndCaption)
{
    const LayoutCase c = GetParam();
    const HoverButtonLayout lay =
        LayoutHoverButton(QRect(QPoint(0, 0), c.button), c.align, c.cx, c.cy, c.caption, c.pressed);
    EXPECT_EQ(lay.icon.topLeft(), c.icon) << c.name;
    EXPECT_EQ(lay.caption, c.captionRc) << c.name;
}

const QRect kFull(0, 0, 100, 40);

INSTANTIATE_TEST_SUITE_P(
    Table, HoverButtonLayoutTest,
    ::testing::Values(
        LayoutCase{"left, no caption: centred", {100, 40}, 0, 32, 32, false, false, {34, 4}, kFull},
        LayoutCase{"left, caption", {100, 40}, 0, 32, 32, true, false, {3, 4}, QRect(QPoint(35, 0), QPoint(99, 39))},
        LayoutCase{"above, no caption: centred", {100, 40}, 1, 32, 32, false, false, {34, 4}, kFull},
        LayoutCase{"above, caption", {100, 40}, 1, 32, 32, true, false, {34, 0}, QRect(QPoint(0, 32), QPoint(99, 39))},
        LayoutCase{"right, no caption: top edge kept", {100, 40}, 2, 32, 32, false, false, {34, 0}, kFull},
        LayoutCase{"right, caption", {100, 40}, 2, 32, 32, true, false, {65, 4}, QRect(QPoint(3, 0), QPoint(64, 39))},
        LayoutCase{
            "pressed moves the icon", {100, 40}, 0, 32, 32, true, true, {4, 5}, QRect(QPoint(35, 0), QPoint(99, 39))},
        LayoutCase{"icon taller than the button", {40, 20}, 0, 32, 33, false, false, {4, -6}, QRect(0, 0, 40, 20)},
        LayoutCase{"unknown alignment acts as left",
                   {100, 40},
                   7,
                   32,
                   32,
                   true,
                   false,
                   {3, 4},
                   QRect(QPoint(35, 0), QPoint(99, 39))}),
    NameMember());

QPixmap Solid(const QColor& c, int w = 32, int h = 32)
{
    QPixmap pm(w, h);
    pm.fill(c);
    return pm;
}

// Bounding box of the pixels that pass a test.
template <class Pred> QRect FindIf(const QImage& img, Pred pred)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pred(QColor(img.pixel(x, y))))
                r |= QRect(x, y, 1, 1);
    return r;
}

// Bounding box of the pixels of one colour.
QRect Find(const QImage& img, const QColor& c)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (QColor(img.pixel(x, y)) == c)
                r |= QRect(x, y, 1, 1);
    return r;
}

struct Window {
    QWidget top;
    CHoverButton* btn;
    explicit Window(const QString& caption = QString())
    {
        top.setPalette(TestPalette());
        top.resize(200, 100);
        btn = new CHoverButton(caption, &top);
        btn->setGeometry(10, 10, 100, 40);
        top.show();
        QApplication::setActiveWindow(&top);
    }
    void Enter()
    {
        QEnterEvent e(QPointF(50, 20), QPointF(60, 30), btn->mapToGlobal(QPointF(50, 20)));
        QApplication::sendEvent(btn, &e);
    }
};

const QColor kRed(255, 0, 0), kBlue(0, 0, 255);

} // namespace

TEST(HoverButton, LooksAtRestHoveredAndPressed)
{
    Window w;
    w.btn->SetIconHandles(Solid(kRed), Solid(kBlue));
    const int W = 100, H = 40;

    QImage img = Render(w.btn);
    EXPECT_EQ(At(img, 0, 0), kFace); // no frame at rest
    EXPECT_EQ(At(img, W - 1, H - 1), kFace);
    EXPECT_EQ(Find(img, kBlue), QRect(34, 4, 32, 32)); // normal icon, centred
    EXPECT_TRUE(Find(img, kRed).isNull());

    w.Enter();
    ASSERT_TRUE(w.btn->IsHover());
    img = Render(w.btn);
    EXPECT_EQ(At(img, 0, 0), kHilite); // raised
    EXPECT_EQ(At(img, 0, H - 2), kHilite);
    EXPECT_EQ(At(img, W - 1, 0), kShadow);
    EXPECT_EQ(At(img, W - 1, H - 1), kShadow);
    EXPECT_EQ(Find(img, kRed), QRect(34, 4, 32, 32)); // hot icon
    EXPECT_TRUE(Find(img, kBlue).isNull());

    QTest::mousePress(w.btn, Qt::LeftButton, {}, QPoint(50, 20));
    img = Render(w.btn);
    EXPECT_EQ(At(img, 0, 0), kShadow); // sunken
    EXPECT_EQ(At(img, W - 1, H - 1), kHilite);
    EXPECT_EQ(Find(img, kRed), QRect(35, 5, 32, 32)); // shifted one pixel
    QTest::mouseRelease(w.btn, Qt::LeftButton, {}, QPoint(50, 20));
}

TEST(HoverButton, CaptionLeftOfAnIconAtTheRight)
{
    Window w("Color");
    w.btn->SetIconHandles(Solid(kRed));
    w.btn->SetIconAlign(2);
    const QImage img = Render(w.btn);
    // The icon 3 pixels from the right edge, vertically centred.
    EXPECT_EQ(Find(img, kRed), QRect(100 - 3 - 32, 4, 32, 32));
    // The caption's ink lies in the space from x = 3 to the icon, centred there.
    const QRect ink = FindIf(img, [](const QColor& c) { return c != kFace && c != kRed; });
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), 3);
    EXPECT_LT(ink.right(), 65);
    const int slack = std::abs((ink.left() - 3) - (65 - 1 - ink.right()));
    EXPECT_LE(slack, 4) << "ink " << ink.left() << ".." << ink.right();

    w.btn->SetIconAlign(5); // ignored
    EXPECT_EQ(w.btn->IconAlign(), 2);
}

TEST(HoverButton, HoverEndsOnLeaveFocusLossAndDragOff)
{
    Window w;
    w.Enter();
    ASSERT_TRUE(w.btn->IsHover());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.btn, &leave);
    EXPECT_FALSE(w.btn->IsHover());

    w.Enter();
    w.btn->setFocus();
    w.top.setFocus();
    EXPECT_FALSE(w.btn->IsHover());

    // Pressed and dragged off: the hover look goes, no click is sent.
    QSignalSpy clicked(w.btn, &QAbstractButton::clicked);
    w.Enter();
    QTest::mousePress(w.btn, Qt::LeftButton, {}, QPoint(50, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 20), w.btn->mapToGlobal(QPointF(150, 20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.btn, &move);
    EXPECT_FALSE(w.btn->IsHover());
    QTest::mouseRelease(w.btn, Qt::LeftButton, {}, QPoint(150, 20));
    EXPECT_EQ(clicked.count(), 0);

    // Entering with the button held elsewhere does not hover.
    QMouseEvent held(QEvent::MouseMove, QPointF(50, 20), w.btn->mapToGlobal(QPointF(50, 20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.btn, &held);
    EXPECT_FALSE(w.btn->IsHover());
}

TEST(HoverButton, DoubleClickCountsAsTwoClicks)
{
    using T = QEvent::Type;
    // The sequences a double click arrives as: with and without a second press
    // ahead of the double-click event.
    const std::vector<std::vector<T>> sequences = {
        {T::MouseButtonPress, T::MouseButtonRelease, T::MouseButtonPress, T::MouseButtonDblClick,
         T::MouseButtonRelease},
        {T::MouseButtonPress, T::MouseButtonRelease, T::MouseButtonDblClick, T::MouseButtonRelease},
    };
    for (const auto& seq : sequences) {
        Window w;
        QSignalSpy clicked(w.btn, &QAbstractButton::clicked);
        for (T type : seq) {
            const bool held = type != T::MouseButtonRelease;
            QMouseEvent e(type, QPointF(50, 20), w.btn->mapToGlobal(QPointF(50, 20)), Qt::LeftButton,
                          held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w.btn, &e);
        }
        EXPECT_EQ(clicked.count(), 2) << seq.size() << " events";
    }
}

TEST(HoverButton, DisabledIsEmbossedAndNeverHovered)
{
    Window w("Fill Color");
    w.btn->setEnabled(false);
    w.Enter();
    EXPECT_FALSE(w.btn->IsHover());
    const QImage img = Render(w.btn);
    // No ink darker than the shadow (the caption at rest is black), but shadow
    // ink and a lighter copy of it: the embossed caption.
    EXPECT_TRUE(FindIf(img, [](const QColor& c) { return c.value() < kShadow.value(); }).isNull());
    const QRect dark = FindIf(img, [](const QColor& c) { return c.value() < kFace.value(); });
    const QRect light = FindIf(img, [](const QColor& c) { return c.value() > kFace.value(); });
    ASSERT_FALSE(dark.isNull());
    ASSERT_FALSE(light.isNull());
    EXPECT_EQ(light.bottomRight(), dark.bottomRight() + QPoint(1, 1));
}

TEST(HoverButton, OneIconServesBothStates)
{
    Window w;
    w.btn->SetIconHandles(Solid(kRed));
    EXPECT_EQ(w.btn->m_hIconNormal.cacheKey(), w.btn->m_hIconHot.cacheKey());
    EXPECT_EQ(w.btn->m_cxIcon, 32);
    EXPECT_EQ(w.btn->m_cyIcon, 32);
    w.btn->SetIconHandles(QPixmap());
    EXPECT_EQ(w.btn->m_cxIcon, 0);
    EXPECT_TRUE(Find(Render(w.btn), kRed).isNull());
}
