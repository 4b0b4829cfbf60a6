// The thumbnail grid's arithmetic and the picture fitting, from worked examples.
#include "pages/ThumbnailWnd.h"
#include "platform/NaturalSort.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace thumbgrid;

namespace {

// Draws nothing; only its size matters to the fitting.
class SizedSource final : public PictureSource {
public:
    explicit SizedSource(QSize size) : m_size(size) { }
    void Draw(QPainter&, const QRectF&) const override { }
    QSize PixelSize() const override { return m_size; }

private:
    QSize m_size;
};

} // namespace

TEST(ThumbGrid, LayoutOfClientArea)
{
    struct Case {
        int w, h, columns, visible;
    };
    const Case cases[] = {
        {200, 400, 2, 6}, // 200 div 95, 400 div 112
        {95, 112, 1, 1},  // exactly one cell with its spacing
        {94, 1000, 1, 0}, // narrower than a cell: one column, nothing visible
        {1000, 111, 10, 0}, {0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        const Layout layout = LayoutFor(c.w, c.h);
        EXPECT_EQ(layout.columns, c.columns) << c.w << "x" << c.h;
        EXPECT_EQ(layout.visibleCount, c.visible) << c.w << "x" << c.h;
    }
}

TEST(ThumbGrid, CellRectangles)
{
    struct Case {
        int i, top, columns;
        QRect rect;
    };
    const Case cases[] = {
        {0, 0, 2, QRect(QPoint(5, 5), QPoint(94, 111))},    // (5,5)-(95,112), right/bottom exclusive
        {1, 0, 2, QRect(QPoint(100, 5), QPoint(189, 111))}, // (100,5)-(190,112)
        {2, 0, 2, QRect(QPoint(5, 117), QPoint(94, 223))},  {7, 2, 2, QRect(QPoint(100, 229), QPoint(189, 335))},
        {3, 0, 1, QRect(QPoint(5, 341), QPoint(94, 447))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellRect(c.i, c.top, c.columns), c.rect) << c.i;
    EXPECT_EQ(ImageArea(CellRect(0, 0, 2)), QRect(10, 9, 80, 97));
}

TEST(ThumbGrid, ThumbnailCentredInImageArea)
{
    const QRect cell(100, 5, 90, 107);
    EXPECT_EQ(ThumbnailOrigin(cell, 80, 60), QPoint(100 + 5, 5 + 22));
    EXPECT_EQ(ThumbnailOrigin(cell, 40, 97), QPoint(100 + 25, 5 + 4));
    EXPECT_EQ(ThumbnailOrigin(cell, 19, 97), QPoint(100 + 45 - 9, 5 + 4));
    EXPECT_EQ(ThumbnailOrigin(cell, 1, 1), QPoint(100 + 45, 5 + 52));
}

TEST(ThumbGrid, ScrollMaximumIsRowsBelowFirstPage)
{
    EXPECT_EQ(ScrollMaximum(7, 6, 2), 1);
    EXPECT_EQ(ScrollMaximum(6, 6, 2), 0);
    EXPECT_EQ(ScrollMaximum(0, 6, 2), 0);
    EXPECT_EQ(ScrollMaximum(13, 6, 2), 4);
    EXPECT_EQ(ScrollMaximum(12, 6, 2), 3);
    EXPECT_EQ(ScrollMaximum(3, 0, 1), 3);
}

TEST(ThumbGrid, ScrollRequestsWithSevenItems)
{
    // 7 items, 2 columns, 3 rows: 6 visible.
    struct Case {
        ScrollRequest request;
        int top, delta, rowChange;
    };
    const Case cases[] = {
        {ScrollRequest::LineDown, 0, 2, 1}, {ScrollRequest::LineDown, 2, 0, 0}, // 2 + 6 is not less than 7
        {ScrollRequest::LineUp, 2, -2, -1}, {ScrollRequest::LineUp, 0, 0, 0},
        {ScrollRequest::LineUp, 1, -1, -1}, // never below index 0; a part row is a row up
        {ScrollRequest::PageDown, 0, 6, 3}, // shows only the seventh item
        {ScrollRequest::PageUp, 6, -6, -3}, {ScrollRequest::PageUp, 0, 0, 0},
        {ScrollRequest::PageDown, 6, 0, 0}, {ScrollRequest::Other, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const int d = ScrollDelta(c.request, c.top, 6, 2, 7);
        EXPECT_EQ(d, c.delta) << int(c.request) << " from " << c.top;
        EXPECT_EQ(RowChange(d, 2), c.rowChange) << int(c.request) << " from " << c.top;
    }
}

TEST(ThumbGrid, FitThumbnailExamples)
{
    struct Case {
        int w, h;
        QSize fit;
    };
    const Case cases[] = {
        {160, 120, QSize(80, 60)},
        {40, 200, QSize(19, 97)},
        {95, 100, QSize(80, 84)}, // never a width above 80
        {50, 50, QSize(50, 50)},  // never enlarged
        {1000, 5, QSize(80, 0)},
        {80, 97, QSize(80, 97)},
        {2000000000, 1500000000, QSize(80, 60)}, // no overflow in the products
        {1, 2000000000, QSize(0, 97)},
    };
    for (const Case& c : cases) {
        const QSize fit = CThumbnailWnd::FitThumbnail(c.w, c.h, 80, 97);
        EXPECT_EQ(fit, c.fit) << c.w << "x" << c.h;
        EXPECT_LE(fit.width(), 80);
        EXPECT_LE(fit.height(), 97);
        // A picture of that screen size fits the same (sizes a HIMETRIC int can hold).
        if (c.w < 1000000 && c.h < 1000000) {
            const CPicture picture = CPicture::FromSource(std::make_shared<SizedSource>(QSize(c.w, c.h)));
            EXPECT_EQ(CThumbnailWnd::FitThumbnail(picture, 80, 97), c.fit) << c.w << "x" << c.h;
        }
    }
}

TEST(ThumbGrid, AcceptedExtensions)
{
    struct Case {
        const char* path;
        bool accepted;
    };
    const Case cases[] = {
        {"/p/a.bmp", true},      {"/p/b.JPG", true}, {"/p/c.Gif", true},    {"/p/d.wmf", true},   {"/p/e.jpeg", true},
        {"/p/f.png", true},      {"/p/h", false},    {"/p.d/h", false},     {"/p/a.b.jpg", true}, {"/p/.gif", true},
        {"/p/x.jpg.txt", false}, {"/p/x.", false},   {"/p/E.JPEG", true},   {"/p/g.jpe", true},   {"/p/G.JpE", true},
        {"/p/i.PNG", true},      {"/p/x.pn", false}, {"/p/x.jpeg2", false}, {"/p/x.tif", false},  {"/p/png", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CThumbnailWnd::IsAcceptedPath(QString::fromUtf8(c.path)), c.accepted) << c.path;
}

TEST(ThumbGrid, CacheSizeIsThreeScreensOrTheBudget)
{
    struct Case {
        int visible;
        qint64 budget;
        int items;
        qreal scale = 1.0;
    };
    const Case cases[] = {
        {6, 32ll * 1024 * 1024, 1081},      // 32 MB of 80 x 97 thumbnails
        {6, 0, 18},                         // three screens
        {400, 32ll * 1024 * 1024, 1200},    // a large window: three screens are more
        {0, 0, 1},                          // never empty
        {6, 31040 * 20 + 31039, 20},        // whole thumbnails only
        {6, 32ll * 1024 * 1024, 270, 2.0},  // a screen scaled by 2: four times the pixels each
        {6, 32ll * 1024 * 1024, 1081, 0.5}, // never fewer pixels than the cell
        {6, 32ll * 1024 * 1024, 67, 9.0},   // at most 4 pixels per logical pixel
    };
    for (const Case& c : cases)
        EXPECT_EQ(CacheItems(c.visible, c.budget, c.scale), c.items) << c.visible << " " << c.budget << " " << c.scale;
}

TEST(ThumbGrid, CacheRangeAroundTheView)
{
    struct Case {
        int top, visible, items, cache, first, last;
    };
    const Case cases[] = {
        {0, 6, 60, 18, 0, 18},   // at the top: all of it below
        {20, 6, 60, 18, 14, 32}, // six above, six below
        {54, 6, 60, 18, 42, 60}, // at the end: all of it above
        {0, 6, 4, 18, 0, 4},     // fewer items than the cache
        {21, 6, 60, 19, 15, 34}, // an odd rest goes below
        {10, 6, 60, 2, 10, 16},  // never less than the visible items
        {0, 0, 0, 18, 0, 0},
    };
    for (const Case& c : cases) {
        const Range r = CacheRange(c.top, c.visible, c.items, c.cache);
        EXPECT_EQ(r.first, c.first) << c.top << " " << c.items;
        EXPECT_EQ(r.last, c.last) << c.top << " " << c.items;
    }
}

TEST(ThumbGrid, LoadOrderStartsWithTheVisibleItems)
{
    EXPECT_EQ(LoadOrder(20, 6, Range{14, 32}),
              (std::vector<int>{20, 21, 22, 23, 24, 25, 26, 19, 27, 18, 28, 17, 29, 16, 30, 15, 31, 14}));
    EXPECT_EQ(LoadOrder(0, 4, Range{0, 7}), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(LoadOrder(6, 2, Range{2, 8}), (std::vector<int>{6, 7, 5, 4, 3, 2}));
    EXPECT_EQ(LoadOrder(0, 6, Range{0, 3}), (std::vector<int>{0, 1, 2})); // fewer items than cells
    EXPECT_TRUE(LoadOrder(0, 6, Range{0, 0}).empty());
}

// The first screenful picked out of a folder's names, and the rest sorted after
// it, give exactly the order a full sort gives, for ASCII names (keys made from
// the bytes) and others (keys made by case folding) mixed.
TEST(ThumbGrid, NameListOrdersFirstFewThenTheRestAsAFullSort)
{
    const std::vector<std::string> bytes = {
        "img10.jpg",
        "IMG2.jpg",
        "img1.jpg",
        "img02.jpg",
        "img2.jpg",
        "b.jpg",
        "A.jpg",
        "\xc3\x89t\xc3\xa9"
        "10.jpg",
        "\xc3\xa9t\xc3\xa9"
        "2.jpg",
        "x2y10.png",
        "x2y3.png",
        "x10y2.png",
        "photo007.jpg",
        "photo8.jpg",
        "a 9.bmp",
        "a 10.bmp",
        "a_.gif",
        "a1.gif",
        "0.jpg",
        "00.jpg",
        "\xce\xa3\xcf\x83"
        "10.jpg",
        "\xcf\x83"
        "3.jpg",
        "Zed.JPG",
        "zed.jpg",
        ".hidden.jpg",
        "99999999999999999999.jpg",
        "100000000000000000000.jpg",
    };
    std::vector<QString> expected;
    for (const std::string& b : bytes)
        expected.push_back(QString::fromUtf8(b.data(), qsizetype(b.size())));
    SortNatural(expected);

    for (size_t k : {size_t(0), size_t(1), size_t(6), size_t(26), size_t(27), size_t(40)}) {
        SCOPED_TRACE(k);
        // Added in two different orders: the result must not depend on the directory's.
        for (bool reversed : {false, true}) {
            NameList list;
            for (size_t i = 0; i < bytes.size(); ++i)
                list.Add(bytes[reversed ? bytes.size() - 1 - i : i]);
            ASSERT_EQ(list.Size(), bytes.size());
            list.OrderFirst(k);
            for (size_t i = 0; i < std::min(k, bytes.size()); ++i)
                EXPECT_EQ(list.Name(i), expected[i]) << i;
            list.OrderRest(std::min(k, bytes.size()));
            std::vector<QString> got;
            for (size_t i = 0; i < list.Size(); ++i)
                got.push_back(list.Name(i));
            EXPECT_EQ(got, expected);
        }
    }
}

TEST(ThumbGrid, AcceptedNamesFromTheirBytes)
{
    const std::pair<const char*, bool> cases[] = {
        {"a.bmp", true},      {"b.JPG", true}, {"c.Gif", true},        {"d.wmf", true},         {"e.jpeg", true},
        {"f.png", true},      {"g.JpE", true}, {"h", false},           {"i.tif", false},        {".jpg", true},
        {"j.jpg.txt", false}, {"k.", false},   {"\xc3\xa9.jpg", true}, {"l.j\xc3\xa9g", false},
    };
    for (const auto& [name, accepted] : cases) {
        EXPECT_EQ(IsAcceptedName(name), accepted) << name;
        EXPECT_EQ(CThumbnailWnd::IsAcceptedPath(QString::fromUtf8(name)), accepted) << name;
    }
}

TEST(ThumbGrid, NavigationKeysMoveInsideTheItems)
{
    struct Case {
        int key, selected, columns, visible, items, expected;
    };
    const Case cases[] = {
        {Qt::Key_Right, 0, 2, 6, 7, 1},     {Qt::Key_Right, 6, 2, 6, 7, 6},    {Qt::Key_Left, 0, 2, 6, 7, 0},
        {Qt::Key_Left, 3, 2, 6, 7, 2},      {Qt::Key_Down, 1, 2, 6, 7, 3},     {Qt::Key_Down, 5, 2, 6, 7, 6},
        {Qt::Key_Up, 3, 2, 6, 7, 1},        {Qt::Key_Up, 1, 2, 6, 7, 1},       {Qt::Key_Home, 5, 2, 6, 7, 0},
        {Qt::Key_End, 0, 2, 6, 7, 6},       {Qt::Key_PageDown, 0, 2, 6, 7, 6}, {Qt::Key_PageDown, 0, 3, 9, 30, 9},
        {Qt::Key_PageUp, 20, 3, 9, 30, 11}, {Qt::Key_PageUp, 5, 3, 9, 30, 2},  {Qt::Key_PageDown, 0, 2, 0, 7, 2},
        {Qt::Key_Right, 0, 2, 6, 0, -1},    {Qt::Key_A, 2, 2, 6, 7, -1},       {Qt::Key_Down, 9, 2, 6, 7, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thumbgrid::NavigateTo(c.key, c.selected, c.columns, c.visible, c.items), c.expected)
            << c.key << " from " << c.selected;
}

TEST(ThumbGrid, ScrollingShowsAnItemWithTheLeastMove)
{
    struct Case {
        int i, top, visible, columns, expected;
    };
    const Case cases[] = {
        {0, 0, 6, 2, 0},  {5, 0, 6, 2, 0},    {6, 0, 6, 2, 2}, {7, 0, 6, 2, 2}, {19, 0, 6, 2, 14},
        {3, 10, 6, 2, 2}, {10, 10, 6, 2, 10}, {2, 4, 6, 3, 0}, {5, 4, 0, 2, 4}, {-1, 4, 6, 2, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thumbgrid::TopIndexShowing(c.i, c.top, c.visible, c.columns), c.expected) << c.i << " from " << c.top;
}
