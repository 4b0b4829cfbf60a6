#include "app/CommandLine.h"

#include "app/ExportCommand.h"
#include "app/SheetCommandLine.h"

#include "platform/NativePath.h"
#include "platform/SafeSave.h"
#include "view/PrintSheet.h"
#include "view/PrinterChoice.h"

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
    QString name;
    if (printerName) {
        name = *printerName;
    } else {
        const PrinterChoice choice = ChooseDefaultPrinter();
        if (!choice.error.isEmpty()) {
            *error = choice.error;
            return false;
        }
        name = choice.printer;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) {
        *error = QStringLiteral("Printer \"%1\" was not found.").arg(name);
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
