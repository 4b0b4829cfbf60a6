#include "view/PrintLabel.h"

#include "doc/SleevixDoc.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#if __has_include("view/LabelRenderer.h")
#include "platform/PainterDC.h"
#include "view/LabelRenderer.h"
#define SLEEVIX_HAVE_RENDERER 1
#endif

void DrawPrintedLabel(const CSleevixDoc& doc, QPainter& painter, int dpiX, int dpiY, QSize printable)
{
#ifdef SLEEVIX_HAVE_RENDERER
    PainterDC dc(painter, dpiX, dpiY, printable, true);
    LabelRenderer::DrawLabel(doc, dc, printable);
#else
    const QSizeF label(doc.m_nLabelWidth * dpiX / 254.0, doc.m_nLabelHeight * dpiY / 254.0);
    painter.setPen(ToQColor(doc.m_crFrame));
    painter.setBrush(ToQColor(doc.m_crFill));
    painter.drawRect(QRectF(QPointF(printable.width() / 2 - label.width() / 2,
                                    printable.height() / 2 - label.height() / 2),
                            label));
#endif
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
