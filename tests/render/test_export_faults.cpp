// An export that cannot be written fails, says why and keeps the old file.
#include "doc/SleevixDoc.h"
#include "render/LabelExport.h"

#include "../child_process.h"
#include "../test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

CLabelData& Label()
{
    static CLabelData doc;
    doc.m_strText = QStringLiteral("Backup 2026\r\nDisk 1 of 3");
    return doc;
}

struct FormatCase {
    const char* ext;
    bool existing;
};

class ExportFaults : public ::testing::TestWithParam<FormatCase> { };

// Every format: an export that cannot be written completely fails, says why,
// and leaves the previous file as it was (or no file at all).
TEST_P(ExportFaults, AnExportThatCannotBeWrittenFailsAndKeepsTheOldFile)
{
    const FormatCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("label.") + QLatin1String(c.ext));
    // Sanity: without a limit the export is larger than the limit used below.
    {
        QString error;
        ASSERT_TRUE(ExportLabel(Label(), dir.filePath("probe.") + QLatin1String(c.ext), 100, &error))
            << error.toStdString();
        ASSERT_GT(QFileInfo(dir.filePath("probe.") + QLatin1String(c.ext)).size(), 512);
        QFile::remove(dir.filePath("probe.") + QLatin1String(c.ext));
    }
    const QByteArray old = "previous export, kept byte for byte";
    if (c.existing) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    const ChildResult r = RunWithFileSizeLimit(512, [&](int report) {
        QString error;
        const bool ok = ExportLabel(Label(), path, 100, &error);
        WriteReport(report, error.toUtf8());
        return ok ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 1) << "a failed export was reported as a success";
    EXPECT_TRUE(r.output.contains("File too large")) << r.output.toStdString();
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    if (c.existing) {
        EXPECT_EQ(ReadDirect(path), old);
        EXPECT_EQ(left, QStringList{QFileInfo(path).fileName()});
    } else {
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    }
}

TEST_P(ExportFaults, AnExportNeverReplacesAPipe)
{
    const FormatCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("label.") + QLatin1String(c.ext));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QString error;
    EXPECT_FALSE(ExportLabel(Label(), path, 100, &error));
    EXPECT_TRUE(error.contains("named pipe")) << error.toStdString();
    struct stat st { };
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportFaults,
                         ::testing::Values(FormatCase{"png", true}, FormatCase{"png", false}, FormatCase{"pdf", true},
                                           FormatCase{"pdf", false}, FormatCase{"svg", true}, FormatCase{"svg", false}),
                         [](const auto& test) {
                             return std::string(test.param.ext) + (test.param.existing ? "_over_old" : "_new");
                         });

} // namespace
