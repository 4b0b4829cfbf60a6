#pragma once
// Laid-out sheets (sheet/SheetRender.h) printed on a printer, page by page, as
// they are drawn into a PDF.
#include "sheet/SheetRender.h"

class QPrinter;
class QString;

namespace sheet {

// Prints a whole layout on printer (page size and orientation are set from
// paper). A printer that prints to a PDF file saves it the safe way, as
// WriteSheetPdf does. False with *error for the user.
bool PrintSheet(const SheetLayout& layout, const PaperChoice& paper, const DocForItem& docFor, QPrinter& printer,
                QString* error);

} // namespace sheet
