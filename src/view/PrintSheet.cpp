#include "view/PrintSheet.h"
#include "view/PrintLabel.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace sheet {

bool PrintSheet(const SheetLayout& layout, const PaperChoice& paper, const DocForItem& docFor, QPrinter& printer,
                QString* error)
{
    if (layout.pages.empty()) {
        if (error)
            *error = QStringLiteral("There are no labels to put on the sheet.");
        return false;
    }
    // A print dialog's "print to file" is saving a file: it goes the same safe way
    // (all or nothing, never over anything but a regular file, every write checked).
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return WriteSheetPdf(layout, paper, docFor, printer.outputFileName(), error);
    printer.setFullPage(true); // page coordinates from the paper's corner
    printer.setPageLayout(SheetPageLayout(paper));
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = PrinterStartFailure(printer);
        return false;
    }
    for (std::size_t i = 0; i < layout.pages.size(); ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            if (error)
                *error = QStringLiteral("Printing failed.");
            return false;
        }
        DrawSheetPage(painter, printer.logicalDpiX(), printer.logicalDpiY(), layout.pages[i], docFor);
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("Printing failed.");
        return false;
    }
    return true;
}

} // namespace sheet
