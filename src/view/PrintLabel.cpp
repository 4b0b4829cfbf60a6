#include "view/PrintLabel.h"

#include "doc/SleevixDoc.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/PainterDC.h"
#include "render/LabelRenderer.h"

void DrawPrintedLabel(const CSleevixDoc& doc, QPainter& painter, int dpiX, int dpiY, QSize printable)
{
    PainterDC dc(painter, dpiX, dpiY, printable, true);
    LabelRenderer::DrawLabel(doc, dc, printable);
}

bool PrintLabel(const CSleevixDoc& doc, QPrinter& printer, QString* error)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error) {
            if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
                *error = QStringLiteral("Cannot write the file %1.").arg(printer.outputFileName());
            else
                *error = QStringLiteral("The printer could not be started.");
        }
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
