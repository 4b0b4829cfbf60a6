#pragma once
// One kind of pre-cut label stock: its page, the shape of its labels and the
// grids that place them. All lengths in millimetres; page coordinates have
// their origin at the paper's top-left corner, y down, as the template files
// give them.
#include <QString>
#include <QStringView>

#include <vector>

namespace stock {

enum class LabelShape { Rectangle, Round, Ellipse, Disc };

// Guides printed nowhere: fold lines, safe areas. Relative to the label's
// top-left corner.
struct StockMarkup {
    enum class Kind { Margin, Line, Circle, Rect, Ellipse };
    Kind kind = Kind::Margin;
    double margin = 0;                          // Margin: inset from the outline
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;      // Line: from (x1, y1) to (x2, y2)
    double x = 0, y = 0, width = 0, height = 0; // Rect, Ellipse: top-left and size; Circle: centre
    double radius = 0;                          // Circle: radius; Rect: corner radius
    bool operator==(const StockMarkup&) const = default;
};

// columns x rows labels, the first one's top-left at (x0, y0), the next in a
// row dx further right, the next row dy further down.
struct StockGrid {
    int columns = 1, rows = 1;
    double x0 = 0, y0 = 0, dx = 0, dy = 0;
    bool operator==(const StockGrid&) const = default;
};

// Bounds that every entry keeps, whatever its file says.
constexpr double kMaxLengthMm = 10000; // any length or position: 10 m
constexpr int kMaxPositions = 10000;   // labels on one page, all grids together
constexpr int kMaxGrids = 100;
constexpr int kMaxMarkups = 1000;

struct StockEntry {
    QString brand, part, description;
    QString paperId; // as the file names it ("A4", "US-Letter", "Other")
    double pageWidthMm = 0, pageHeightMm = 0;

    LabelShape shape = LabelShape::Rectangle;
    double widthMm = 0, heightMm = 0;  // the label's box (a clipped disc's clip box)
    double cornerRadiusMm = 0;         // Rectangle
    double radiusMm = 0;               // Round, Disc: outer radius
    double holeRadiusMm = 0;           // Disc: radius of the hole
    double wasteXMm = 0, wasteYMm = 0; // overprint beyond the outline, each side
    std::vector<StockMarkup> markups;
    std::vector<StockGrid> grids;

    QString equivOf; // the part this entry has its geometry from, when an alias
    QString source;  // file it was read from

    // "BRAND PART", how the command line and the list name it.
    QString Id() const { return brand + QLatin1Char(' ') + part; }
    int PositionCount() const;
};

struct StockPosition {
    int number = 0; // 1-based, in the order the template lists them
    double left = 0, top = 0, width = 0, height = 0;
    bool free = false; // at or after the start position: a label may go here
};

// Every label position on the page, grid by grid and in each grid row by row,
// left to right. Positions before startAt (1-based) are on the page but taken:
// a partly used sheet. startAt below 1 counts as 1.
std::vector<StockPosition> LabelPositions(const StockEntry& entry, int startAt = 1);

// Whether a label of this size suits the stock's positions: a disc label suits
// every disc position; any other label a position within 1 mm of its width and
// height, upright or turned by 90 degrees.
enum class StockFit { No, Upright, Turned };
constexpr double kFitToleranceMm = 1.0;
StockFit FitsLabel(const StockEntry& entry, double widthMm, double heightMm, bool discLabel);

// Entries whose brand, part or description hold every word of text (case
// ignored); all of them for an empty text. In the list's order.
std::vector<const StockEntry*> SearchStock(const std::vector<StockEntry>& entries, QStringView text);

// Up to count entries whose id is nearest to id (fewest letters to change,
// case ignored), nearest first: what an unknown id names.
std::vector<const StockEntry*> NearestStock(const std::vector<StockEntry>& entries, QStringView id, int count = 5);

// Paper sizes by the names the template files use.
struct PaperSizeMm {
    double width = 0, height = 0;
};
// A size the program knows by name (ISO A and B, SRA3, the US sizes); false
// for any other.
bool KnownPaperSize(QStringView id, PaperSizeMm* size);

// A length as the template files write it: a number with an optional unit,
// pt (the default), in, mm, cm or pc. False for anything else, and for a value
// that is not finite or beyond kMaxLengthMm either way.
bool ParseLength(QStringView text, double* mm);

} // namespace stock
