#include "helper_print.h"
#include "view/PrintLabel.h"
#include "view/PrintPreview.h"

#include "doc/SleevixDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A CD back cover filled red, shown zoomed on screen: print ignores the zoom.
void MakeRedBackCover(CLabelData& doc)
{
    doc.m_nLabelType = 3;
    doc.m_nLabelWidth = 1500;
    doc.m_nLabelHeight = 1200;
    doc.m_nLineCount = 0;
    doc.m_crFill = RGB(255, 0, 0);
    doc.m_crFrame = RGB(255, 0, 0);
    doc.m_dZoom = 3.0;
}

// Bounding box of the pixels for which pick is true.
template <class Pick> QRect BoundingBox(const QImage& img, Pick pick)
{
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (pick(img.pixel(x, y))) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
        }
    }
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

bool NotWhite(QRgb c)
{
    return qRed(c) < 245 || qGreen(c) < 245 || qBlue(c) < 245;
}

bool Red(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 90 && qBlue(c) < 90;
}

TEST(PrintedLabel, TrueSizeCentredWithoutShadow)
{
    CLabelData doc;
    MakeRedBackCover(doc);
    const int dpi = 150;
    QImage page(1240, 1754, QImage::Format_RGB32); // A4 at 150 dpi
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        DrawPrintedLabel(doc, painter, dpi, dpi, page.size());
    }
    // Everything drawn, shadow included if there were one.
    const QRect drawn = BoundingBox(page, NotWhite);
    const double mm = dpi / 25.4;
    EXPECT_NEAR(drawn.width(), 150 * mm, 2.5);
    EXPECT_NEAR(drawn.height(), 120 * mm, 2.5);
    EXPECT_NEAR(drawn.center().x(), page.width() / 2.0, 2.0);
    EXPECT_NEAR(drawn.center().y(), page.height() / 2.0, 2.0);
    EXPECT_TRUE(Red(page.pixel(page.width() / 2, page.height() / 2)));
}

QString PdfOf(CLabelData& doc, const QString& path, QPrinter& printer)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QString error;
    EXPECT_TRUE(PrintLabel(doc, printer, &error)) << error.toStdString();
    return error;
}

TEST(PrintedLabel, PdfHasOnePageWithTheLabelAtTrueSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CLabelData doc;
    MakeRedBackCover(doc);
    const QString pdf = dir.filePath("label.pdf");
    QPrinter printer(QPrinter::HighResolution);
    PdfOf(doc, pdf, printer);

    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(PdfPageCount(bytes), 1);

    // Where a PDF renderer is installed, look at the page itself: at 72 dpi one
    // pixel is one point.
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty())
        GTEST_SKIP() << "ghostscript not installed: page count checked, rendering not";
    const QString png = dir.filePath("page.png");
    QProcess proc;
    proc.start(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72", "-sOutputFile=" + png, pdf});
    ASSERT_TRUE(proc.waitForFinished(60000));
    ASSERT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
    QImage img(png);
    ASSERT_FALSE(img.isNull());
    const QRect red = BoundingBox(img, Red);
    const double mm = 72 / 25.4;
    EXPECT_NEAR(red.width(), 150 * mm, 2.5);
    EXPECT_NEAR(red.height(), 120 * mm, 2.5);
    // Centred on the printable area.
    const QRectF printable = printer.pageRect(QPrinter::Point);
    EXPECT_NEAR(red.center().x(), printable.center().x(), 2.0);
    EXPECT_NEAR(red.center().y(), printable.center().y(), 2.0);
}

