// The recording context keeps each call with the objects in force at the time.
#include "platform/RecordingDC.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordingDC, CallsCarryArgumentsAndSelectedObjects)
{
    RecordingDC dc(true, QSize(1000, 2000), 600, 300);
    EXPECT_TRUE(dc.IsPrinting());
    EXPECT_EQ(dc.DeviceSize(), QSize(1000, 2000));

    const Pen red{PS_DASH, 7, RGB(255, 0, 0)};
    const Pen previous = dc.SelectPen(red);
    EXPECT_EQ(previous, (Pen{PS_SOLID, 0, RGB(0, 0, 0)}));
    EXPECT_EQ(dc.SelectBrush(Brush::MakeHatch(HS_CROSS, RGB(1, 2, 3))), Brush::MakeSolid(RGB(255, 255, 255)));
    EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
    dc.SetBkColor(RGB(9, 9, 9));
    dc.BeginPath();
    dc.Rectangle(1, 2, 3, 4);
    dc.EndPath();
    dc.SelectClipPath();
    dc.RoundRect(-5, 6, 7, -8, 9, 10);
    dc.SelectPen(previous);
    dc.LineTo(11, 12);

    const auto rects = dc.Find("Rectangle");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(rects[0].inPath);
    EXPECT_FALSE(rects[0].clipped);
    const auto round = dc.Find("RoundRect");
    ASSERT_EQ(round.size(), 1u);
    EXPECT_EQ(round[0].args, (std::vector<int>{-5, 6, 7, -8, 9, 10}));
    EXPECT_EQ(round[0].pen, red);
    EXPECT_EQ(round[0].brush, Brush::MakeHatch(HS_CROSS, RGB(1, 2, 3)));
    EXPECT_EQ(round[0].bkMode, TRANSPARENT);
    EXPECT_EQ(round[0].bkColor, RGB(9, 9, 9));
    EXPECT_FALSE(round[0].inPath);
    EXPECT_TRUE(round[0].clipped);
    EXPECT_EQ(dc.Find("LineTo")[0].pen, previous);
}

TEST(RecordingDC, SizeConversionsUseTheResolution)
{
    RecordingDC dc(false, QSize(800, 600), 96, 300);
    dc.SetMapMode(MM_LOMETRIC);
    EXPECT_EQ(dc.DPtoLP(QSize(96, 300)), QSize(254, 254));
    EXPECT_EQ(dc.LPtoDP(QSize(254, 127)), QSize(96, 150));
    dc.SetMapMode(MM_TEXT);
    EXPECT_EQ(dc.DPtoLP(QSize(96, 300)), QSize(96, 300));
}

} // namespace
