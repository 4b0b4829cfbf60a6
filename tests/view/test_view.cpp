#include "doc_setup.h"
#include "view/SleevixView.h"

#include "doc/SleevixDoc.h"
#include "fake_view_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <limits>

namespace {

struct ViewFixture : ::testing::Test {
    ViewFixture() : view(&doc)
    {
        view.SetHost(&host);
        view.resize(640, 480);
    }
    CSleevixDoc doc;
    FakeViewHost host;
    CSleevixView view;
};

enum class Op { In, Out, Actual, Combo };
struct ZoomCase {
    const char* name;
    double start;
    int labelWidth, labelHeight;
    std::vector<std::pair<Op, int>> ops; // the int is the combo index for Op::Combo
    double zoom;
    int comboIndex;
    QSize scroll;
};
void PrintTo(const ZoomCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZoomCommands : public ViewFixture, public ::testing::WithParamInterface<ZoomCase> { };

TEST_P(ZoomCommands, ZoomComboAndScrollSize)
{
    const ZoomCase& c = GetParam();
    SetUpFields(doc)->m_dZoom = c.start;
    SetUpFields(doc)->m_nLabelWidth = c.labelWidth;
    SetUpFields(doc)->m_nLabelHeight = c.labelHeight;
    host.combo.setCurrentIndex(20); // so that a selection made by the command shows
    for (auto [op, arg] : c.ops) {
        switch (op) {
        case Op::In:
            view.OnZoomIn();
            break;
        case Op::Out:
            view.OnZoomOut();
            break;
        case Op::Actual:
            view.OnActualSize();
            break;
        case Op::Combo:
            view.OnSelchangeZoomCombo(arg);
            break;
        }
    }
    if (std::isnan(c.zoom))
        EXPECT_TRUE(std::isnan(doc.Data().m_dZoom));
    else
        EXPECT_DOUBLE_EQ(doc.Data().m_dZoom, c.zoom);
    EXPECT_EQ(host.combo.currentIndex(), c.comboIndex);
    EXPECT_EQ(view.GetTotalSize(), c.scroll);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    View, ZoomCommands,
    ::testing::Values(
        ZoomCase{"FourStepsUpFromOne",
                 1.0,
                 700,
                 500,
                 {{Op::In, 0}, {Op::In, 0}, {Op::In, 0}, {Op::In, 0}},
                 2.0,
                 7,
                 {1400, 1000}},
        ZoomCase{"InAtTheTopStaysAndSelectsLast", 10.0, 700, 500, {{Op::In, 0}}, 10.0, 39, {7000, 5000}},
        ZoomCase{"OutAtTheBottomStays", 0.25, 700, 500, {{Op::Out, 0}}, 0.25, 0, {175, 125}},
        ZoomCase{"OutBelowTheBottomStays", 0.1, 700, 500, {{Op::Out, 0}}, 0.1, -1, {70, 50}},
        ZoomCase{"Combo75OnCdFront", 1.0, 1200, 1200, {{Op::Combo, 2}}, 0.75, 20, {900, 900}},
        ZoomCase{"ActualSizeAfterZooming", 3.5, 700, 500, {{Op::Out, 0}, {Op::Actual, 0}}, 1.0, 3, {700, 500}},
        ZoomCase{"OddZoomFromFileMovesInQuarters", 1.1, 700, 500, {{Op::In, 0}}, 1.35, 4, {945, 675}},
        ZoomCase{"ZoomAboveTheListSelectsNothing", 12.0, 700, 500, {{Op::Out, 0}}, 11.75, -1, {8225, 5875}},
        ZoomCase{"NotANumberDrawsAtOne", kNaN, 700, 500, {{Op::In, 0}}, kNaN, -1, {700, 500}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ViewFixture, InitialUpdateFollowsTheDocumentZoom)
{
    SetUpFields(doc)->m_dZoom = 2.0;
    SetUpFields(doc)->m_nLabelWidth = 1500;
    SetUpFields(doc)->m_nLabelHeight = 1200;
    view.OnInitialUpdate();
    EXPECT_EQ(host.combo.currentText(), "200");
    EXPECT_EQ(view.GetTotalSize(), QSize(3000, 2400));
}

// Whoever edits the document, the view follows its announcement: the label is
// drawn again and the scroll range follows the size.
TEST_F(ViewFixture, FollowsEveryAnnouncedEdit)
{
    view.OnInitialUpdate();
    ASSERT_EQ(view.GetTotalSize(), QSize(700, 500));
    doc.Edit([](CLabelData& d) {
        d.m_nLabelWidth = 1500;
        d.m_nLabelHeight = 1200;
    });
    EXPECT_EQ(view.GetTotalSize(), QSize(1500, 1200));

    // A view of another document does not follow this one.
    CSleevixDoc other;
    CSleevixView second(&other);
    second.OnInitialUpdate();
    doc.Edit([&](CLabelData& d) { d.m_nLabelWidth = 800; });
    EXPECT_EQ(second.GetTotalSize(), QSize(700, 500));
    EXPECT_EQ(view.GetTotalSize(), QSize(800, 1200));
}

// The view's commands announce their edits too, so pages and other followers see them.
TEST_F(ViewFixture, CommandsAnnounceTheirEdits)
{
    int announced = 0;
    QObject::connect(&doc, &CSleevixDoc::edited, [&] { ++announced; });
    view.OnZoomIn();
    EXPECT_EQ(announced, 1);
    view.OnSelchangeZoomCombo(5);
    EXPECT_EQ(announced, 2);
    host.pickColor = [](COLORREF& c, QWidget*) {
        c = RGB(1, 2, 3);
        return true;
    };
    view.OnFrameColor();
    EXPECT_EQ(announced, 3);
    host.editFrame = [](FrameProperties& v, bool, QWidget*) {
        v.nLineCount = 2;
        return true;
    };
    view.OnFrameProperties();
    EXPECT_EQ(announced, 4);
    // Cancelled dialogs change and announce nothing.
    host.pickColor = [](COLORREF&, QWidget*) { return false; };
    host.editFrame = [](FrameProperties&, bool, QWidget*) { return false; };
    view.OnFillColor();
    view.OnFrameProperties();
    EXPECT_EQ(announced, 4);
    // Printing asks the host for its dialog and edits nothing.
    view.OnFilePrint();
    EXPECT_EQ(host.printDialogs, 1);
    EXPECT_EQ(announced, 4);
}

TEST(ViewWithoutHost, DialogCommandsDoNothing)
{
    CSleevixDoc doc;
    CSleevixView view(&doc);
    view.OnFrameColor();
    view.OnFrameProperties();
    view.OnFilePrint();
    EXPECT_TRUE(doc.Data() == CLabelData{});
    EXPECT_FALSE(doc.IsModified());
}

// The first row from the top, in column x, that is clearly darker than the background.
int FirstDarkRow(const QImage& img, int x)
{
    for (int y = 0; y < img.height(); ++y) {
        if (qGray(img.pixel(x, y)) < 100)
            return y;
    }
    return -1;
}

TEST_F(ViewFixture, ScrollsWhenTheZoomedLabelIsLargerThanTheWindow)
{
    SetUpFields(doc)->m_nLabelWidth = 1200;
    SetUpFields(doc)->m_nLabelHeight = 1200;
    SetUpFields(doc)->m_nLineCount = 0;
    SetUpFields(doc)->m_dZoom = 0.25;
    view.show();
    view.OnInitialUpdate();
    QApplication::processEvents();
    // Small: centred, nothing to scroll.
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);

    view.OnSelchangeZoomCombo(15); // 4.0: 480 mm, far larger than the window
    QApplication::processEvents();
    ASSERT_GT(view.verticalScrollBar()->maximum(), 0);
    ASSERT_GT(view.horizontalScrollBar()->maximum(), 0);

    view.verticalScrollBar()->setValue(0);
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
    QImage top = view.viewport()->grab().toImage();
    const int x = top.width() / 2;
    const int topEdge = FirstDarkRow(top, x);
    // The label's top edge lies a small margin below the top of the scrolled area.
    EXPECT_GT(topEdge, 0);
    EXPECT_LT(topEdge, 40);

    // Scrolling down moves the drawing up by the same amount.
    view.verticalScrollBar()->setValue(10);
    QImage moved = view.viewport()->grab().toImage();
    EXPECT_EQ(FirstDarkRow(moved, x), topEdge - 10);
}

TEST_F(ViewFixture, EditorsChangingTheLabelSizeGetAScrollRangeToo)
{
    SetUpFields(doc)->m_dZoom = 3.0;
    view.OnInitialUpdate();
    SetUpFields(doc)->m_nLabelWidth = 1500; // as a page does when the label type changes
    SetUpFields(doc)->m_nLabelHeight = 1200;
    view.Invalidate();
    EXPECT_EQ(view.GetTotalSize(), QSize(4500, 3600));
}

struct ColourCase {
    const char* name;
    void (CSleevixView::*command)();
    COLORREF CLabelData::*field;
};
void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColourCommands : public ViewFixture, public ::testing::WithParamInterface<ColourCase> { };

TEST_P(ColourCommands, OkStoresTheColourAndMarksTheDocument)
{
    const ColourCase& c = GetParam();
    const COLORREF before = doc.Data().*c.field;
    COLORREF offered = 0x12345678;
    host.pickColor = [&](COLORREF& colour, QWidget*) {
        offered = colour;
        colour = RGB(255, 0, 0);
        return true;
    };
    (view.*c.command)();
    EXPECT_EQ(offered, before);
    EXPECT_EQ(doc.Data().*c.field, COLORREF(0x0000FF));
    EXPECT_TRUE(doc.IsModified());
}

TEST_P(ColourCommands, CancelChangesNothing)
{
    const ColourCase& c = GetParam();
    const COLORREF before = doc.Data().*c.field;
    host.pickColor = [&](COLORREF& colour, QWidget*) {
        colour = RGB(1, 2, 3);
        return false;
    };
    (view.*c.command)();
    EXPECT_EQ(doc.Data().*c.field, before);
    EXPECT_FALSE(doc.IsModified());
}

INSTANTIATE_TEST_SUITE_P(View, ColourCommands,
                         ::testing::Values(ColourCase{"Frame", &CSleevixView::OnFrameColor, &CLabelData::m_crFrame},
                                           ColourCase{"Fill", &CSleevixView::OnFillColor, &CLabelData::m_crFill},
                                           ColourCase{"Inner", &CSleevixView::OnInnerColor, &CLabelData::m_crInner}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ViewFixture, FramePropertiesCopyInAndOut)
{
    SetUpFields(doc)->m_nFrameWidth = 2;
    SetUpFields(doc)->m_nLineCount = 1;
    SetUpFields(doc)->m_nLineStyle = PS_DOT;
    SetUpFields(doc)->m_bRoundFrame = 0;
    FrameProperties seen;
    bool seenEnable = false;
    host.editFrame = [&](FrameProperties& v, bool enableRound, QWidget*) {
        seen = v;
        seenEnable = enableRound;
        v.nFrameWidth = 4;
        v.nLineCount = 0;
        v.nLineStyle = PS_DASHDOT;
        v.bRoundFrame = 1;
        return true;
    };
    view.OnFrameProperties();
    EXPECT_EQ(seen.nFrameWidth, 2);
    EXPECT_EQ(seen.nLineCount, 1);
    EXPECT_EQ(seen.nLineStyle, PS_DOT);
    EXPECT_EQ(seen.bRoundFrame, 0);
    EXPECT_TRUE(seenEnable);
    EXPECT_EQ(doc.Data().m_nFrameWidth, 4);
    EXPECT_EQ(doc.Data().m_nLineCount, 0);
    EXPECT_EQ(doc.Data().m_nLineStyle, PS_DASHDOT);
    EXPECT_EQ(doc.Data().m_bRoundFrame, 1);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(ViewFixture, FramePropertiesCancelLeavesTheDocument)
{
    host.editFrame = [](FrameProperties& v, bool, QWidget*) {
        v.nFrameWidth = 4;
        return false;
    };
    view.OnFrameProperties();
    EXPECT_EQ(doc.Data().m_nFrameWidth, 1);
    EXPECT_FALSE(doc.IsModified());
}

} // namespace