TEST(PrintedLabel, UnwritableOutputIsReported)
{
    CLabelData doc;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = QDir::temp().filePath("no-such-folder-sleevix/label.pdf");
    printer.setOutputFileName(path);
    QString error;
    EXPECT_FALSE(PrintLabel(doc, printer, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
}

// A dashed black frame on white, no inner lines: the dash period is what the
// frame's top edge shows.
void MakeDashedLabel(CLabelData& doc)
{
    doc.m_nLabelType = 4;
    doc.m_nLabelWidth = 400;
    doc.m_nLabelHeight = 250;
    doc.m_nLineCount = 0;
    doc.m_bRoundFrame = 0;
    doc.m_nLineStyle = PS_DASH;
    doc.m_nFrameWidth = 1;
    doc.m_crFrame = RGB(0, 0, 0);
    doc.m_crFill = RGB(255, 255, 255);
    doc.m_crInner = RGB(255, 255, 255);
    doc.m_bSolidFill = 1;
    doc.m_strText.clear();
    doc.m_dZoom = 2.0;
}

bool Dark(QRgb c)
{
    return qGray(c) < 200; // thin lines on a small preview come out grey
}

// The dash period of the label's top edge as a fraction of the label's width:
// the same on any device that draws the label at its true proportions.
double DashPeriodPerWidth(const QImage& img)
{
    const QRect box = BoundingBox(img, Dark);
    if (box.width() < 20)
        return 0.0;
    // The row of the top edge with the most dark pixels.
    int bestRow = box.top(), bestCount = -1;
    for (int y = box.top(); y <= std::min(box.bottom(), box.top() + 6); ++y) {
        int n = 0;
        for (int x = box.left(); x <= box.right(); ++x)
            n += Dark(img.pixel(x, y)) ? 1 : 0;
        if (n > bestCount) {
            bestCount = n;
            bestRow = y;
        }
    }
    // Starts of the dark runs along it; skip the corners.
    std::vector<int> starts;
    bool inDash = false;
    for (int x = box.left(); x <= box.right(); ++x) {
        const bool dark = Dark(img.pixel(x, bestRow));
        if (dark && !inDash)
            starts.push_back(x);
        inDash = dark;
    }
    if (starts.size() < 4)
        return 0.0;
    std::vector<int> periods;
    for (size_t i = 2; i + 1 < starts.size(); ++i)
        periods.push_back(starts[i] - starts[i - 1]);
    std::sort(periods.begin(), periods.end());
    return double(periods[periods.size() / 2]) / box.width();
}

TEST(PrintPreview, DashesAsLongAsPrintedAtEveryPreviewZoom)
{
    CLabelData doc;
    MakeDashedLabel(doc);

    // The printed page, at a printer's resolution.
    const int dpi = 600;
    QImage printed(QSize(40 * dpi / 25, 30 * dpi / 25), QImage::Format_RGB32);
    printed.fill(Qt::white);
    {
        QPainter painter(&printed);
        DrawPrintedLabel(doc, painter, dpi, dpi, printed.size());
    }
    const double expected = DashPeriodPerWidth(printed);
    // 6.35 mm on a 40 mm wide label.
    ASSERT_NEAR(expected, 6.35 / 40.0, 0.01);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    CPrintPreviewPane pane(doc, printer);
    pane.resize(1000, 1300);
    pane.show();
    for (int state = 0; state <= 2; ++state) {
        SCOPED_TRACE(state);
        if (state > 0)
            pane.OnZoomIn();
        QApplication::processEvents();
        auto* previewWidget = pane.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(previewWidget, nullptr);
        const QImage shot = previewWidget->grab().toImage();
        // Only the label is dark on the page; the page's own border and the
        // shadow around it are grey.
        // The label sits in the middle of the page; the page's edge and its
        // shadow stay outside this part.
        QImage page = shot.convertToFormat(QImage::Format_RGB32)
                          .copy(shot.width() / 8, shot.height() / 8, shot.width() * 3 / 4, shot.height() * 3 / 4);
        if (qEnvironmentVariableIsSet("SLEEVIX_SAVE_SHOTS"))
            page.save(QStringLiteral("/tmp/preview_%1.png").arg(state));
        const double seen = DashPeriodPerWidth(page);
        EXPECT_NEAR(seen, expected, expected * 0.08);
    }
}

TEST(PrintPreview, ShowsExactlyOnePage)
{
    CLabelData doc;
    MakeRedBackCover(doc);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    CPrintPreviewPane pane(doc, printer);
    pane.resize(800, 600);
    pane.show();
    EXPECT_EQ(pane.PageCount(), 1);
}

} // namespace
