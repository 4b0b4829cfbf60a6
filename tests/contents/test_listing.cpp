// Folder listings for data discs: natural order, sizes, subfolder levels,
// totals over the whole tree, and entries that must never be opened or followed.
#include "contents/ContentsText.h"
#include "contents/ReadContents.h"
#include "test_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Listing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // file10 after file2; a link loop, a FIFO and a link to a file; two
        // levels of folders below.
        Make("file2.txt", 100);
        Make("file10.txt", 3 * 1024 + 512);
        Make("Docs/readme.txt", 2048);
        Make("Docs/Old/1.bin", 1536 * 1024);
        Make("Docs/Old/Older/deep.bin", 10);
        ASSERT_EQ(::symlink("loop", QFile::encodeName(dir.filePath("loop")).constData()), 0);
        ASSERT_EQ(::symlink("file2.txt", QFile::encodeName(dir.filePath("link.txt")).constData()), 0);
        ASSERT_EQ(::symlink(".", QFile::encodeName(dir.filePath("Docs/self")).constData()), 0);
        ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
    }
    void Make(const QString& name, qint64 size)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));
    }
    QStringList Lines(int depth, const ContentsTemplate* t = nullptr)
    {
        FolderReadOptions options;
        options.depth = depth;
        Contents contents;
        QString error;
        EXPECT_TRUE(ReadContents(dir.path(), options, contents, error)) << error.toStdString();
        EXPECT_EQ(contents.kind, ContentsKind::Listing);
        QStringList lines = FormatContentsLines(contents, t ? *t : DefaultContentsTemplate(contents.kind));
        lines.removeFirst(); // the temporary folder's name
        return lines;
    }
    QTemporaryDir dir;
};

TEST_F(Listing, LevelsOfSubfolders)
{
    // Totals count every file below, shown or not: 9 entries that are not
    // folders (the loop, the FIFO and the link without the target's folder).
    const QString total = QStringLiteral("9 files, 1.5 MB");
    const struct {
        int depth;
        QStringList lines;
    } cases[] = {
        {0,
         {"Docs/  1.5 MB", "file2.txt  100 bytes", "file10.txt  3.5 KB", "link.txt  100 bytes", "loop", "pipe", total}},
        {1,
         {"Docs/  1.5 MB", "  Old/  1.5 MB", "  readme.txt  2.0 KB", "  self", "file2.txt  100 bytes",
          "file10.txt  3.5 KB", "link.txt  100 bytes", "loop", "pipe", total}},
        {2,
         {"Docs/  1.5 MB", "  Old/  1.5 MB", "    1.bin  1.5 MB", "    Older/  10 bytes", "  readme.txt  2.0 KB",
          "  self", "file2.txt  100 bytes", "file10.txt  3.5 KB", "link.txt  100 bytes", "loop", "pipe", total}},
        {7,
         {"Docs/  1.5 MB", "  Old/  1.5 MB", "    1.bin  1.5 MB", "    Older/  10 bytes", "  readme.txt  2.0 KB",
          "  self", "file2.txt  100 bytes", "file10.txt  3.5 KB", "link.txt  100 bytes", "loop", "pipe", total}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(c.depth), c.lines) << "depth " << c.depth;
}

TEST_F(Listing, TemplateWithPaths)
{
    const ContentsTemplate t{QStringLiteral("{n}: {path}[ ({size})]"), QStringLiteral("{folder}"),
                             QStringLiteral("{count} lines")};
    const QStringList lines = Lines(1, &t);
    EXPECT_EQ(lines.mid(0, 3),
              QStringList({"1: Docs/ (1.5 MB)", "  2: Docs/Old/ (1.5 MB)", "  3: Docs/readme.txt (2.0 KB)"}));
    EXPECT_EQ(lines.back(), QStringLiteral("9 lines"));
}

TEST(ListingBounds, ManyFilesKeep999)
{
    QTemporaryDir dir;
    for (int i = 0; i < 2500; ++i) {
        QFile f(dir.filePath(QStringLiteral("f%1").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    Contents contents;
    QString error;
    ASSERT_TRUE(ReadContents(dir.path(), {}, contents, error));
    const QStringList lines = FormatContentsLines(contents, DefaultContentsTemplate(contents.kind));
    ASSERT_EQ(lines.size(), 1 + kMaxContentsEntries + 2);
    EXPECT_EQ(lines[1], QStringLiteral("f0  1 byte"));
    EXPECT_EQ(lines[kMaxContentsEntries], QStringLiteral("f998  1 byte"));
    EXPECT_EQ(lines[kMaxContentsEntries + 1], QStringLiteral("... and 1501 more"));
    EXPECT_EQ(lines.back(), QStringLiteral("2500 files, 2.4 KB"));
}

} // namespace
