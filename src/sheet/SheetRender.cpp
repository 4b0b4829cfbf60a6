#include "sheet/SheetRender.h"

#include "doc/LabelData.h"
#include "platform/PainterDC.h"
#include "platform/SafeSave.h"
#include "render/LabelExport.h"
#include "render/LabelRenderer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace sheet {

namespace {

// Keeps absurd sizes from damaged documents inside int range.
constexpr double kMaxHalfCanvas = double(1 << 28);

// The same canvas as the PNG export's, along one axis.
int CanvasSide(std::int32_t size, std::int32_t frameWidth, int dpi)
{
    return int(2 * std::clamp(LabelCanvasHalfExtent(size, frameWidth, dpi), 0.0, kMaxHalfCanvas) + 1);
}

void DrawCropMarks(QPainter& painter, int dpiX, int dpiY, const std::vector<LineMm>& marks)
{
    if (marks.empty())
        return;
    painter.save();
    QPen pen(Qt::black);
    pen.setWidthF(kCropMarkWidthPt / 72.0 * dpiX);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double kx = dpiX / 25.4, ky = dpiY / 25.4;
    for (const LineMm& m : marks)
        painter.drawLine(QPointF(m.x1 * kx, m.y1 * ky), QPointF(m.x2 * kx, m.y2 * ky));
    painter.restore();
}

} // namespace

QString StockRefusal(double widthMm, double heightMm, const RectMm& position)
{
    const auto mm = [](double v) { return QString::number(v, 'g', 6); };
    return QStringLiteral("the label (%1 x %2 mm) is larger than the stock's positions (%3 x %4 mm); it is left out")
        .arg(mm(widthMm), mm(heightMm), mm(position.width), mm(position.height));
}

QString CropMarksLeftOutNote(int count)
{
    return (count == 1 ? QStringLiteral("1 crop mark was left out")
                       : QStringLiteral("%1 crop marks were left out").arg(count)) +
           QStringLiteral(": no room between the labels or before the paper's edge (a wider gap or margin makes room)");
}

QPageLayout SheetPageLayout(PaperChoice paper)
{
    if (paper.stock) {
        // Exactly the stock's size: a near standard size would shift every position.
        const QPageSize size(QSizeF(paper.stock->page.width, paper.stock->page.height), QPageSize::Millimeter,
                             QString(), QPageSize::ExactMatch);
        return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    }
    const QPageSize size(paper.paper == Paper::Letter ? QPageSize::Letter : QPageSize::A4);
    return QPageLayout(size, paper.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

QSize PrintedLabelCanvas(const CLabelData& doc, int dpiX, int dpiY)
{
    return {CanvasSide(doc.m_nLabelWidth, doc.m_nFrameWidth, dpiX),
            CanvasSide(doc.m_nLabelHeight, doc.m_nFrameWidth, dpiY)};
}

double LabelOutsetMm(const CLabelData& doc)
{
    return std::min(std::abs(double(doc.m_nFrameWidth)) / 20.0, 1000.0) + 0.2;
}

void DrawLabelAlone(QPainter& painter, const CLabelData& doc, int dpiX, int dpiY)
{
    const QSize canvas = PrintedLabelCanvas(doc, dpiX, dpiY);
    PainterDC dc(painter, dpiX, dpiY, canvas, true);
    LabelRenderer::DrawLabel(doc, dc, canvas);
}

QPoint LabelCentreOnDevice(const PlacedLabel& label, int dpiX, int dpiY)
{
    const double cx = (label.rect.left + label.rect.width / 2) * dpiX / 25.4;
    const double cy = (label.rect.top + label.rect.height / 2) * dpiY / 25.4;
    return {int(std::lround(cx)), int(std::lround(cy))};
}

void DrawSheetPage(QPainter& painter, int dpiX, int dpiY, const SheetPage& page, const DocForItem& docFor)
{
    for (const PlacedLabel& label : page.labels) {
        const CLabelData& doc = docFor(label.item);
        const QSize canvas = PrintedLabelCanvas(doc, dpiX, dpiY);
        // The canvas lands on whole device pixels, so the label is drawn exactly
        // as it is alone, only moved.
        const QPoint centre = LabelCentreOnDevice(label, dpiX, dpiY);
        const QPoint half(canvas.width() / 2, canvas.height() / 2);
        painter.save();
        if (label.rotated) {
            painter.translate(centre);
            painter.rotate(90);
            painter.translate(-half);
        } else {
            painter.translate(centre - half);
        }
        DrawLabelAlone(painter, doc, dpiX, dpiY);
        painter.restore();
    }
    DrawCropMarks(painter, dpiX, dpiY, page.cropMarks);
}

SheetPdfWriter::SheetPdfWriter(const QString& path, PaperChoice paper, const QString& title)
    : m_path(path), m_paper(paper), m_title(title)
{
}

SheetPdfWriter::~SheetPdfWriter()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    if (m_file)
        m_file->Cancel();
}

bool SheetPdfWriter::Open(QString* error)
{
    m_file = std::make_unique<CSafeSaveFile>(m_path);
    if (!m_file->Open(error))
        return false;
    m_writer = std::make_unique<QPdfWriter>(m_file->Device());
    m_writer->setResolution(kResolution);
    m_writer->setCreator(QStringLiteral("Sleevix"));
    m_writer->setTitle(m_title);
    m_writer->setPageLayout(SheetPageLayout(m_paper));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) {
        if (error)
            *error = QStringLiteral("Cannot write %1.").arg(m_path);
        m_file->Cancel();
        return false;
    }
    return true;
}

bool SheetPdfWriter::Failed() const
{
    return m_file && !m_file->WriteError().isEmpty();
}

void SheetPdfWriter::AddPage(const SheetPage& page, const DocForItem& docFor)
{
    if (!m_painter || !m_painter->isActive() || Failed())
        return;
    if (m_pages > 0)
        m_writer->newPage();
    ++m_pages;
    DrawSheetPage(*m_painter, m_writer->resolution(), m_writer->resolution(), page, docFor);
}

bool SheetPdfWriter::Commit(QString* error)
{
    if (!m_painter || !m_painter->isActive()) {
        if (error)
            *error = QStringLiteral("Cannot write %1.").arg(m_path);
        return false;
    }
    if (m_pages == 0 && !Failed()) {
        if (error)
            *error = QStringLiteral("There are no labels to put on the sheet.");
        return false;
    }
    m_painter->end();
    m_painter.reset();
    m_writer.reset();
    const bool ok = m_file->Commit(error);
    m_file.reset();
    return ok;
}

bool WriteSheetPdf(const SheetLayout& layout, PaperChoice paper, const DocForItem& docFor, const QString& path,
                   QString* error)
{
    if (layout.pages.empty()) {
        if (error)
            *error = QStringLiteral("There are no labels to put on the sheet.");
        return false;
    }
    SheetPdfWriter writer(path, paper, QStringLiteral("Label sheet"));
    if (!writer.Open(error))
        return false;
    for (const SheetPage& page : layout.pages) {
        if (writer.Failed())
            break; // Commit says why
        writer.AddPage(page, docFor);
    }
    return writer.Commit(error);
}

} // namespace sheet
