#pragma once
// Which printer a print with no printer named goes to, from the printers the
// print system lists and its default (empty when none is set).
#include <QString>
#include <QStringList>

struct PrinterChoice {
    QString printer; // empty when none can be chosen
    QString error;   // why, then
};

PrinterChoice ChooseDefaultPrinter(const QStringList& installed, const QString& defaultName);

// The same from the print system itself.
PrinterChoice ChooseDefaultPrinter();
