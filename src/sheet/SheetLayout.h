#pragma once
// Places labels on pages: true size, in list order, in rows ("shelf"
// packing: left to right, then a new row below, then a new page), the block
// of each page centred on the page. Pure geometry in millimetres, page
// coordinates with the origin at the paper's top-left corner and y down.
#include <cstdint>
#include <functional>
#include <vector>

namespace sheet {

struct RectMm {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
    bool operator==(const RectMm&) const = default;
};

struct LineMm {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const LineMm&) const = default;
};

struct PageSizeMm {
    double width = 210, height = 297;
};

enum class Paper { A4, Letter };
// The paper's size, turned when landscape.
PageSizeMm PaperSize(Paper paper, bool landscape);

struct LayoutOptions {
    double marginMm = 10; // on every side of the page
    double gapMm = 4;     // between neighbouring labels
    bool cropMarks = false;
    bool allowRotation = false; // turn a label by 90 degrees when that fits more per page
};

// Crop marks: 5 mm long, starting 2 mm outside the label's corners, drawn
// 0.25 pt wide; cut where they would come near another label.
constexpr double kCropMarkLengthMm = 5.0;
constexpr double kCropMarkOffsetMm = 2.0;
constexpr double kCropMarkWidthPt = 0.25;
// Marks keep this far from any other label's drawing, and shorter pieces are dropped.
constexpr double kCropMarkClearanceMm = 0.5;
constexpr double kCropMarkMinLengthMm = 0.5;

// Pre-cut stock: the labels go into fixed positions instead of being packed.
// A label no larger than its position (within kStockToleranceMm either way) is
// centred in it; a larger one is not placed at all.
constexpr double kStockToleranceMm = 1.0;
struct StockSheet {
    PageSizeMm page;
    std::vector<RectMm> positions; // the positions of one page, in the order they fill
    int startAt = 1;               // the first free position (1-based) on the first page
};

struct LayoutItem {
    double widthMm = 0;
    double heightMm = 0;
    int copies = 1;
    // How far the drawing reaches beyond the outline (half the frame pen):
    // crop marks keep clear of it.
    double outsetMm = 0;
};

struct PlacedLabel {
    int item = 0;          // index into the input list
    int copy = 0;          // 0-based copy of that item
    RectMm rect;           // the space the label takes on the page (turned when rotated)
    bool rotated = false;  // drawn turned by 90 degrees
    bool oversize = false; // larger than the printable area: alone on its page, centred
    double outsetMm = 0;   // as in LayoutItem
};

struct SheetPage {
    std::vector<PlacedLabel> labels;
    std::vector<LineMm> cropMarks;
    // Marks not drawn: they would cross a label or leave the paper.
    int cropMarksLeftOut = 0;
};

struct SheetLayout {
    PageSizeMm page;
    std::vector<SheetPage> pages;
    // Items (indices) with at least one copy larger than the printable area.
    std::vector<int> oversizeItems;
    // On stock: items larger than their positions, left out.
    std::vector<int> refusedItems;
    int labelCount = 0;
    int cropMarksLeftOut = 0; // over all pages
};

// Checks the options against the page; false (with a reason) when no label
// could be placed at all: negative or non-finite numbers, or margins that
// leave no printable area.
bool CheckLayoutOptions(const PageSizeMm& page, const LayoutOptions& options, const char** reason);

// The whole layout at once.
SheetLayout LayoutSheet(const std::vector<LayoutItem>& items, const PageSizeMm& page, const LayoutOptions& options);

// The labels into the positions of stock, in list order, each page from its
// first position on (the first from startAt). options.allowRotation turns a
// label that only fits turned; margins, gaps and crop marks do not apply.
SheetLayout LayoutOnStock(const std::vector<LayoutItem>& items, const StockSheet& stock, const LayoutOptions& options);

// The same packing one label at a time, handing each finished page on as soon
// as it is complete, so that long runs never hold more than one page.
class SheetPacker {
public:
    using PageSink = std::function<void(SheetPage&&)>;
    SheetPacker(const PageSizeMm& page, const LayoutOptions& options, PageSink sink);
    // Into the positions of stock instead (see LayoutOnStock).
    SheetPacker(const StockSheet& stock, const LayoutOptions& options, PageSink sink);

    // Whether a label of this size would be turned (rotation allowed and more fit per page).
    bool WouldRotate(double widthMm, double heightMm) const;
    // Places one label (item and copy are passed through to the result).
    // Returns false when it is larger than the printable area (it then has a page of its own);
    // on stock, when it is larger than its position (it is then left out).
    bool Add(int item, int copy, double widthMm, double heightMm, double outsetMm = 0);
    // Hands on the last, unfinished page.
    void Finish();

    int PagesEmitted() const { return m_pagesEmitted; }

private:
    void EmitPage();
    bool AddOnStock(PlacedLabel& label, double widthMm, double heightMm);
    double AvailW() const { return m_page.width - 2 * m_options.marginMm; }
    double AvailH() const { return m_page.height - 2 * m_options.marginMm; }

    PageSizeMm m_page;
    LayoutOptions m_options;
    std::vector<RectMm> m_positions; // on stock: one page's positions
    std::size_t m_nextPosition = 0;
    PageSink m_sink;
    SheetPage m_current; // rectangles relative to the printable area until emitted
    double m_x = 0, m_y = 0, m_shelfH = 0;
    int m_pagesEmitted = 0;
};

// The crop marks of the labels on one page (called by the packer; exposed for
// tests); leftOut, when given, receives how many of the eight per label had no room.
std::vector<LineMm> CropMarksFor(const std::vector<PlacedLabel>& labels, const PageSizeMm& page,
                                 int* leftOut = nullptr);

} // namespace sheet
