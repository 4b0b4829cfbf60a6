#include "render/LabelExport.h"

#include "doc/LabelData.h"
#include "platform/NativePath.h"
#include "platform/PainterDC.h"
#include "platform/SafeSave.h"
#include "platform/XmlSafe.h"
#include "render/LabelRenderer.h"
#include "render/PngBandWriter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kMaxDpi = 10000;
// PNG is written in bands, so the size is bounded by time and disk, not memory.
constexpr double kMaxPixels = 2.0 * 1000 * 1000 * 1000;
constexpr double kMaxSide = 1000000;
constexpr qint64 kBandBytes = 32ll * 1024 * 1024;
constexpr int kPdfResolution = 1200;
constexpr double kMaxPdfPoints = 14400; // 5080 mm: the largest page PDF allows
constexpr double kMaxSvgSide = 1000000;

bool Fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Commits what the writer produced, or drops it when the writer failed; the
// device's own error, when there is one, is the better reason.
bool Finish(CSafeSaveFile& file, bool written, QString* error)
{
    if (written)
        return file.Commit(error);
    QString reason = file.WriteError();
    if (reason.isEmpty())
        reason = QStringLiteral("the file could not be written");
    file.Cancel();
    return Fail(error, QStringLiteral("Cannot write \"%1\": %2.").arg(DisplayPath(file.FileName()), reason));
}

// The PNG canvas: the label outline plus the frame pen around it.
QSize PngCanvas(const CLabelData& doc, int dpi, QString* error)
{
    if (dpi < 1 || dpi > kMaxDpi) {
        Fail(error, QStringLiteral("The resolution must be between 1 and %1 dpi.").arg(kMaxDpi));
        return QSize();
    }
    const double halfW = LabelCanvasHalfExtent(doc.m_nLabelWidth, doc.m_nFrameWidth, dpi);
    const double halfH = LabelCanvasHalfExtent(doc.m_nLabelHeight, doc.m_nFrameWidth, dpi);
    const double w = 2 * halfW + 1; // odd, so the label centre is a whole pixel
    const double h = 2 * halfH + 1;
    if (w * h > kMaxPixels || w > kMaxSide || h > kMaxSide) {
        Fail(error, QStringLiteral("The image would be too large (%1 x %2 pixels); choose a lower resolution.")
                        .arg(qint64(w))
                        .arg(qint64(h)));
        return QSize();
    }
    return QSize(int(w), int(h));
}

} // namespace

double LabelCanvasHalfExtent(std::int32_t size, std::int32_t frameWidth, int dpi)
{
    const double k = dpi / 254.0;
    // The outline lands on whole pixels (x = centre +- round(size/2 * k)).
    const double half = std::round(size / 2 * k);
    // The frame pen is centred on the outline and the canvas ends with the last
    // pixel it touches: a pen of odd width is drawn centred on the outline's
    // pixel, one of even width on its edge (as PainterDC strokes them). A
    // damaged file's pen of metres would make a canvas of mostly pen, so its
    // share is at most the label's own size.
    const double pen = std::max(1.0, std::abs(double(frameWidth)) * k);
    const bool onPixel = std::llround(std::min(pen, 1e15)) % 2 == 1;
    const double outside = onPixel ? std::ceil(pen / 2 - 0.5) : std::ceil(pen / 2) - 0.5;
    return half + std::min(outside, std::max(1.0, half));
}

