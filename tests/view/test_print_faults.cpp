// Printing to a file that cannot be written fails, says why and keeps the old file.
#include "doc/SleevixDoc.h"
#include "view/PrintLabel.h"

#include "../child_process.h"
#include "../test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

CLabelData& Label()
{
    static CLabelData doc;
    doc.m_strText = QStringLiteral("Backup 2026\r\nDisk 1 of 3");
    return doc;
}

// Printing to a PDF file is writing a file: the same rules hold.
TEST(PrintToFileFaults, APrintThatCannotBeWrittenFailsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("printed.pdf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous print");
    }
    const ChildResult r = RunWithFileSizeLimit(512, [&](int report) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QString error;
        const bool ok = PrintLabel(Label(), printer, &error);
        WriteReport(report, error.toUtf8());
        return ok ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 1) << "a failed print to file was reported as a success";
    EXPECT_TRUE(r.output.contains("File too large")) << r.output.toStdString();
    EXPECT_EQ(ReadDirect(path), "previous print");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"printed.pdf"});
}

TEST(PrintToFileFaults, APrintNeverReplacesAPipe)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("printed.pdf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QString error;
    EXPECT_FALSE(PrintLabel(Label(), printer, &error));
    EXPECT_TRUE(error.contains("named pipe")) << error.toStdString();
    struct stat st { };
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
