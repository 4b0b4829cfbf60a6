#include "view/PrintLabel.h"

#include "doc/LabelData.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/PainterDC.h"
#include "platform/SafeSave.h"
#include "render/LabelRenderer.h"

void DrawPrintedLabel(const CLabelData& doc, QPainter& painter, int dpiX, int dpiY, QSize printable)
{
    PainterDC dc(painter, dpiX, dpiY, printable, true);
    LabelRenderer::DrawLabel(doc, dc, printable);
}

namespace {

// Printing to a PDF file writes a file like any export: through the safe
// writer, so a full disk fails the job with its reason and leaves the previous
// file, and a device or pipe of that name is never replaced.
bool PrintLabelToPdfFile(const CLabelData& doc, QPrinter& printer, QString* error)
{
    CSafeSaveFile file(printer.outputFileName());
    if (!file.Open(error))
        return false;
    {
        QPdfWriter writer(file.Device());
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        writer.setCreator(QStringLiteral("Sleevix"));
        writer.setTitle(printer.docName());
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.Cancel();
            if (error)
                *error = QStringLiteral("Cannot write the file %1.").arg(printer.outputFileName());
            return false;
        }
        DrawPrintedLabel(doc, painter, writer.logicalDpiX(), writer.logicalDpiY(),
                         QSize(writer.width(), writer.height()));
        painter.end();
    }
    return file.Commit(error);
}

} // namespace

QString PrinterStartFailure(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return QStringLiteral("Cannot write the file %1.").arg(printer.outputFileName());
    return QStringLiteral("The printer could not be started.");
}

bool PrintLabel(const CLabelData& doc, QPrinter& printer, QString* error)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return PrintLabelToPdfFile(doc, printer, error);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = PrinterStartFailure(printer);
        return false;
    }
    const QSize printable = printer.pageRect(QPrinter::DevicePixel).size().toSize();
    DrawPrintedLabel(doc, painter, printer.logicalDpiX(), printer.logicalDpiY(), printable);
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("Printing failed.");
        return false;
    }
    return true;
}

bool QueryDefaultPrinterDpi(int* dpiX, int* dpiY)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid())
        return false;
    *dpiX = printer.logicalDpiX();
    *dpiY = printer.logicalDpiY();
    return true;
}
