#pragma once
// What the print tests read back from a printed PDF.
#include <QByteArray>
#include <QString>

// The whole file, or nothing when it cannot be read.
QByteArray ReadAll(const QString& path);
// Page objects in a PDF (not the page tree, /Pages).
int PdfPageCount(const QByteArray& pdf);
