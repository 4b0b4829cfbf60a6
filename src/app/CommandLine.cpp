#include "app/CommandLine.h"

#include "app/ExportCommand.h"
#include "app/SheetCommandLine.h"

#include "platform/NativePath.h"
#include "platform/SafeSave.h"
#include "view/PrintSheet.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

// --print-sheet: the one sheet command that needs the print system.
bool PrintSheetOnPrinter(const sheet::SheetLayout& layout, sheet::PaperChoice paper, const sheet::DocForItem& docFor,
                         const std::optional<QString>& printerName, const CInputFiles& inputs, QString* error)
{
    const QPrinterInfo info = printerName ? QPrinterInfo::printerInfo(*printerName) : QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        *error = printerName ? QStringLiteral("Printer \"%1\" was not found.").arg(*printerName)
                             : QStringLiteral("No printer is installed.");
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Label sheet"));
    // A printer that prints to a file writes it.
    if (!printer.outputFileName().isEmpty() && !inputs.CheckOutput(printer.outputFileName(), error))
        return false;
    return sheet::PrintSheet(layout, paper, docFor, printer, error);
}

} // namespace

int RunCommandLine(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (const std::optional<int> code = RunHelpOrVersion(args, out))
        return *code;

    if (IsSheetCommand(args))
        return RunSheetCommandLine(args, out, err, PrintSheetOnPrinter);

    return RunLabelCommandLine(args, out, err);
}

int RunHeadlessCommand(int argc, char** argv)
{
    // Only painting needs the GUI library's application object (fonts, image
    // writers); nothing here ever needs widgets. Without a display it paints
    // on the offscreen platform.
    std::unique_ptr<QCoreApplication> app;
    if (HeadlessCommandPaints(argc, argv)) {
        PrepareHeadlessPainting();
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // File names are bytes: take them from argv (Qt's own options are removed by
    // now), not from arguments(), which would lose bytes that are not UTF-8.
    const QStringList args = NativeArguments(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = RunCommandLine(args, out, err);
    out.flush();
    err.flush();
    return code;
}
