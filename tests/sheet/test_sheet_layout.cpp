// Placing labels on pages: shelf packing, centring, oversize labels, rotation and crop marks.
#include "sheet/SheetLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace sheet;

namespace {

constexpr double kTol = 1e-6;

bool Overlap(const RectMm& a, const RectMm& b, double clearance = 0)
{
    return a.left < b.right() + clearance - kTol && b.left < a.right() + clearance - kTol &&
           a.top < b.bottom() + clearance - kTol && b.top < a.bottom() + clearance - kTol;
}

struct LayoutCase {
    std::string name;
    std::vector<LayoutItem> items;
    Paper paper;
    bool landscape;
    std::vector<int> labelsPerPage;
    std::vector<int> oversizeItems;
};

class SheetLayoutTable : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(SheetLayoutTable, PagesHoldTheExpectedLabelsAtTrueSizeInOrder)
{
    const LayoutCase& c = GetParam();
    const PageSizeMm page = PaperSize(c.paper, c.landscape);
    const LayoutOptions options; // 10 mm margin, 4 mm gap
    const SheetLayout layout = LayoutSheet(c.items, page, options);

    std::vector<int> perPage;
    for (const SheetPage& p : layout.pages)
        perPage.push_back(int(p.labels.size()));
    EXPECT_EQ(perPage, c.labelsPerPage);
    EXPECT_EQ(layout.oversizeItems, c.oversizeItems);

    // List order across pages, every label at its true size.
    int item = 0, copy = 0;
    for (const SheetPage& p : layout.pages) {
        for (const PlacedLabel& l : p.labels) {
            while (item < int(c.items.size()) && copy >= c.items[std::size_t(item)].copies) {
                ++item;
                copy = 0;
            }
            ASSERT_LT(item, int(c.items.size()));
            EXPECT_EQ(l.item, item);
            EXPECT_EQ(l.copy, copy);
            ++copy;
            EXPECT_NEAR(l.rect.width, c.items[std::size_t(item)].widthMm, kTol);
            EXPECT_NEAR(l.rect.height, c.items[std::size_t(item)].heightMm, kTol);
            EXPECT_FALSE(l.rotated);
        }
    }

