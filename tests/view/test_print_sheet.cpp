// Sheets printed on a printer: every page at the paper's size, and a print to
// a PDF file saved the way every file is saved.
#include "helper_print.h"

#include "child_process.h"

#include "doc/SleevixDoc.h"
#include "sheet/SheetLayout.h"
#include "view/PrintSheet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace sheet;

namespace {

TEST(SheetPrint, EveryPageReachesThePrinterAtThePaperSize)
{
    QTemporaryDir dir;
    CLabelData doc;
    const SheetLayout layout = LayoutSheet({{70, 50, 21}}, PaperSize(Paper::Letter, true), LayoutOptions());
    ASSERT_EQ(layout.pages.size(), 3u);
    // Without a print system a printer writes PDF, which shows what was printed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString out = dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(out);
    QString error;
    ASSERT_TRUE(PrintSheet(
        layout, {Paper::Letter, true}, [&](int) -> const CLabelData& { return doc; }, printer, &error))
        << error.toStdString();
    const QByteArray pdf = ReadAll(out);
    EXPECT_EQ(PdfPageCount(pdf), 3);
    // Letter landscape: 792 x 612 points.
    EXPECT_TRUE(QString::fromLatin1(pdf).contains(
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 792(\\.0+)? 612(\\.0+)?\\]"))));
}

// Printing the sheet to a PDF file is saving a file: a failed write says so and
// keeps the old file, and a pipe in the way is never replaced.
TEST(SheetPrint, PrintingToAFileFollowsTheSaveRules)
{
    QTemporaryDir dir;
    CLabelData doc;
    const SheetLayout layout = LayoutSheet({{70, 50, 21}}, PaperSize(Paper::A4, false), LayoutOptions());
    const DocForItem docFor = [&](int) -> const CLabelData& { return doc; };
    auto print = [&](const QString& path, QString* error) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return PrintSheet(layout, {}, docFor, printer, error);
    };

    const QString old = dir.filePath(QStringLiteral("old.pdf"));
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous sheet");
    }
    const ChildResult r = RunWithFileSizeLimit(512, [&](int report) {
        QString error;
        const bool ok = print(old, &error);
        WriteReport(report, error.toUtf8());
        return ok ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 1) << "a failed print to file was reported as a success";
    EXPECT_TRUE(r.output.contains("File too large")) << r.output.toStdString();
    EXPECT_EQ(ReadAll(old), QByteArray("previous sheet"));

    const QString pipe = dir.filePath(QStringLiteral("pipe.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QString error;
    EXPECT_FALSE(print(pipe, &error));
    EXPECT_TRUE(error.contains(QLatin1String("named pipe"))) << error.toStdString();
    struct stat st { };
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
