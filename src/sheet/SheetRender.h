#pragma once
// Draws laid-out sheets through the label renderer's print path (true size,
// physical hatch and dash sizes, no shadow), so that a label on a sheet comes
// out exactly as the same label printed alone, and writes them to PDF (printing
// them on a printer is view/PrintSheet.h).
#include "sheet/SheetLayout.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct CLabelData;
class QPageLayout;
class QPainter;
class QPdfWriter;
class CSafeSaveFile;

namespace sheet {

// A4 or Letter, or the page of pre-cut stock (which decides the size then).
struct PaperChoice {
    PaperChoice() = default;
    PaperChoice(Paper p, bool turned) : paper(p), landscape(turned) { }
    explicit PaperChoice(StockSheet sheet) : stock(std::move(sheet)) { }

    Paper paper = Paper::A4;
    bool landscape = false;
    std::optional<StockSheet> stock;
    PageSizeMm Size() const { return stock ? stock->page : PaperSize(paper, landscape); }
};

// What a label too large for the positions of stock is told:
// "the label (W x H mm) is larger than the stock's positions (W x H mm); it is left out".
QString StockRefusal(double widthMm, double heightMm, const RectMm& position);
// What to say when count crop marks had no room (count > 0).
QString CropMarksLeftOutNote(int count);

// The paper as a page layout without margins: page coordinates start at the
// paper's corner.
QPageLayout SheetPageLayout(PaperChoice paper);

// The document of a layout item.
using DocForItem = std::function<const CLabelData&(int item)>;

// The device canvas a label is drawn on when printed alone at this resolution:
// its outline plus the frame pen, an odd number of pixels wide and high so that
// the label centre is a whole pixel (the same canvas as the PNG export).
QSize PrintedLabelCanvas(const CLabelData& doc, int dpiX, int dpiY);

// How far a label's drawing reaches beyond its outline, in millimetres (half
// its frame pen and a little for smoothing).
double LabelOutsetMm(const CLabelData& doc);

// Draws one label as printed alone onto painter (device pixels), its canvas's
// top-left corner at the painter's origin.
void DrawLabelAlone(QPainter& painter, const CLabelData& doc, int dpiX, int dpiY);

// Draws one page: painter's origin is the paper's top-left corner, in device
// pixels of dpiX x dpiY.
void DrawSheetPage(QPainter& painter, int dpiX, int dpiY, const SheetPage& page, const DocForItem& docFor);

// The device point (pixels) where a placed label's centre lands.
QPoint LabelCentreOnDevice(const PlacedLabel& label, int dpiX, int dpiY);

// A PDF of sheets written page by page; nothing reaches the target path
// unless Commit succeeds.
class SheetPdfWriter {
public:
    SheetPdfWriter(const QString& path, PaperChoice paper, const QString& title);
    ~SheetPdfWriter();
    SheetPdfWriter(const SheetPdfWriter&) = delete;
    SheetPdfWriter& operator=(const SheetPdfWriter&) = delete;

    bool Open(QString* error);
    void AddPage(const SheetPage& page, const DocForItem& docFor);
    bool Commit(QString* error);
    int PageCount() const { return m_pages; }
    // True once a write has failed (a full disk): further pages are not drawn,
    // and Commit fails with the reason.
    bool Failed() const;

    static constexpr int kResolution = 1200;

private:
    QString m_path;
    PaperChoice m_paper;
    QString m_title;
    std::unique_ptr<CSafeSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
};

// Writes a whole layout as a PDF. False with *error when the file can't be
// written (the previous file, if any, is then left as it was).
bool WriteSheetPdf(const SheetLayout& layout, PaperChoice paper, const DocForItem& docFor, const QString& path,
                   QString* error);

} // namespace sheet