    for (const SheetPage& p : layout.pages) {
        double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
        for (std::size_t i = 0; i < p.labels.size(); ++i) {
            const RectMm& a = p.labels[i].rect;
            l = std::min(l, a.left);
            t = std::min(t, a.top);
            r = std::max(r, a.right());
            b = std::max(b, a.bottom());
            if (!p.labels[i].oversize) {
                EXPECT_GE(a.left, options.marginMm - kTol);
                EXPECT_GE(a.top, options.marginMm - kTol);
                EXPECT_LE(a.right(), page.width - options.marginMm + kTol);
                EXPECT_LE(a.bottom(), page.height - options.marginMm + kTol);
            }
            // Neighbours keep the gap between them.
            for (std::size_t j = i + 1; j < p.labels.size(); ++j)
                EXPECT_FALSE(Overlap(a, p.labels[j].rect, options.gapMm)) << "labels " << i << " and " << j;
        }
        // The block is centred on the page.
        if (!p.labels.empty()) {
            EXPECT_NEAR((l + r) / 2, page.width / 2, kTol);
            EXPECT_NEAR((t + b) / 2, page.height / 2, kTol);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetLayoutTable,
    ::testing::Values(LayoutCase{"JewelCaseSetOnOneA4", {{120, 120, 1}, {150, 120, 1}}, Paper::A4, false, {2}, {}},
                      LayoutCase{"TenFloppyLabelsPerA4", {{70, 50, 10}}, Paper::A4, false, {10}, {}},
                      LayoutCase{"EleventhFloppyLabelStartsPageTwo", {{70, 50, 11}}, Paper::A4, false, {10, 1}, {}},
                      LayoutCase{"CustomLabelLargerThanThePageIsAlone",
                                 {{70, 50, 1}, {250, 250, 1}, {70, 50, 1}},
                                 Paper::A4,
                                 false,
                                 {1, 1, 1},
                                 {1}},
                      LayoutCase{"ZeroCopies", {{70, 50, 0}}, Paper::A4, false, {}, {}},
                      LayoutCase{"EmptyList", {}, Paper::A4, false, {}, {}},
                      LayoutCase{"FloppyLabelsOnLetterLandscape", {{70, 50, 12}}, Paper::Letter, true, {9, 3}, {}}),
    [](const ::testing::TestParamInfo<LayoutCase>& test) { return test.param.name; });

TEST(SheetLayout, FloppyRowsAreLeftToRightThenDown)
{
    const SheetLayout layout = LayoutSheet({{70, 50, 4}}, PaperSize(Paper::A4, false), LayoutOptions());
    ASSERT_EQ(layout.pages.size(), 1u);
    const auto& l = layout.pages[0].labels;
    ASSERT_EQ(l.size(), 4u);
    // Two per row (70 + 4 + 70 = 144 mm of 190), the block 144 x 104 centred on 210 x 297.
    EXPECT_NEAR(l[0].rect.left, 33, kTol);
    EXPECT_NEAR(l[0].rect.top, 96.5, kTol);
    EXPECT_NEAR(l[1].rect.left, 107, kTol);
    EXPECT_NEAR(l[1].rect.top, 96.5, kTol);
    EXPECT_NEAR(l[2].rect.left, 33, kTol);
    EXPECT_NEAR(l[2].rect.top, 150.5, kTol);
}

TEST(SheetLayout, OversizeLabelIsCentredOnItsOwnPage)
{
    const SheetLayout layout = LayoutSheet({{250, 250, 1}}, PaperSize(Paper::A4, false), LayoutOptions());
    ASSERT_EQ(layout.pages.size(), 1u);
    const PlacedLabel& l = layout.pages[0].labels.at(0);
    EXPECT_TRUE(l.oversize);
    EXPECT_EQ(l.rect, (RectMm{-20, 23.5, 250, 250}));
}

TEST(SheetLayout, RotationIsOffByDefaultAndTurnsLabelsWhenMoreFit)
{
    const PageSizeMm a4 = PaperSize(Paper::A4, false);
    // 100 x 60 mm: 1 x 4 upright in 190 x 277 mm, 3 x 2 turned.
    const SheetLayout upright = LayoutSheet({{100, 60, 6}}, a4, LayoutOptions());
    ASSERT_EQ(upright.pages.size(), 2u);
    EXPECT_EQ(upright.pages[0].labels.size(), 4u);

    LayoutOptions turn;
    turn.allowRotation = true;
    const SheetLayout turned = LayoutSheet({{100, 60, 6}}, a4, turn);
    ASSERT_EQ(turned.pages.size(), 1u);
    ASSERT_EQ(turned.pages[0].labels.size(), 6u);
    for (const PlacedLabel& l : turned.pages[0].labels) {
        EXPECT_TRUE(l.rotated);
        EXPECT_NEAR(l.rect.width, 60, kTol);
        EXPECT_NEAR(l.rect.height, 100, kTol);
    }
    // A square label is never turned.
    EXPECT_FALSE(turned.pages.empty());
    const SheetLayout square = LayoutSheet({{50, 50, 2}}, a4, turn);
    EXPECT_FALSE(square.pages.at(0).labels.at(0).rotated);
}

TEST(SheetLayout, OptionsThatLeaveNoRoomAreRefused)
{
    const PageSizeMm a4 = PaperSize(Paper::A4, false);
    struct Case {
        double margin, gap;
        bool ok;
    };
    for (const Case& c : {Case{10, 4, true}, Case{0, 0, true}, Case{105, 4, false}, Case{104.9, 4, true},
                          Case{-1, 4, false}, Case{10, -1, false}, Case{NAN, 4, false}, Case{10, INFINITY, false}}) {
        LayoutOptions o;
        o.marginMm = c.margin;
        o.gapMm = c.gap;
        const char* reason = nullptr;
        EXPECT_EQ(CheckLayoutOptions(a4, o, &reason), c.ok) << c.margin << " " << c.gap;
        if (!c.ok) {
            EXPECT_NE(reason, nullptr);
            EXPECT_TRUE(LayoutSheet({{10, 10, 1}}, a4, o).pages.empty());
        }
    }
}

TEST(SheetLayout, SizesWithinRoundingOfTheAreaStillFit)
{
    // 190 x 277 mm is exactly the printable area of A4 with 10 mm margins.
    const SheetLayout layout = LayoutSheet({{190, 277, 2}, {95, 138.5, 4}}, PaperSize(Paper::A4, false), [] {
        LayoutOptions o;
        o.gapMm = 0;
        return o;
    }());
    EXPECT_TRUE(layout.oversizeItems.empty());
    ASSERT_EQ(layout.pages.size(), 3u);
    EXPECT_EQ(layout.pages[2].labels.size(), 4u);
}

// --- crop marks -----------------------------------------------------------------

double Length(const LineMm& m)
{
    return std::hypot(m.x2 - m.x1, m.y2 - m.y1);
}

TEST(CropMarks, ALoneLabelHasEightFullMarksTwoMillimetresOut)
{
    LayoutOptions o;
    o.cropMarks = true;
    const SheetLayout layout = LayoutSheet({{70, 50, 1}}, PaperSize(Paper::A4, false), o);
    ASSERT_EQ(layout.pages.size(), 1u);
    const RectMm r = layout.pages[0].labels[0].rect;
    const auto& marks = layout.pages[0].cropMarks;
    ASSERT_EQ(marks.size(), 8u);
    for (const LineMm& m : marks) {
        EXPECT_NEAR(Length(m), 5.0, kTol);
        // On the line of an edge, 2 mm beyond the corner.
        const bool horizontal = m.y1 == m.y2;
        if (horizontal) {
            EXPECT_TRUE(std::abs(m.y1 - r.top) < kTol || std::abs(m.y1 - r.bottom()) < kTol);
            const double nearX = std::abs(m.x1 - r.left) < std::abs(m.x1 - r.right()) ? r.left : r.right();
            EXPECT_NEAR(std::abs(m.x1 - nearX), 2.0, kTol);
        } else {
            EXPECT_TRUE(std::abs(m.x1 - r.left) < kTol || std::abs(m.x1 - r.right()) < kTol);
            const double nearY = std::abs(m.y1 - r.top) < std::abs(m.y1 - r.bottom()) ? r.top : r.bottom();
            EXPECT_NEAR(std::abs(m.y1 - nearY), 2.0, kTol);
        }
    }
}

TEST(CropMarks, MarksStayInTheGapsAndNeverCrossALabel)
{
    for (double gap : {0.0, 2.0, 4.0, 12.0}) {
        LayoutOptions o;
        o.cropMarks = true;
        o.gapMm = gap;
        const SheetLayout layout =
            LayoutSheet({{70, 50, 7, 0.3}, {120, 120, 1}, {150, 120, 1, 1.0}}, PaperSize(Paper::A4, false), o);
        std::size_t total = 0;
        for (const SheetPage& p : layout.pages) {
            total += p.cropMarks.size();
            for (const LineMm& m : p.cropMarks) {
                EXPECT_GE(Length(m), kCropMarkMinLengthMm - kTol);
                EXPECT_LE(Length(m), kCropMarkLengthMm + kTol);
                const RectMm box{std::min(m.x1, m.x2), std::min(m.y1, m.y2), std::abs(m.x2 - m.x1),
                                 std::abs(m.y2 - m.y1)};
                for (const PlacedLabel& l : p.labels)
                    EXPECT_FALSE(Overlap(box, l.rect, kCropMarkClearanceMm + l.outsetMm - 1e-3)) << "gap " << gap;
            }
        }
        // Outer corners always get their marks; with no gap the inner ones vanish.
        EXPECT_GE(total, 8u);
    }
}

// The marks by their definition, every label against every other: each of the
// eight runs 5 mm from 2 mm past a corner, stops at the paper's edge and short
// of any other label's rectangle grown by its clearance, and is left out when
// shorter than the minimum.
std::vector<LineMm> MarksByDefinition(const std::vector<PlacedLabel>& labels, const PageSizeMm& page)
{
    std::vector<LineMm> out;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const RectMm& r = labels[i].rect;
        const double o = kCropMarkOffsetMm;
        const double starts[8][4] = {
            {r.left - o, r.top, -1, 0},        {r.left, r.top - o, 0, -1},        {r.right() + o, r.top, 1, 0},
            {r.right(), r.top - o, 0, -1},     {r.left - o, r.bottom(), -1, 0},   {r.left, r.bottom() + o, 0, 1},
            {r.right() + o, r.bottom(), 1, 0}, {r.right(), r.bottom() + o, 0, 1},
        };
        for (const auto& st : starts) {
            const double x = st[0], y = st[1], dx = st[2], dy = st[3];
            double len = std::min({kCropMarkLengthMm,
                                   dx < 0   ? x
                                   : dx > 0 ? page.width - x
                                            : 1e9,
                                   dy < 0   ? y
                                   : dy > 0 ? page.height - y
                                            : 1e9});
            for (std::size_t j = 0; j < labels.size(); ++j) {
                if (j == i)
                    continue;
                const RectMm& q = labels[j].rect;
                const double c = kCropMarkClearanceMm + labels[j].outsetMm;
                const double ql = q.left - c, qr = q.right() + c, qt = q.top - c, qb = q.bottom() + c;
                // How far along the mark the grown rectangle begins and ends.
                const bool horizontal = dy == 0;
                const bool onLine = horizontal ? y >= qt && y <= qb : x >= ql && x <= qr;
                const double enter = horizontal ? (dx > 0 ? ql - x : x - qr) : (dy > 0 ? qt - y : y - qb);
                const double leave = horizontal ? (dx > 0 ? qr - x : x - ql) : (dy > 0 ? qb - y : y - qt);
                if (onLine && leave >= 0)
                    len = std::min(len, std::max(0.0, enter));
            }
            if (len >= kCropMarkMinLengthMm)
                out.push_back({x, y, x + dx * len, y + dy * len});
        }
    }
    return out;
}

TEST(CropMarks, EveryMarkIsCutByTheLabelsNearIt)
{
    // Labels scattered at random, overlapping at times, some with wide frames,
    // and pages packed tight: the marks found through the neighbours near each
    // are exactly the marks by definition, in the same order.
    struct Case {
        const char* name;
        int labels;
        double maxSize, maxOutset;
        double wideShare; // of labels with a frame reaching far out
    };
    const Case cases[] = {
        {"few and large", 12, 80, 1, 0},
        {"many and small", 400, 8, 0.5, 0},
        {"tiny and dense", 900, 1.5, 0.2, 0},
        {"some wide frames", 300, 10, 0.5, 0.01},
    };
    const PageSizeMm page = PaperSize(Paper::A4, false);
    std::mt19937 rng(23);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uniform_real_distribution<double> size(0.2, c.maxSize), outset(0, c.maxOutset), unit(0, 1);
        std::vector<PlacedLabel> labels;
        for (int k = 0; k < c.labels; ++k) {
            PlacedLabel l;
            l.rect = {unit(rng) * page.width - 5, unit(rng) * page.height - 5, size(rng), size(rng)};
            l.outsetMm = unit(rng) < c.wideShare ? 40 + 60 * unit(rng) : outset(rng);
            labels.push_back(l);
        }
        const std::vector<LineMm> marks = CropMarksFor(labels, page);
        EXPECT_EQ(marks, MarksByDefinition(labels, page));
        if (c.maxSize > 2) {
            EXPECT_FALSE(marks.empty()); // something to compare
        }
    }
    // And packed by the layout, with and without gaps.
    for (double gap : {0.0, 0.3, 4.0}) {
        LayoutOptions o;
        o.gapMm = gap;
        o.cropMarks = true;
        const SheetLayout layout = LayoutSheet({{3, 2, 2000, 0.2}, {20, 9, 30, 0}}, page, o);
        for (const SheetPage& p : layout.pages)
            EXPECT_EQ(p.cropMarks, MarksByDefinition(p.labels, page)) << "gap " << gap;
    }
}

TEST(CropMarks, MarksWithNoRoomAreCountedAsLeftOut)
{
    struct Case {
        const char* name;
        LayoutItem item;
        double marginMm, gapMm;
        int drawn, leftOut;
    };
    const Case cases[] = {
        {"alone", {70, 50, 1}, 10, 4, 8, 0},
        // Side by side and touching: the horizontal marks between them would cross the other label.
        {"two touching", {70, 50, 2}, 10, 0, 12, 4},
        {"two apart", {70, 50, 2}, 10, 12, 16, 0},
        // 2 mm from each side of the paper: the horizontal marks have no room.
        {"nearly page wide", {206, 50, 1}, 0, 4, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutOptions o;
        o.cropMarks = true;
        o.marginMm = c.marginMm;
        o.gapMm = c.gapMm;
        const SheetLayout layout = LayoutSheet({c.item}, PaperSize(Paper::A4, false), o);
        ASSERT_EQ(layout.pages.size(), 1u);
        EXPECT_EQ(int(layout.pages[0].cropMarks.size()), c.drawn);
        EXPECT_EQ(layout.pages[0].cropMarksLeftOut, c.leftOut);
        EXPECT_EQ(layout.cropMarksLeftOut, c.leftOut);
    }
    // Over several pages the layout adds up its pages.
    LayoutOptions o;
    o.cropMarks = true;
    o.gapMm = 0;
    const SheetLayout layout = LayoutSheet({{70, 50, 25}}, PaperSize(Paper::A4, false), o);
    ASSERT_GT(layout.pages.size(), 1u);
    int sum = 0;
    for (const SheetPage& p : layout.pages) {
        EXPECT_EQ(int(p.cropMarks.size()) + p.cropMarksLeftOut, 8 * int(p.labels.size()));
        sum += p.cropMarksLeftOut;
    }
    EXPECT_GT(sum, 0);
    EXPECT_EQ(layout.cropMarksLeftOut, sum);
}

TEST(CropMarks, NoMarksUnlessAskedFor)
{
    const SheetLayout layout = LayoutSheet({{70, 50, 3}}, PaperSize(Paper::A4, false), LayoutOptions());
    ASSERT_EQ(layout.pages.size(), 1u);
    EXPECT_TRUE(layout.pages[0].cropMarks.empty());
}

TEST(SheetPacker, HandsOnEachPageAsSoonAsItIsFull)
{
    std::vector<std::size_t> seen;
    int added = 0;
    SheetPacker packer(PaperSize(Paper::A4, false), LayoutOptions(), [&](SheetPage&& p) {
        seen.push_back(p.labels.size());
        // The page is complete before the label that did not fit is placed.
        EXPECT_EQ(added, std::min(25, int(seen.size()) * 10));
    });
    for (int i = 0; i < 25; ++i) {
        EXPECT_TRUE(packer.Add(i, 0, 70, 50));
        ++added;
        if (i == 9 || i == 19) {
            EXPECT_EQ(seen.size(), std::size_t(i / 10));
        }
    }
    packer.Finish();
    EXPECT_EQ(seen, (std::vector<std::size_t>{10, 10, 5}));
}

} // namespace

namespace {

// Four 72 x 52 mm positions, two by two, on a page of 200 x 150 mm.
StockSheet FourPositions(int startAt)
{
    StockSheet s;
    s.page = {200, 150};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            s.positions.push_back({20.0 + col * 90, 15.0 + row * 60, 72, 52});
    s.startAt = startAt;
    return s;
}

struct StockCase {
    std::string name;
    std::vector<LayoutItem> items;
    int startAt;
    bool allowRotation;
    // Each placed label: page, position (1-based), item, turned.
    std::vector<std::vector<int>> placed;
    std::vector<int> refused;
};

class StockLayoutTable : public ::testing::TestWithParam<StockCase> { };

} // namespace

TEST_P(StockLayoutTable, LabelsFillThePositionsInOrderCentred)
{
    const StockCase& c = GetParam();
    const StockSheet stock = FourPositions(c.startAt);
    LayoutOptions options;
    options.allowRotation = c.allowRotation;
    options.cropMarks = true; // never drawn on stock
    const SheetLayout layout = LayoutOnStock(c.items, stock, options);
    EXPECT_EQ(layout.refusedItems, c.refused);
    std::vector<std::vector<int>> placed;
    for (int p = 0; p < int(layout.pages.size()); ++p) {
        EXPECT_TRUE(layout.pages[std::size_t(p)].cropMarks.empty());
        for (const PlacedLabel& l : layout.pages[std::size_t(p)].labels) {
            // The position whose centre is the label's centre.
            int number = 0;
            for (int k = 0; k < int(stock.positions.size()); ++k) {
                const RectMm& q = stock.positions[std::size_t(k)];
                if (std::abs(q.left + q.width / 2 - (l.rect.left + l.rect.width / 2)) < kTol &&
                    std::abs(q.top + q.height / 2 - (l.rect.top + l.rect.height / 2)) < kTol)
                    number = k + 1;
            }
            const LayoutItem& it = c.items[std::size_t(l.item)];
            EXPECT_NEAR(l.rect.width, l.rotated ? it.heightMm : it.widthMm, kTol);
            EXPECT_NEAR(l.rect.height, l.rotated ? it.widthMm : it.heightMm, kTol);
            placed.push_back({p + 1, number, l.item, int(l.rotated)});
        }
    }
    EXPECT_EQ(placed, c.placed);
    EXPECT_EQ(layout.labelCount, int(c.placed.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StockLayoutTable,
    ::testing::Values(
        StockCase{"ThreeFromTheFirst", {{70, 50, 3}}, 1, false, {{1, 1, 0, 0}, {1, 2, 0, 0}, {1, 3, 0, 0}}, {}},
        StockCase{"StartAtThreeThenANewSheet",
                  {{70, 50, 2}, {72, 52, 3}},
                  3,
                  false,
                  {{1, 3, 0, 0}, {1, 4, 0, 0}, {2, 1, 1, 0}, {2, 2, 1, 0}, {2, 3, 1, 0}},
                  {}},
        StockCase{"OneMillimetreLargerFitsMoreDoesNot",
                  {{73, 53, 1}, {73.2, 52, 2}, {40, 30, 1}},
                  1,
                  false,
                  {{1, 1, 0, 0}, {1, 2, 2, 0}},
                  {1}},
        StockCase{"ATurnedLabelIsRefusedWithoutRotation", {{52, 72, 1}, {10, 10, 1}}, 1, false, {{1, 1, 1, 0}}, {0}},
        StockCase{"TurnedWithRotation", {{52, 72, 1}, {10, 10, 1}}, 4, true, {{1, 4, 0, 1}, {2, 1, 1, 0}}, {}},
        StockCase{"StartBeyondTheSheetCountsAsOne", {{70, 50, 1}}, 9, false, {{1, 1, 0, 0}}, {}}),
    [](const auto& test) { return test.param.name; });
