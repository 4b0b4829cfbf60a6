// Sheets are drawn by the print path: each label is pixel for pixel the label
// printed alone, and a picture shared by many labels is stored once in a PDF.
#include "helper_sheet.h"

#include "child_process.h"

#include "doc/SleevixDoc.h"
#include "sheet/SheetRender.h"
#include "test_names.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>
#include <vector>

using namespace sheet;
using namespace sheettest;

namespace {

QImage RenderAlone(const CLabelData& doc, int dpi)
{
    QImage img(PrintedLabelCanvas(doc, dpi, dpi), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    DrawLabelAlone(p, doc, dpi, dpi);
    return img;
}

int CountDifferent(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

class SheetPixels : public ::testing::TestWithParam<int> { };

TEST_P(SheetPixels, EachLabelOnASheetIsTheLabelPrintedAlone)
{
    const int dpi = GetParam();
    QTemporaryDir dir;
    CLabelData busy;
    MakeBusyLabel(busy, WriteBmp(dir.path(), QStringLiteral("pic.bmp"), 40, 30));
    ASSERT_TRUE(busy.m_picture.IsLoaded());
    CLabelData plain;
    plain.m_nLabelWidth = 451; // odd sizes put the centre between device pixels
    plain.m_nLabelHeight = 333;
    plain.m_nFrameWidth = 7;
    plain.m_strText = QStringLiteral("plain");

    CLabelData disc = busy;
    disc.m_nLabelType = kLabelTypeDisc;
    ApplyLabelType(disc, LabelTypeApply::Chosen);
    disc.m_nImageMode = 1;
    disc.m_bSolidFill = 0;
    disc.m_strEdgeTextTop = QStringLiteral("Along the top");
    disc.m_strEdgeTextBottom = QStringLiteral("and the bottom");

    const std::vector<const CLabelData*> docs{&busy, &plain, &disc};
    LayoutOptions options;
    options.cropMarks = true;
    options.gapMm = 3.3;
    const PaperChoice paper{Paper::A4, false};
    const SheetLayout layout = LayoutSheet(
        {{70, 50, 3, LabelOutsetMm(busy)}, {45.1, 33.3, 2, LabelOutsetMm(plain)}, {117, 117, 1, LabelOutsetMm(disc)}},
        paper.Size(), options);
    ASSERT_EQ(layout.pages.size(), 1u);

    const PageSizeMm size = paper.Size();
    QImage page(int(size.width / 25.4 * dpi), int(size.height / 25.4 * dpi), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        DrawSheetPage(p, dpi, dpi, layout.pages[0],
                      [&](int item) -> const CLabelData& { return *docs[std::size_t(item)]; });
    }

    const QImage alone[3] = {RenderAlone(busy, dpi), RenderAlone(plain, dpi), RenderAlone(disc, dpi)};
    // The label itself is drawn (not a blank canvas compared with a blank one).
    EXPECT_NE(alone[0].pixel(alone[0].width() / 2 + 5, alone[0].height() / 2 + 5), qRgb(255, 255, 255));
    int checked = 0;
    for (const PlacedLabel& l : layout.pages[0].labels) {
        const QImage& expected = alone[l.item];
        const QPoint centre = LabelCentreOnDevice(l, dpi, dpi);
        const QRect area(centre - QPoint(expected.width() / 2, expected.height() / 2), expected.size());
        ASSERT_TRUE(page.rect().contains(area));
        const QImage got = page.copy(area);
        EXPECT_EQ(CountDifferent(got, expected), 0) << "label " << l.item << " copy " << l.copy;

        ++checked;
    }
    EXPECT_EQ(checked, 6);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, SheetPixels, ::testing::Values(150, 300),
                         [](const auto& test) { return NumberName(test.param) + "dpi"; });

TEST(SheetPixels, EachLabelOnStockIsTheLabelPrintedAlone)
{
    const int dpi = 300;
    QTemporaryDir dir;
    CLabelData busy;
    MakeBusyLabel(busy, WriteBmp(dir.path(), QStringLiteral("pic.bmp"), 40, 30));
    CLabelData plain;
    plain.m_nLabelWidth = 451;
    plain.m_nLabelHeight = 333;
    plain.m_strText = QStringLiteral("plain");
    const std::vector<const CLabelData*> docs{&busy, &plain};

    // Positions that put the labels' centres between device pixels.
    StockSheet stock;
    stock.page = {210.3, 148.1};
    for (int k = 0; k < 4; ++k)
        stock.positions.push_back({10.13 + k % 2 * 95.7, 9.77 + k / 2 * 66.1, 71.3, 51.1});
    stock.startAt = 2;
    const SheetLayout layout = LayoutOnStock({{70, 50, 2, LabelOutsetMm(busy)}, {45.1, 33.3, 1, LabelOutsetMm(plain)}},
                                             stock, LayoutOptions());
    ASSERT_EQ(layout.pages.size(), 1u);
    ASSERT_EQ(layout.pages[0].labels.size(), 3u);

    QImage page(int(stock.page.width / 25.4 * dpi), int(stock.page.height / 25.4 * dpi), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        DrawSheetPage(p, dpi, dpi, layout.pages[0],
                      [&](int item) -> const CLabelData& { return *docs[std::size_t(item)]; });
    }
    const QImage alone[2] = {RenderAlone(busy, dpi), RenderAlone(plain, dpi)};
    for (const PlacedLabel& l : layout.pages[0].labels) {
        const QImage& expected = alone[l.item];
        const QPoint centre = LabelCentreOnDevice(l, dpi, dpi);
        const QRect area(centre - QPoint(expected.width() / 2, expected.height() / 2), expected.size());
        ASSERT_TRUE(page.rect().contains(area));
        EXPECT_EQ(CountDifferent(page.copy(area), expected), 0) << "label " << l.item << " copy " << l.copy;
    }
    // The first position is taken: nothing is drawn there.
    const RectMm& first = stock.positions[0];
    const QRect taken(int(first.left / 25.4 * dpi), int(first.top / 25.4 * dpi), int(first.width / 25.4 * dpi),
                      int(first.height / 25.4 * dpi));
    QImage blank(taken.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(CountDifferent(page.copy(taken), blank), 0);
}

TEST(SheetRender, CropMarksAreDrawnInTheGap)
{
    CLabelData doc;
    LayoutOptions options;
    options.cropMarks = true;
    const SheetLayout layout = LayoutSheet({{70, 50, 1}}, PaperSize(Paper::A4, false), options);
    const int dpi = 300;
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        DrawSheetPage(p, dpi, dpi, layout.pages.at(0), [&](int) -> const CLabelData& { return doc; });
    }
    // The middle of the top-left horizontal mark: 4.5 mm left of the label, on its top edge.
    const RectMm r = layout.pages[0].labels[0].rect;
    const QPoint mid(int((r.left - 4.5) / 25.4 * dpi), int(r.top / 25.4 * dpi));
    EXPECT_LT(qGray(page.pixel(mid)), 128);
    // Nothing 1 mm outside the label between the marks.
    const QPoint clear(int((r.left + 35) / 25.4 * dpi), int((r.top - 1) / 25.4 * dpi));
    EXPECT_EQ(page.pixel(clear), qRgb(255, 255, 255));
}

TEST(SheetPdf, APictureSharedByManyLabelsIsStoredOnce)
{
    QTemporaryDir dir;
    const QString jpeg = WriteNoiseJpeg(dir.path(), QStringLiteral("photo.jpg"), 200 * 1024);
    CLabelData doc;
    MakeBusyLabel(doc, jpeg);
    ASSERT_TRUE(doc.m_picture.IsLoaded());
    doc.m_nImageMode = 1;
    CLabelData bare;
    MakeBusyLabel(bare);

    // The size a picture adds to a PDF of `copies` labels.
    auto pictureCost = [&](int copies, int* images) {
        qint64 size[2] = {0, 0};
        for (int withPicture = 0; withPicture < 2; ++withPicture) {
            const SheetLayout layout = LayoutSheet({{70, 50, copies}}, PaperSize(Paper::A4, false), LayoutOptions());
            const QString out = dir.filePath(QStringLiteral("sheet%1-%2.pdf").arg(copies).arg(withPicture));
            QString error;
            EXPECT_TRUE(WriteSheetPdf(
                layout, {Paper::A4, false}, [&](int) -> const CLabelData& { return withPicture ? doc : bare; }, out,
                &error))
                << error.toStdString();
            const QByteArray pdf = ReadAll(out);
            EXPECT_EQ(PdfPageCount(pdf), (copies + 9) / 10);
            if (withPicture)
                *images = PdfImageCount(pdf);
            size[withPicture] = pdf.size();
        }
        return size[1] - size[0];
    };
    int imagesOne = 0, imagesMany = 0;
    const qint64 one = pictureCost(1, &imagesOne);
    const qint64 many = pictureCost(30, &imagesMany);
    EXPECT_EQ(imagesOne, 1);
    EXPECT_EQ(imagesMany, 1);
    EXPECT_GT(one, 50 * 1024); // the picture is really in there
    // Thirty labels showing it cost little more than one (drawing commands only).
    EXPECT_LT(many, one + 64 * 1024) << "one " << one << ", thirty " << many;
}

TEST(SheetPdf, AFailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    CLabelData doc;
    const SheetLayout layout = LayoutSheet({{70, 50, 1}}, PaperSize(Paper::A4, false), LayoutOptions());
    QString error;
    // A folder in the way: refused with a reason, nothing replaced.
    const QString folder = dir.filePath(QStringLiteral("taken.pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(WriteSheetPdf(
        layout, {}, [&](int) -> const CLabelData& { return doc; }, folder, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // No pages: no file.
    const QString empty = dir.filePath(QStringLiteral("empty.pdf"));
    EXPECT_FALSE(WriteSheetPdf(
        SheetLayout(), {}, [&](int) -> const CLabelData& { return doc; }, empty, &error));
    EXPECT_FALSE(QFileInfo::exists(empty));
}

// On a full disk the job ends at the first failed write: the labels after it
// are not drawn (10,000 of them would take seconds for nothing).
TEST(SheetPdf, AFullDiskStopsTheJobAtTheFirstFailedWrite)
{
    QTemporaryDir dir;
    const CLabelData doc;
    const int copies = 10000;
    const SheetLayout layout = LayoutSheet({{70, 50, copies}}, PaperSize(Paper::A4, false), LayoutOptions());
    ASSERT_GT(layout.pages.size(), 500u);
    const QString out = dir.filePath(QStringLiteral("full.pdf"));
    const ChildResult r = RunWithFileSizeLimit(64 * 1024, [&](int report) {
        int drawn = 0;
        QString error;
        const bool ok = WriteSheetPdf(
            layout, {},
            [&](int) -> const CLabelData& {
                ++drawn;
                return doc;
            },
            out, &error);
        WriteReport(report, QByteArray::number(drawn) + ' ' + error.toUtf8());
        return ok ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains("File too large")) << r.output.toStdString();
    const int drawn = r.output.left(r.output.indexOf(' ')).toInt();
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, copies / 10) << "labels drawn after the disk was full";
    EXPECT_FALSE(QFileInfo::exists(out));
}

} // namespace
