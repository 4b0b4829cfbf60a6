#include "view/PrinterChoice.h"

#include <QPrinterInfo>

PrinterChoice ChooseDefaultPrinter(const QStringList& installed, const QString& defaultName)
{
    if (!defaultName.isEmpty())
        return {defaultName, {}};
    if (installed.isEmpty())
        return {{}, QStringLiteral("No printer is installed.")};
    // With only one there is nothing to choose between.
    if (installed.size() == 1)
        return {installed.front(), {}};
    QStringList quoted;
    for (const QString& name : installed)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    return {{},
            QStringLiteral("No default printer is set. The installed printers are %1; name one with --print-to.")
                .arg(quoted.join(QStringLiteral(", ")))};
}

PrinterChoice ChooseDefaultPrinter()
{
    return ChooseDefaultPrinter(QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName());
}
