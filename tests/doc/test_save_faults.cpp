#include "doc/SleevixDoc.h"
#include "doc_setup.h"
#include "helper_doc.h"
#include "platform/NativePath.h"

#include "../child_process.h"
#include "../test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

TEST(SaveFaults, ASaveThatCannotBeWrittenFailsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("label.slx");
    CSleevixDoc old;
    old.OnNewDocument();
    ASSERT_TRUE(old.WriteFile(path, nullptr));
    const QByteArray before = ReadDirect(path);
    ASSERT_GT(before.size(), 64);

    // A document of a few hundred bytes: QFile-style buffering would only meet
    // the failing write when the buffer is flushed at the very end.
    const ChildResult r = RunWithFileSizeLimit(64, [&](int report) {
        CSleevixDoc doc;
        FillWithNonDefaults(doc);
        QString error;
        const bool ok = doc.WriteFile(path, &error);
        WriteReport(report, error.toUtf8());
        return ok ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 1) << "a failed save was reported as a success";
    EXPECT_TRUE(r.output.contains("File too large")) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("label.slx")) << r.output.toStdString();
    EXPECT_EQ(ReadDirect(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"label.slx"});
}

TEST(SaveFaults, ADocumentIsNeverSavedOverAPipe)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pipe.slx");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    CSleevixDoc doc;
    QString error;
    EXPECT_FALSE(doc.WriteFile(path, &error));
    EXPECT_TRUE(error.contains("not a regular file")) << error.toStdString();
    struct stat st { };
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Nor read from one: that would wait for a writer for ever.
    EXPECT_FALSE(doc.ReadFile(path, &error));
    EXPECT_EQ(error, QStringLiteral("Failed to open document."));
}

TEST(SaveFaults, ANameThatIsNotUtf8IsSavedAndOpenedUnderItsOwnBytes)
{
    QTemporaryDir dir;
    const QByteArray native = QFile::encodeName(dir.path()) + "/caf\xe9.slx";
    const QString path = PathFromNative(native);
    CSleevixDoc doc;
    FillWithNonDefaults(doc);
    QString error;
    ASSERT_TRUE(doc.WriteFile(path, &error)) << error.toStdString();
    struct stat st { };
    ASSERT_EQ(::stat(native.constData(), &st), 0) << "not written under the name given";
    EXPECT_EQ(qint64(st.st_size), doc.Save().size());

    CSleevixDoc back;
    ASSERT_TRUE(back.ReadFile(path, &error)) << error.toStdString();
    EXPECT_EQ(back.GetPathName(), path);
    // The same label, opened as the program opens it (with its type applied).
    CSleevixDoc expected;
    ASSERT_TRUE(expected.LoadFields(doc.Save(), &error));
    ASSERT_TRUE(ApplyTypeAsOpened(expected));
    EXPECT_EQ(back.Save(), expected.Save());
    ::unlink(native.constData()); // Qt cannot name it to remove it with the folder
}

} // namespace