namespace {

bool ExportPng(const CLabelData& doc, const QString& path, int dpi, int bandRows, QString* error)
{
    const QSize canvas = PngCanvas(doc, dpi, error);
    if (canvas.isEmpty())
        return false;
    // The picture is made and written in bands of whole rows, so memory stays
    // the same whatever its size.
    if (bandRows <= 0)
        bandRows = int(std::clamp<qint64>(kBandBytes / (qint64(canvas.width()) * 4), 1, canvas.height()));
    bandRows = std::min(bandRows, canvas.height());
    QImage band(canvas.width(), bandRows, QImage::Format_ARGB32_Premultiplied);
    if (band.isNull())
        return Fail(
            error,
            QStringLiteral("Not enough memory for a %1 x %2 pixel image.").arg(canvas.width()).arg(canvas.height()));

    CSafeSaveFile file(path);
    if (!file.Open(error))
        return false;
    PngBandWriter png(file.Device());
    bool ok = png.Begin(canvas.width(), canvas.height(), int(std::lround(dpi / 0.0254)));
    for (int top = 0; ok && top < canvas.height(); top += bandRows) {
        const int rows = std::min(bandRows, canvas.height() - top);
        band.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        RenderLabelBand(doc, dpi, canvas, top, band);
        // PNG keeps straight alpha; converted in place, as the image writer would.
        band.convertTo(QImage::Format_ARGB32);
        ok = png.WriteRows(band, rows);
    }
    if (ok)
        ok = png.End();
    return Finish(file, ok, error);
}

// The canvas at dpi, in pixels, as a size that may be too large for an int.
QSizeF CanvasAt(const CLabelData& doc, int dpi)
{
    return {2 * LabelCanvasHalfExtent(doc.m_nLabelWidth, doc.m_nFrameWidth, dpi) + 1,
            2 * LabelCanvasHalfExtent(doc.m_nLabelHeight, doc.m_nFrameWidth, dpi) + 1};
}

// Draws the label alone on a vector page whose canvas, of dpi pixels, starts at
// topLeft. The label centre is the canvas's own, not the whole pixel before
// it, so both sides of the frame pen keep their width on the page.
void DrawOnVectorPage(const CLabelData& doc, QPainter& painter, int dpi, QSize canvas, QPointF topLeft)
{
    painter.translate(topLeft + QPointF(canvas.width() % 2 / 2.0, canvas.height() % 2 / 2.0));
    PainterDC dc(painter, dpi, dpi, canvas, true);
    LabelRenderer::DrawLabel(doc, dc, canvas);
}

// The PDF writer makes pages of whole points; the page's box is then written
// with the exact size over the rounded one, padded to the same length so that
// no offset in the file moves. Without such a box the rounded page is kept.
void WriteExactMediaBox(QByteArray& pdf, QSize rounded, QSizeF exact)
{
    const auto num = [](double v) { return QByteArray::number(v, 'f', 6); };
    const QByteArray old = "/MediaBox [0 0 " + num(rounded.width()) + ' ' + num(rounded.height()) + ']';
    const qsizetype at = pdf.indexOf(old);
    if (at < 0 || pdf.indexOf(old, at + 1) >= 0)
        return;
    QByteArray box = "/MediaBox [0 0 " + num(exact.width()) + ' ' + num(exact.height());
    box += QByteArray(old.size() - 1 - box.size(), ' ') + ']';
    if (box.size() == old.size())
        pdf.replace(at, old.size(), box);
}

bool ExportPdf(const CLabelData& doc, const QString& path, const QString& title, QString* error)
{
    const QSizeF canvasF = CanvasAt(doc, kPdfResolution);
    const QSizeF points = canvasF * (72.0 / kPdfResolution);
    if (points.width() > kMaxPdfPoints || points.height() > kMaxPdfPoints)
        return Fail(error, QStringLiteral("The label is too large for a PDF page."));
    const QSize canvas = canvasF.toSize();
    const QSize rounded(int(std::ceil(points.width() - 1e-9)), int(std::ceil(points.height() - 1e-9)));
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setCreator(QStringLiteral("Sleevix"));
        writer.setTitle(title);
        const QPageSize size(rounded, QString(), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            return Fail(error,
                        QStringLiteral("Cannot write \"%1\": the PDF could not be made.").arg(DisplayPath(path)));
        // The exact page is the rounded one's lower left part, where PDF pages start.
        const double top = (rounded.height() - points.height()) * kPdfResolution / 72.0;
        DrawOnVectorPage(doc, painter, kPdfResolution, canvas, QPointF(0, top));
        if (!painter.end())
            return Fail(error,
                        QStringLiteral("Cannot write \"%1\": the PDF could not be made.").arg(DisplayPath(path)));
    }
    WriteExactMediaBox(pdf, rounded, points);
    CSafeSaveFile file(path);
    if (!file.Open(error))
        return false;
    return Finish(file, file.Device()->write(pdf) == pdf.size(), error);
}

bool ExportSvg(const CLabelData& doc, const QString& path, const QString& title, QString* error)
{
    // 254 dpi makes one SVG unit one tenth of a millimetre, the label's own unit.
    const QSizeF canvasF = CanvasAt(doc, 254);
    if (canvasF.width() > kMaxSvgSide || canvasF.height() > kMaxSvgSide)
        return Fail(error, QStringLiteral("The label is too large to export."));
    CSafeSaveFile file(path);
    if (!file.Open(error))
        return false;
    {
        const QSize size = canvasF.toSize();
        QSvgGenerator generator;
        generator.setOutputDevice(file.Device());
        generator.setResolution(254);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        // The generator writes the title into the XML as it is.
        generator.setTitle(XmlSafe::Escaped(title));
        QPainter painter;
        if (!painter.begin(&generator))
            return Finish(file, false, error);
        DrawOnVectorPage(doc, painter, 254, size, QPointF(0, 0));
        if (!painter.end())
            return Finish(file, false, error);
    }
    return file.Commit(error);
}

} // namespace

bool ExportLabel(const CLabelData& doc, const QString& outPath, int dpi, QString* error, const QString& title)
{
    if (doc.m_nLabelWidth <= 0 || doc.m_nLabelHeight <= 0)
        return Fail(error, QStringLiteral("The label has no size to export."));
    const QString ext = QFileInfo(outPath).suffix().toLower();
    if (ext == QLatin1String("png"))
        return ExportPng(doc, outPath, dpi, 0, error);
    if (ext == QLatin1String("pdf"))
        return ExportPdf(doc, outPath, title, error);
    if (ext == QLatin1String("svg"))
        return ExportSvg(doc, outPath, title, error);
    return Fail(error, QStringLiteral("Unknown export format \"%1\": the file name must end in .png, .pdf or .svg.")
                           .arg(ext.isEmpty() ? QStringLiteral("(none)") : QLatin1Char('.') + ext));
}

QSize ExportPngSize(const CLabelData& doc, int dpi, QString* error)
{
    if (doc.m_nLabelWidth <= 0 || doc.m_nLabelHeight <= 0) {
        Fail(error, QStringLiteral("The label has no size to export."));
        return QSize();
    }
    return PngCanvas(doc, dpi, error);
}

void RenderLabelBand(const CLabelData& doc, int dpi, QSize canvas, int top, QImage& band)
{
    band.fill(Qt::transparent);
    const int dpm = int(std::lround(dpi / 0.0254));
    band.setDotsPerMeterX(dpm);
    band.setDotsPerMeterY(dpm);
    QPainter painter(&band);
    painter.translate(0, -top); // whole pixels: the band's pixels are exactly the canvas's
    PainterDC dc(painter, dpi, dpi, canvas, true);
    LabelRenderer::DrawLabel(doc, dc, canvas);
}

bool ExportLabelPng(const CLabelData& doc, const QString& outPath, int dpi, int bandRows, QString* error)
{
    if (doc.m_nLabelWidth <= 0 || doc.m_nLabelHeight <= 0)
        return Fail(error, QStringLiteral("The label has no size to export."));
    return ExportPng(doc, outPath, dpi, bandRows, error);
}
