#pragma once
// The label as printed: one page, true size, centred on the printable area, no
// shadow, whatever the zoom on screen.
#include <QSize>
#include <QString>

struct CLabelData;
class QPainter;
class QPrinter;

// Draws the label onto painter's device as a printer page: printable is the
// printable area in device pixels (with the painter's origin at its top-left
// corner), dpiX / dpiY the device's resolution.
void DrawPrintedLabel(const CLabelData& doc, QPainter& painter, int dpiX, int dpiY, QSize printable);

// Prints the one page on printer. False, with *error set to a message for the
// user, when the printer (or the output file) can't be started.
bool PrintLabel(const CLabelData& doc, QPrinter& printer, QString* error);
// The message for a printer whose painting could not begin: a PDF file that
// cannot be written names the file.
QString PrinterStartFailure(const QPrinter& printer);

// The default printer's resolution; false (and nothing written) when the system
// has no default printer.
bool QueryDefaultPrinterDpi(int* dpiX, int* dpiY);
