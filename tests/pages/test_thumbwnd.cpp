// The thumbnail window with its loader: scanning, painting, selection, scrolling,
// the bounded thumbnail cache and the loading order, and stopping the loader on a
// folder change or destruction.
#include "pages/ThumbnailWnd.h"
#include "platform/NaturalSort.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <cstdio>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_THREAD__)
// Qt is not built with the thread sanitizer: its own worker threads synchronise
// through futexes the sanitizer cannot see, so the memory calls made from inside
// Qt are left out. Every access made by our code is still checked.
extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
#endif

namespace {

const QString kScanDir = QStringLiteral(SLEEVIX_TEST_DATA "/thumbs/scan");
const QString kMiscDir = QStringLiteral(SLEEVIX_TEST_DATA "/thumbs/misc");
// Only a guard against a hang, never a speed check (sanitizer builds on a busy
// machine are very slow).
constexpr int kGuardMs = 240000;

void WritePicture(const QString& path, int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

bool IsDark(QRgb c)
{
    return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80;
}

int DarkPixels(const QImage& image, const QRect& rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += IsDark(image.pixel(x, y)) ? 1 : 0;
    return count;
}

bool Near(QRgb c, QColor expected, int tolerance = 40)
{
    return std::abs(qRed(c) - expected.red()) <= tolerance && std::abs(qGreen(c) - expected.green()) <= tolerance &&
           std::abs(qBlue(c) - expected.blue()) <= tolerance;
}

class ThumbWnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_wnd = std::make_unique<CThumbnailWnd>();
        m_wnd->show();
        SetClientSize(200, 400);
    }

    // Makes the client area (the viewport) exactly w x h, whatever the frame and
    // the scroll bar take.
    void SetClientSize(int w, int h)
    {
        for (int k = 0; k < 4; ++k) {
            QCoreApplication::processEvents();
            const QSize vp = m_wnd->viewport()->size();
            if (vp == QSize(w, h))
                break;
            m_wnd->resize(m_wnd->size() + QSize(w - vp.width(), h - vp.height()));
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(m_wnd->viewport()->size(), QSize(w, h));
    }

    // Sets the folder and waits until its loader has finished every item.
    void Load(const QString& folder)
    {
        QSignalSpy finished(m_wnd.get(), &CThumbnailWnd::loaderFinished);
        m_wnd->SetFolder(folder);
        m_wnd->UpdateScrollRange();
        ASSERT_TRUE(finished.wait(kGuardMs));
        // A scroll bar that appeared with the names moves the view once more.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m_wnd->IsLoaderRunning(); }, kGuardMs));
    }

    int IndexOf(const QString& name) const
    {
        for (int i = 0; i < m_wnd->GetItemCount(); ++i)
            if (m_wnd->GetItemPath(i).endsWith(QLatin1Char('/') + name))
                return i;
        return -1;
    }

    QImage Screen() const { return m_wnd->viewport()->grab().toImage(); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<CThumbnailWnd> m_wnd;
};

} // namespace

TEST_F(ThumbWnd, ScanListsPictureFilesInNameOrder)
{
    // Every picture extension in any case; not the folder g.jpg nor h without one.
    QStringList expected;
    for (const char* name : {"a.bmp", "b.JPG", "c.Gif", "d.wmf", "e.jpeg", "f.png"})
        expected << QDir(kScanDir).absolutePath() + QLatin1Char('/') + QLatin1String(name);

    EXPECT_EQ(CThumbnailWnd::ScanFolder(kScanDir), expected);
    EXPECT_EQ(CThumbnailWnd::ScanFolder(kScanDir + QLatin1Char('/')), expected);

    QSignalSpy scanned(m_wnd.get(), &CThumbnailWnd::folderScanned);
    Load(kScanDir);
    ASSERT_EQ(m_wnd->GetItemCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m_wnd->GetItemPath(i), expected[i]);
    ASSERT_EQ(scanned.count(), 1);
    EXPECT_EQ(scanned.first().first().toInt(), 5);
    EXPECT_EQ(m_wnd->GetSearchPattern(), kScanDir + QStringLiteral("/*"));
    m_wnd->SetFolder(kScanDir + QLatin1Char('/'));
    EXPECT_EQ(m_wnd->GetSearchPattern(), kScanDir + QStringLiteral("/*"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_wnd->IsScanComplete(); }, kGuardMs));
    EXPECT_EQ(m_wnd->GetItemCount(), 6);
}

// Names as people number them, whatever order the directory keeps them in.
TEST_F(ThumbWnd, ItemsFollowNaturalNameOrder)
{
    const QStringList names = {"img10.bmp",  "IMG2.png",   "img1.jpe", "img02b.bmp", "Img2a.gif",
                               "cover.JPEG", "img100.bmp", "img9.bmp", "Back 3.bmp", "back 20.bmp"};
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 255));
    for (const QString& name : names)
        ASSERT_TRUE(image.save(Path(name), "BMP")) << name.toStdString(); // read by content whatever the name
    const QStringList expected = {"Back 3.bmp", "back 20.bmp", "cover.JPEG", "img1.jpe",  "IMG2.png",
                                  "Img2a.gif",  "img02b.bmp",  "img9.bmp",   "img10.bmp", "img100.bmp"};
    Load(m_dir.path());
    ASSERT_EQ(m_wnd->GetItemCount(), expected.size());
    for (int i = 0; i < int(expected.size()); ++i)
        EXPECT_EQ(m_wnd->GetItemPath(i).section(QLatin1Char('/'), -1), expected[i]) << i;
    QStringList scanned;
    for (const QString& path : CThumbnailWnd::ScanFolder(m_dir.path()))
        scanned << path.section(QLatin1Char('/'), -1);
    EXPECT_EQ(scanned, expected);
}

// PNG and JPEG files under every name they go by load by their content; a name
// that promises one format and holds another still shows what it holds.
TEST_F(ThumbWnd, PngAndJpegNamesLoadByContent)
{
    const struct {
        const char* name;
        const char* format; // what is really written
        QColor colour;
    } files[] = {
        {"a.png", "PNG", QColor(255, 0, 0)},   {"b.jpeg", "JPEG", QColor(0, 0, 255)},
        {"c.JPE", "JPEG", QColor(0, 200, 0)},  {"d.png", "BMP", QColor(255, 255, 0)},
        {"e.jpe", "PNG", QColor(255, 0, 255)},
    };
    for (const auto& f : files) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(f.colour);
        ASSERT_TRUE(image.save(Path(f.name), f.format)) << f.name;
    }
    QFile bad(Path("f.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("\x89PNG\r\n\x1a\n but cut short");
    bad.close();
    Load(m_dir.path());
    ASSERT_EQ(m_wnd->GetItemCount(), 6);
    for (const auto& f : files) {
        const int i = IndexOf(f.name);
        ASSERT_GE(i, 0) << f.name;
        ASSERT_EQ(m_wnd->GetItemState(i), CThumbnailWnd::ItemState::Loaded) << f.name;
        EXPECT_EQ(m_wnd->GetThumbSize(i), QSize(40, 30)) << f.name;
        EXPECT_TRUE(Near(m_wnd->GetThumbnail(i).pixel(20, 15), f.colour)) << f.name;
    }
    EXPECT_EQ(m_wnd->GetItemState(IndexOf("f.png")), CThumbnailWnd::ItemState::Failed);
}

TEST_F(ThumbWnd, LoadedFixturesHaveFittedSizes)
{
    Load(kScanDir);
    EXPECT_EQ(m_wnd->GetThumbSize(IndexOf("a.bmp")), QSize(80, 60)); // 160 x 120
    EXPECT_EQ(m_wnd->GetThumbSize(IndexOf("b.JPG")), QSize(19, 97)); // 40 x 200
    EXPECT_EQ(m_wnd->GetThumbSize(IndexOf("c.Gif")), QSize(80, 84)); // 95 x 100
    const QImage thumb = m_wnd->GetThumbnail(IndexOf("a.bmp"));
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), QSize(80, 60)); // only the fitted size is kept
    EXPECT_TRUE(Near(thumb.pixel(40, 30), QColor(255, 0, 0)));
    EXPECT_TRUE(Near(thumb.pixel(79, 59), QColor(255, 0, 0)));
}

TEST_F(ThumbWnd, EmptyAndMissingFolders)
{
    QSignalSpy scanned(m_wnd.get(), &CThumbnailWnd::folderScanned);
    m_wnd->SetFolder(QString());
    EXPECT_EQ(m_wnd->GetItemCount(), 0);
    EXPECT_FALSE(m_wnd->IsLoaderRunning());
    EXPECT_EQ(scanned.count(), 0); // no scan, no loader

    Load(m_dir.path() + QStringLiteral("/does-not-exist"));
    EXPECT_EQ(m_wnd->GetItemCount(), 0);
    ASSERT_EQ(scanned.count(), 1);
    EXPECT_EQ(scanned.first().first().toInt(), -1);
    m_wnd->UpdateScrollRange();
    EXPECT_EQ(m_wnd->verticalScrollBar()->maximum(), 0);

    // Nothing but the background, and clicks do nothing.
    QSignalSpy selected(m_wnd.get(), &CThumbnailWnd::thumbnailSelected);
    QTest::mouseClick(m_wnd->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(selected.count(), 0);
    const QImage screen = Screen();
    EXPECT_EQ(screen.pixel(50, 50), screen.pixel(2, 2));
}

TEST_F(ThumbWnd, PaintsLoadedFailedAndPendingCells)
{
    WritePicture(Path("wide.bmp"), 160, 120, QColor(255, 0, 0));
    WritePicture(Path("tall.bmp"), 40, 97, QColor(0, 160, 0));
    WritePicture(Path("flat.bmp"), 1000, 5, QColor(255, 255, 0));
    QFile::copy(kMiscDir + "/damaged.jpg", Path("damaged.jpg"));
    Load(m_dir.path());
    ASSERT_EQ(m_wnd->GetItemCount(), 4);

    const QImage screen = Screen();
    for (int i = 0; i < 4; ++i) {
        const QString name = m_wnd->GetItemPath(i).section(QLatin1Char('/'), -1);
        const QRect cell = m_wnd->GetCellRect(i);
        const QRect area = thumbgrid::ImageArea(cell);
        SCOPED_TRACE(name.toStdString());
        if (name == "wide.bmp") {
            // 80 x 60 at (left + 5, top + 22).
            EXPECT_TRUE(Near(screen.pixel(cell.left() + 5, cell.top() + 22), QColor(255, 0, 0)));
            EXPECT_TRUE(Near(screen.pixel(cell.left() + 84, cell.top() + 81), QColor(255, 0, 0)));
            EXPECT_FALSE(Near(screen.pixel(cell.left() + 4, cell.top() + 22), QColor(255, 0, 0)));
            EXPECT_FALSE(Near(screen.pixel(cell.left() + 5, cell.top() + 21), QColor(255, 0, 0)));
            EXPECT_FALSE(Near(screen.pixel(cell.left() + 85, cell.top() + 81), QColor(255, 0, 0)));
            EXPECT_FALSE(Near(screen.pixel(cell.left() + 84, cell.top() + 82), QColor(255, 0, 0)));
        } else if (name == "tall.bmp") {
            // 40 x 97 at (left + 25, top + 4).
            EXPECT_TRUE(Near(screen.pixel(cell.left() + 25, cell.top() + 4), QColor(0, 160, 0)));
            EXPECT_TRUE(Near(screen.pixel(cell.left() + 64, cell.top() + 100), QColor(0, 160, 0)));
            EXPECT_FALSE(Near(screen.pixel(cell.left() + 24, cell.top() + 50), QColor(0, 160, 0)));
            EXPECT_FALSE(Near(screen.pixel(cell.left() + 65, cell.top() + 50), QColor(0, 160, 0)));
        } else if (name == "flat.bmp") {
            // Fitted to 80 x 0: loaded, and the image area stays empty.
            EXPECT_EQ(m_wnd->GetItemState(i), CThumbnailWnd::ItemState::Loaded);
            EXPECT_EQ(m_wnd->GetThumbSize(i), QSize(80, 0));
            EXPECT_EQ(DarkPixels(screen, area), 0);
            EXPECT_EQ(screen.pixel(area.center()), screen.pixel(area.topLeft()));
        } else {
            // The failure text at the top of the image area, no cross below it.
            EXPECT_EQ(m_wnd->GetItemState(i), CThumbnailWnd::ItemState::Failed);
            EXPECT_GT(DarkPixels(screen, area.adjusted(0, 0, 0, -40)), 20);
            EXPECT_EQ(DarkPixels(screen, area.adjusted(0, 88, 0, 0)), 0);
        }
    }
}

TEST_F(ThumbWnd, PendingCellsShowCross)
{
    for (int i = 0; i < 3; ++i)
        WritePicture(Path(QString("p%1.bmp").arg(i)), 20, 20, QColor(255, 0, 0));
    std::atomic<bool> release{false};
    std::atomic<bool> reached{false};
    m_wnd->SetLoadObserver([&](int, const QString&) {
        reached = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
        while (!release && !m_wnd->IsStopRequested() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    QSignalSpy finished(m_wnd.get(), &CThumbnailWnd::loaderFinished);
    m_wnd->SetFolder(m_dir.path());
    // The names come through the event loop, the decoding stops at the first item.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached.load() && m_wnd->GetItemCount() == 3; }, kGuardMs));

    const QImage screen = Screen();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_wnd->GetItemState(i), CThumbnailWnd::ItemState::Pending);
        const QRect area = thumbgrid::ImageArea(m_wnd->GetCellRect(i));
        // Two diagonals: dark pixels down to the bottom rows, about two per row.
        const int dark = DarkPixels(screen, area);
        EXPECT_GE(dark, 2 * 97 - 4) << i;
        EXPECT_LE(dark, 2 * 97 + 20) << i;
        EXPECT_GT(DarkPixels(screen, area.adjusted(0, 88, 0, 0)), 0) << i;
    }
    release = true;
    ASSERT_TRUE(finished.wait(kGuardMs));
}

TEST_F(ThumbWnd, SelectionFollowsClicks)
{
    for (const char* name : {"one.bmp", "two.bmp", "a.b.bmp"})
        WritePicture(Path(name), 20, 20, QColor(255, 255, 255));
    Load(m_dir.path());
    ASSERT_EQ(m_wnd->GetItemCount(), 3);
    const QColor blue(0, 0, 255);
    auto isBlue = [&](int i) {
        const QRect cell = m_wnd->GetCellRect(i);
        return Screen().pixel(cell.left() + 3, cell.top() + 3) == blue.rgb();
    };

    // After a folder change the first item is selected without a notification.
    EXPECT_EQ(m_wnd->GetSelected(), 0);
    EXPECT_TRUE(isBlue(0));
    EXPECT_FALSE(isBlue(1));

    QSignalSpy selected(m_wnd.get(), &CThumbnailWnd::thumbnailSelected);
    QTest::mouseClick(m_wnd->viewport(), Qt::LeftButton, {}, m_wnd->GetCellRect(1).center());
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.last().first().toString(), m_wnd->GetItemPath(1).section('/', -1));
    EXPECT_EQ(m_wnd->GetSelected(), 1);
    EXPECT_FALSE(isBlue(0));
    EXPECT_TRUE(isBlue(1));

    // The selected one again notifies again; right and bottom edges are outside.
    QTest::mouseClick(m_wnd->viewport(), Qt::LeftButton, {}, m_wnd->GetCellRect(1).topLeft());
    EXPECT_EQ(selected.count(), 2);
    const QRect first = m_wnd->GetCellRect(0);
    QTest::mouseClick(m_wnd->viewport(), Qt::LeftButton, {}, QPoint(first.left() + 90, first.top()));
    QTest::mouseClick(m_wnd->viewport(), Qt::LeftButton, {}, QPoint(first.left(), first.top() + 107));
    QTest::mouseClick(m_wnd->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(m_wnd->viewport(), Qt::LeftButton, {}, m_wnd->GetCellRect(3).center()); // no item 3
    EXPECT_EQ(selected.count(), 2);

    // The name sent is the part after the last separator.
    const int dotted = IndexOf("a.b.bmp");
    ASSERT_GE(dotted, 0);
    QTest::mouseClick(m_wnd->viewport(), Qt::LeftButton, {}, m_wnd->GetCellRect(dotted).center());
    ASSERT_EQ(selected.count(), 3);
    EXPECT_EQ(selected.last().first().toString(), QStringLiteral("a.b.bmp"));
}

TEST_F(ThumbWnd, ScrollsRowByRowWithSevenItems)
{
    for (int i = 0; i < 7; ++i)
        WritePicture(Path(QString("s%1.bmp").arg(i)), 20, 20, QColor(255, 0, 0));
    Load(m_dir.path());
    SetClientSize(200, 400);
    m_wnd->UpdateScrollRange();
    ASSERT_EQ(m_wnd->GetColumns(), 2);
    ASSERT_EQ(m_wnd->GetVisibleCount(), 6);
    QScrollBar* bar = m_wnd->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 1);

    struct Step {
        QAbstractSlider::SliderAction action;
        int top, position;
    };
    const Step steps[] = {
        {QAbstractSlider::SliderSingleStepAdd, 2, 1},
        {QAbstractSlider::SliderSingleStepAdd, 2, 1}, // refused: 2 + 6 is not less than 7
        {QAbstractSlider::SliderSingleStepSub, 0, 0},
        {QAbstractSlider::SliderPageStepAdd, 6, 1}, // only the seventh item shows
        {QAbstractSlider::SliderToMinimum, 6, 1},   // top and bottom don't move
        {QAbstractSlider::SliderPageStepSub, 0, 0},
    };
    for (const Step& s : steps) {
        bar->triggerAction(s.action);
        EXPECT_EQ(m_wnd->GetTopIndex(), s.top) << int(s.action);
        EXPECT_EQ(bar->value(), s.position) << int(s.action);
        if (s.top == 6) {
            const QImage screen = Screen();
            EXPECT_NE(screen.pixel(m_wnd->GetCellRect(6).center()), screen.pixel(2, 2));
            EXPECT_EQ(screen.pixel(m_wnd->GetCellRect(7).center()), screen.pixel(2, 2));
        }
    }
}

TEST_F(ThumbWnd, DraggingAndWheelScroll)
{
    for (int i = 0; i < 11; ++i)
        WritePicture(Path(QString("w%1.bmp").arg(i)), 20, 20, QColor(255, 0, 0));
    Load(m_dir.path());
    SetClientSize(200, 400);
    m_wnd->UpdateScrollRange();
    QScrollBar* bar = m_wnd->verticalScrollBar();
    ASSERT_EQ(bar->maximum(), 3);

    bar->setSliderDown(true);
    bar->setSliderPosition(2);
    bar->setSliderDown(false);
    EXPECT_EQ(m_wnd->GetTopIndex(), 4);
    EXPECT_EQ(bar->value(), 2);

    QWheelEvent down(QPointF(50, 50), m_wnd->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_wnd->viewport(), &down);
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(m_wnd->GetTopIndex(), 6);

    QWheelEvent up(QPointF(50, 50), m_wnd->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 360),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_wnd->viewport(), &up);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(m_wnd->GetTopIndex(), 0);
}

// The window follows the page's size: the range fits each new size, and the
// top row stays where it was as far as the new range lets it, so the view can
// neither scroll past the last row nor lose it.
TEST_F(ThumbWnd, ScrollRangeFollowsTheWindowSize)
{
    for (int i = 0; i < 4; ++i)
        WritePicture(Path(QString("f%1.bmp").arg(i)), 20, 20, QColor(255, 0, 0));
    SetClientSize(200, 50); // no whole row fits: nothing is visible
    Load(m_dir.path());
    SetClientSize(200, 50); // the same width beside the scroll bar that came
    QScrollBar* bar = m_wnd->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 2);
    SetClientSize(200, 400); // 2 x 3 cells hold all four
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(m_wnd->GetTopIndex(), 0);

    for (int i = 4; i < 20; ++i)
        WritePicture(Path(QString("f%1.bmp").arg(i)), 20, 20, QColor(255, 0, 0));
    Load(m_dir.path());
    SetClientSize(200, 400);
    ASSERT_EQ(bar->maximum(), 7);
    bar->setSliderDown(true);
    bar->setSliderPosition(5);
    bar->setSliderDown(false);
    ASSERT_EQ(m_wnd->GetTopIndex(), 10);

    struct Size {
        int height, maximum, position, top;
        bool lastShows;
    };
    const Size sizes[] = {
        {600, 5, 5, 10, true}, // 2 x 5: the top row stays, the last row is at the bottom
        {800, 3, 3, 6, true},  // 2 x 7: the top row moves up so that no row below the last shows
        {400, 7, 3, 6, false}, // back to 2 x 3: the top row stays
    };
    for (const Size& size : sizes) {
        SetClientSize(200, size.height);
        EXPECT_EQ(bar->maximum(), size.maximum) << size.height;
        EXPECT_EQ(bar->value(), size.position) << size.height;
        EXPECT_EQ(m_wnd->GetTopIndex(), size.top) << size.height;
        EXPECT_EQ(m_wnd->GetCellRect(19).bottom() < m_wnd->viewport()->height(), size.lastShows) << size.height;
    }
    // Three columns: the row holding the old top item comes to the top.
    SetClientSize(300, 400);
    EXPECT_EQ(m_wnd->GetColumns(), 3);
    EXPECT_EQ(m_wnd->GetTopIndex(), 6);
    EXPECT_EQ(bar->value(), 2);
}

// Where the scroll bar's own width decides the number of columns, the grid is
// laid out again each time it shows or hides: range, position and top row
// still agree, and the last item can be reached.
TEST_F(ThumbWnd, ScrollBarThatTakesAColumnLeavesTheGridConsistent)
{
    for (int i = 0; i < 7; ++i)
        WritePicture(Path(QString("g%1.bmp").arg(i)), 20, 20, QColor(255, 0, 0));
    SetClientSize(195, 340); // two columns of three rows, as long as no scroll bar takes its width
    Load(m_dir.path());
    QCoreApplication::processEvents();
    QScrollBar* bar = m_wnd->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(m_wnd->GetColumns(), 1);
    auto consistent = [&] {
        EXPECT_EQ(bar->maximum(),
                  thumbgrid::ScrollMaximum(m_wnd->GetItemCount(), m_wnd->GetVisibleCount(), m_wnd->GetColumns()));
        EXPECT_EQ(m_wnd->GetTopIndex(), bar->value() * m_wnd->GetColumns());
    };
    consistent();
    bar->setSliderDown(true);
    bar->setSliderPosition(bar->maximum());
    bar->setSliderDown(false);
    // Wider: two columns even beside the scroll bar, then wide enough that none is needed.
    for (const int width : {215, 400}) {
        SCOPED_TRACE(width);
        SetClientSize(width, 340);
        consistent();
        EXPECT_LE(m_wnd->GetCellRect(6).bottom(), m_wnd->viewport()->height());
    }
}

// A name whose bytes are not UTF-8 (say, from an old Latin-1 disk) is listed,
// loaded and handed on under the bytes the file system knows it by.
TEST_F(ThumbWnd, NameThatIsNotUtf8LoadsAndOpens)
{
    WritePicture(Path("plain.bmp"), 20, 20, QColor(255, 0, 0));
    const QByteArray from = QFile::encodeName(Path("plain.bmp"));
    const QByteArray to = QFile::encodeName(m_dir.path()) + "/caf\xe9.bmp";
    ASSERT_EQ(::rename(from.constData(), to.constData()), 0);
    Load(m_dir.path());
    ASSERT_EQ(m_wnd->GetItemCount(), 1);
    EXPECT_EQ(m_wnd->GetItemState(0), CThumbnailWnd::ItemState::Loaded);
    CPicture picture;
    EXPECT_TRUE(picture.Load(m_wnd->GetItemPath(0))) << picture.GetLoadError().toStdString();
    m_wnd->SetFolder(QString());
    ::unlink(to.constData()); // the temporary folder's clean-up cannot name it
}

// On a screen scaled up, thumbnails are made with that many more pixels and
// drawn into the same cells, so they are sharp there; a small picture is never
// enlarged to get them.
TEST_F(ThumbWnd, ThumbnailsHaveTheScreensPixels)
{
    WritePicture(Path("a_large.bmp"), 200, 150, QColor(255, 0, 0));
    WritePicture(Path("b_medium.bmp"), 100, 75, QColor(0, 0, 255));
    WritePicture(Path("c_small.bmp"), 20, 20, QColor(0, 160, 0));
    m_wnd->SetThumbnailScale(2.0);
    Load(m_dir.path());
    ASSERT_EQ(m_wnd->GetItemCount(), 3);
    struct Case {
        QSize cell, pixels;
        QColor colour;
    };
    const Case cases[] = {
        {QSize(80, 60), QSize(160, 120), QColor(255, 0, 0)},
        {QSize(80, 60), QSize(100, 75), QColor(0, 0, 255)},
        {QSize(20, 20), QSize(20, 20), QColor(0, 160, 0)},
    };
    const QImage screen = Screen();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(m_wnd->GetItemState(i), CThumbnailWnd::ItemState::Loaded);
        EXPECT_EQ(m_wnd->GetThumbSize(i), cases[i].cell);
        EXPECT_EQ(m_wnd->GetThumbnail(i).size(), cases[i].pixels);
        // Drawn into its cell at the cell's size, whatever its pixels.
        const QPoint origin =
            thumbgrid::ThumbnailOrigin(m_wnd->GetCellRect(i), cases[i].cell.width(), cases[i].cell.height());
        const QRect drawn(origin, cases[i].cell);
        EXPECT_TRUE(Near(screen.pixel(drawn.topLeft() + QPoint(1, 1)), cases[i].colour));
        EXPECT_TRUE(Near(screen.pixel(drawn.bottomRight() - QPoint(1, 1)), cases[i].colour));
        EXPECT_FALSE(Near(screen.pixel(drawn.bottomRight() + QPoint(2, 2)), cases[i].colour));
    }
    // The cache counts the larger thumbnails against its budget.
    EXPECT_EQ(m_wnd->GetCacheItems(), thumbgrid::CacheItems(m_wnd->GetVisibleCount(), 32ll * 1024 * 1024, 2.0));
}

// A window out of sight (a page not shown yet) decodes nothing: its loader
// starts when the window is first shown, and a new folder set while it is
// hidden again waits for it to show once more.
TEST_F(ThumbWnd, HiddenWindowStartsItsLoaderWhenShown)
{
    for (int i = 0; i < 4; ++i)
        WritePicture(Path(QString("p%1.bmp").arg(i)), 20, 20, QColor(0, 0, 255));
    std::atomic<int> decoded{0};
    m_wnd->SetLoadObserver([&](int, const QString&) { ++decoded; });
    m_wnd->hide();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_wnd->SetFolder(m_dir.path());
        m_wnd->UpdateScrollRange();
        QCoreApplication::processEvents();
        EXPECT_FALSE(m_wnd->IsLoaderRunning());
        EXPECT_FALSE(m_wnd->IsScanComplete());
        EXPECT_EQ(m_wnd->GetItemCount(), 0);
        EXPECT_EQ(decoded.load(), 4 * round);
        QSignalSpy finished(m_wnd.get(), &CThumbnailWnd::loaderFinished);
        m_wnd->show();
        ASSERT_TRUE(finished.wait(kGuardMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_wnd->IsLoaderRunning(); }, kGuardMs));
        EXPECT_EQ(m_wnd->GetItemCount(), 4);
        EXPECT_EQ(m_wnd->GetItemState(3), CThumbnailWnd::ItemState::Loaded);
        EXPECT_EQ(decoded.load(), 4 * (round + 1));
        m_wnd->hide();
    }
    // Stopped while waiting: showing it starts nothing.
    m_wnd->SetFolder(m_dir.path());
    m_wnd->StopLoader();
    m_wnd->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_wnd->IsLoaderRunning());
    EXPECT_EQ(decoded.load(), 8);
}

// Transparent parts of a picture show a light checkerboard, as the label's fill
// shows through them, never black.
TEST_F(ThumbWnd, TransparentPartsShowACheckerboard)
{
    QFile::copy(kMiscDir + "/transparent.gif", Path("t.gif"));
    QImage png(40, 40, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    for (int y = 15; y < 25; ++y)
        for (int x = 15; x < 25; ++x)
            png.setPixel(x, y, qRgb(255, 0, 0));
    ASSERT_TRUE(png.save(Path("u.png")));
    m_wnd->SetThumbnailScale(1);
    Load(m_dir.path());
    struct Case {
        const char* name;
        QSize size;
        QPoint inside;
        QColor colour;
    };
    const Case cases[] = {{"t.gif", QSize(60, 40), QPoint(30, 20), QColor(255, 255, 255)},
                          {"u.png", QSize(40, 40), QPoint(20, 20), QColor(255, 0, 0)}};
    const QImage screen = Screen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int i = IndexOf(c.name);
        ASSERT_EQ(m_wnd->GetItemState(i), CThumbnailWnd::ItemState::Loaded);
        EXPECT_EQ(m_wnd->GetThumbSize(i), c.size);
        const QImage thumb = m_wnd->GetThumbnail(i);
        // Squares of 8 pixels, light in the top left corner.
        EXPECT_EQ(thumb.pixel(2, 2), CThumbnailWnd::kCheckerLight);
        EXPECT_EQ(thumb.pixel(10, 2), CThumbnailWnd::kCheckerDark);
        EXPECT_EQ(thumb.pixel(10, 10), CThumbnailWnd::kCheckerLight);
        EXPECT_EQ(QColor(thumb.pixel(c.inside)), c.colour);
        const QPoint origin = thumbgrid::ThumbnailOrigin(m_wnd->GetCellRect(i), c.size.width(), c.size.height());
        EXPECT_EQ(screen.pixel(origin + QPoint(2, 2)), CThumbnailWnd::kCheckerLight);
        EXPECT_EQ(QColor(screen.pixel(origin + c.inside)), c.colour);
    }
}

// Hovering over a cell names its file, the picture's size in pixels and the
// file's size; a picture that could not be read says so instead of a size.
TEST_F(ThumbWnd, ToolTipNamesTheFileItsPixelsAndItsSize)
{
    WritePicture(Path("a.bmp"), 20, 10, QColor(0, 0, 255)); // 54 bytes of headers and 10 rows of 60
    QFile::copy(kMiscDir + "/damaged.jpg", Path("b.jpg"));
    Load(m_dir.path());
    ASSERT_EQ(m_wnd->GetItemCount(), 2);
    const qint64 damaged = QFileInfo(Path("b.jpg")).size();
    EXPECT_EQ(m_wnd->ToolTipText(0), QStringLiteral("a.bmp\n20 x 10 pixels\n654 bytes"));
    EXPECT_EQ(m_wnd->ToolTipText(1),
              QStringLiteral("b.jpg\n%1\n%2 bytes").arg(CThumbnailWnd::FailureText()).arg(damaged));
    // The window shows it for the cell under the pointer.
    const QPoint at = m_wnd->GetCellRect(0).center();
    QHelpEvent help(QEvent::ToolTip, at, m_wnd->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(m_wnd->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), m_wnd->ToolTipText(0));
    QToolTip::hideText();
}

// The broken tile's text stays inside its image area, clear of the edges,
// whatever the window's font: a large one is made smaller to fit.
TEST_F(ThumbWnd, BrokenTileTextKeepsClearOfItsEdges)
{
    QFile::copy(kMiscDir + "/damaged.jpg", Path("b.jpg"));
    for (const int pixels : {0, 22}) {
        SCOPED_TRACE(pixels);
        if (pixels) {
            QFont f = m_wnd->font();
            f.setPixelSize(pixels);
            m_wnd->setFont(f);
        }
        Load(m_dir.path());
        ASSERT_EQ(m_wnd->GetItemState(0), CThumbnailWnd::ItemState::Failed);
        const QImage screen = Screen();
        const QRect cell = m_wnd->GetCellRect(0);
        const QRect area = thumbgrid::ImageArea(cell);
        EXPECT_GT(DarkPixels(screen, area), 20); // the text is there
        const QRect strips[] = {
            QRect(area.left(), area.top(), area.width(), 3), QRect(area.left(), area.bottom() - 2, area.width(), 3),
            QRect(area.left(), area.top(), 3, area.height()), QRect(area.right() - 2, area.top(), 3, area.height()),
            // Below the cell, in the gap before the next row.
            QRect(cell.left(), cell.bottom() + 1, cell.width(), 3)};
        for (const QRect& strip : strips)
            EXPECT_EQ(DarkPixels(screen, strip), 0) << strip.x() << "," << strip.y();
    }
}

TEST_F(ThumbWnd, LargeJpegShrinksOnLoadButFitsByFileSize)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 200));
    ASSERT_TRUE(image.save(Path("big.jpg"), "JPEG", 90));
    Load(m_dir.path());
    EXPECT_EQ(m_wnd->GetThumbSize(0), QSize(80, 60));
    const QImage thumb = m_wnd->GetThumbnail(0);
    EXPECT_EQ(thumb.size(), QSize(80, 60));
    EXPECT_TRUE(Near(thumb.pixel(0, 0), QColor(0, 0, 200)));
    EXPECT_TRUE(Near(thumb.pixel(79, 59), QColor(0, 0, 200)));
}

TEST_F(ThumbWnd, TwoHundredAndOneFilesAllLoadAndPaint)
{
    for (int i = 0; i < 201; ++i)
        WritePicture(Path(QString("c%1.bmp").arg(i, 3, 10, QLatin1Char('0'))), 8, 8, QColor(i, 255 - i, 128));
    Load(m_dir.path());
    ASSERT_EQ(m_wnd->GetItemCount(), 201);
    // 201 thumbnails are well inside the default 32 MB cache: all of them stay.
    EXPECT_EQ(m_wnd->GetCachedCount(), 201);

    auto colourOf = [&](int i) {
        const int n = m_wnd->GetItemPath(i).section('/', -1).mid(1, 3).toInt();
        return QColor(n, 255 - n, 128);
    };
    for (int i : {0, 1, 199, 200})
        EXPECT_EQ(QColor(m_wnd->GetThumbnail(i).pixel(4, 4)), colourOf(i)) << i;

    // Scrolled to the end, item 200 is painted.
    SetClientSize(200, 400);
    m_wnd->UpdateScrollRange();
    QScrollBar* bar = m_wnd->verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(bar->maximum());
    bar->setSliderDown(false);
    ASSERT_LE(m_wnd->GetTopIndex(), 200);
    ASSERT_GT(m_wnd->GetTopIndex() + m_wnd->GetVisibleCount(), 200);
    const QPoint origin = thumbgrid::ThumbnailOrigin(m_wnd->GetCellRect(200), 8, 8);
    EXPECT_EQ(QColor(Screen().pixel(origin + QPoint(4, 4))), colourOf(200));
}

TEST_F(ThumbWnd, FolderChangeStopsOldLoaderAfterCurrentItem)
{
    QTemporaryDir other;
    for (int i = 0; i < 10; ++i)
        WritePicture(Path(QString("old%1.bmp").arg(i)), 300, 200, QColor(255, 0, 0));
    for (int i = 0; i < 2; ++i)
        WritePicture(other.filePath(QString("new%1.bmp").arg(i)), 30, 20, QColor(0, 0, 255));

    constexpr int k = 3;
    std::mutex mutex;
    QStringList seen;
    std::atomic<bool> reached{false};
    m_wnd->SetLoadObserver([&](int i, const QString& path) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            seen << path;
        }
        if (path.contains("/old") && i == k) {
            reached = true;
            // Hold item k until the window asks the loader to stop.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
            while (!m_wnd->IsStopRequested() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    QSignalSpy loaded(m_wnd.get(), &CThumbnailWnd::thumbnailLoaded);
    m_wnd->SetFolder(m_dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached.load(); }, kGuardMs));

    QSignalSpy finished(m_wnd.get(), &CThumbnailWnd::loaderFinished);
    m_wnd->SetFolder(other.path());
    ASSERT_TRUE(finished.wait(kGuardMs));
    loaded.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded.count(), 0); // nothing late from the old folder

    std::lock_guard<std::mutex> lock(mutex);
    QStringList oldSeen, newSeen;
    for (const QString& p : seen)
        (p.contains("/old") ? oldSeen : newSeen) << p;
    EXPECT_EQ(oldSeen.size(), k + 1); // items 0..k, none after
    EXPECT_EQ(newSeen.size(), 2);
    EXPECT_EQ(m_wnd->GetItemCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(m_wnd->GetItemState(i), CThumbnailWnd::ItemState::Loaded);
}

TEST_F(ThumbWnd, DestroyedWhileLoading)
{
    for (int i = 0; i < 20; ++i)
        WritePicture(Path(QString("d%1.bmp").arg(i)), 300, 200, QColor(0, 255, 0));
    std::atomic<int> lastSeen{-1};
    std::atomic<bool> reached{false};
    CThumbnailWnd* wnd = m_wnd.get();
    wnd->SetLoadObserver([&, wnd](int i, const QString&) {
        lastSeen = i;
        if (i == 2) {
            reached = true;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
            while (!wnd->IsStopRequested() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    wnd->SetFolder(m_dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached.load(); }, kGuardMs));
    m_wnd.reset();
    // Anything the loader queued for the window is dropped with it.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(lastSeen.load(), 2);
}

TEST_F(ThumbWnd, PaintingAndScrollingWhileLoading)
{
    for (int i = 0; i < 40; ++i)
        WritePicture(Path(QString("m%1.bmp").arg(i)), 200, 150, QColor(i * 6, 0, 255 - i * 6));
    QSignalSpy finished(m_wnd.get(), &CThumbnailWnd::loaderFinished);
    m_wnd->SetFolder(m_dir.path());
    m_wnd->UpdateScrollRange();
    QScrollBar* bar = m_wnd->verticalScrollBar();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
    for (int step = 0; finished.isEmpty() && std::chrono::steady_clock::now() < deadline; ++step) {
        bar->triggerAction(step % 4 < 2 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
        Screen();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(finished.count(), 1);
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(m_wnd->GetItemState(i), CThumbnailWnd::ItemState::Loaded) << i;
        const int n = m_wnd->GetItemPath(i).section('/', -1).mid(1).section('.', 0, 0).toInt();
        EXPECT_TRUE(Near(m_wnd->GetThumbnail(i).pixel(40, 30), QColor(n * 6, 0, 255 - n * 6), 8)) << i;
    }
}

TEST_F(ThumbWnd, FolderIsListedOffTheCallingThread)
{
    for (int i = 0; i < 5; ++i)
        WritePicture(Path(QString("l%1.bmp").arg(i)), 10, 10, QColor(0, 0, 255));
    QSignalSpy scanned(m_wnd.get(), &CThumbnailWnd::folderScanned);
    m_wnd->SetFolder(m_dir.path());
    m_wnd->UpdateScrollRange();
    // SetFolder returns before any name has arrived: they come through the event loop.
    EXPECT_EQ(m_wnd->GetItemCount(), 0);
    EXPECT_FALSE(m_wnd->IsScanComplete());
    ASSERT_TRUE(scanned.wait(kGuardMs));
    ASSERT_EQ(scanned.count(), 1);
    EXPECT_EQ(scanned.first().first().toInt(), 4);
    EXPECT_EQ(m_wnd->GetItemCount(), 5);
    EXPECT_TRUE(m_wnd->IsScanComplete());
}

// Sixty small pictures with a cache of three screens (18 items): only the
// thumbnails near the view are kept, and the ones that left are decoded again
// when their rows come back.
TEST_F(ThumbWnd, CacheKeepsOnlyRowsNearTheView)
{
    constexpr int kFiles = 60;
    for (int i = 0; i < kFiles; ++i)
        WritePicture(Path(QString("k%1.bmp").arg(i, 2, 10, QLatin1Char('0'))), 30, 20, QColor(255, 0, 0));
    std::mutex mutex;
    std::vector<int> decodes(kFiles, 0);
    m_wnd->SetLoadObserver([&](int i, const QString&) {
        std::lock_guard<std::mutex> lock(mutex);
        ++decodes[size_t(i)];
    });
    m_wnd->SetCacheBudget(0);
    // The scroll bar always there, so that the grid keeps its two columns.
    m_wnd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetClientSize(200, 400);
    Load(m_dir.path());
    ASSERT_EQ(m_wnd->GetItemCount(), kFiles);
    ASSERT_EQ(m_wnd->GetVisibleCount(), 6);
    ASSERT_EQ(m_wnd->GetCacheItems(), 18);

    auto loadedItems = [&] {
        std::vector<int> loaded;
        for (int i = 0; i < kFiles; ++i)
            if (m_wnd->GetItemState(i) == CThumbnailWnd::ItemState::Loaded)
                loaded.push_back(i);
        return loaded;
    };
    auto range = [](int first, int last) {
        std::vector<int> r;
        for (int i = first; i < last; ++i)
            r.push_back(i);
        return r;
    };
    EXPECT_EQ(loadedItems(), range(0, 18));
    EXPECT_EQ(m_wnd->GetCachedCount(), 18);
    EXPECT_EQ(m_wnd->GetCachedBytes(), 18 * 30 * 20 * 4);

    // To the last row: the items around it are decoded, the first ones dropped.
    QScrollBar* bar = m_wnd->verticalScrollBar();
    ASSERT_EQ(bar->maximum(), 27);
    QSignalSpy finished(m_wnd.get(), &CThumbnailWnd::loaderFinished);
    bar->setSliderDown(true);
    bar->setSliderPosition(27);
    bar->setSliderDown(false);
    ASSERT_EQ(m_wnd->GetTopIndex(), 54);
    ASSERT_TRUE(finished.wait(kGuardMs));
    EXPECT_EQ(loadedItems(), range(42, 60));
    EXPECT_EQ(m_wnd->GetCachedCount(), 18);
    EXPECT_EQ(m_wnd->GetThumbnail(0), QImage());
    const QPoint origin = thumbgrid::ThumbnailOrigin(m_wnd->GetCellRect(59), 30, 20);
    EXPECT_TRUE(Near(Screen().pixel(origin + QPoint(15, 10)), QColor(255, 0, 0)));

    // Back to the top: the first rows are decoded a second time.
    finished.clear();
    bar->setSliderDown(true);
    bar->setSliderPosition(0);
    bar->setSliderDown(false);
    ASSERT_TRUE(finished.wait(kGuardMs));
    EXPECT_EQ(loadedItems(), range(0, 18));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(decodes[0], 2);
    EXPECT_EQ(decodes[17], 2);
    EXPECT_EQ(decodes[30], 0); // never near the view
    EXPECT_EQ(decodes[59], 1);
}

// The visible items come first, top to bottom, then the loader works outward,
// alternately below and above; a scroll re-aims it after its current item.
TEST_F(ThumbWnd, LoaderWorksOutwardFromTheVisibleRows)
{
    constexpr int kFiles = 60;
    for (int i = 0; i < kFiles; ++i)
        WritePicture(Path(QString("o%1.bmp").arg(i, 2, 10, QLatin1Char('0'))), 12, 12, QColor(0, 128, 0));
    std::mutex mutex;
    std::vector<int> seen;
    std::atomic<bool> release{false};
    std::atomic<bool> reached{false};
    m_wnd->SetLoadObserver([&](int i, const QString&) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back(i);
        }
        if (i == 6) { // the first item below the visible ones
            reached = true;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
            while (!release && !m_wnd->IsStopRequested() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    m_wnd->SetCacheBudget(0);
    m_wnd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetClientSize(200, 400);
    QSignalSpy finished(m_wnd.get(), &CThumbnailWnd::loaderFinished);
    m_wnd->SetFolder(m_dir.path());
    m_wnd->UpdateScrollRange();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached.load() && m_wnd->IsScanComplete(); }, kGuardMs));

    // Rows 10 to 12 (items 20 to 25) come into view while item 6 is decoding.
    QScrollBar* bar = m_wnd->verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(10);
    bar->setSliderDown(false);
    ASSERT_EQ(m_wnd->GetTopIndex(), 20);
    release = true;
    ASSERT_TRUE(finished.wait(kGuardMs));

    const std::vector<int> expected = {0,  1,  2,  3,  4,  5,  6,                       // first screen, then below
                                       20, 21, 22, 23, 24, 25,                          // the new screen
                                       26, 19, 27, 18, 28, 17, 29, 16, 30, 15, 31, 14}; // outward
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(m_wnd->GetCachedCount(), 18);
    for (int i = 14; i < 32; ++i)
        EXPECT_EQ(m_wnd->GetItemState(i), CThumbnailWnd::ItemState::Loaded) << i;
    EXPECT_EQ(m_wnd->GetItemState(6), CThumbnailWnd::ItemState::Pending); // dropped again
}

// The keyboard moves the selection without taking the picture; Enter takes it.
TEST_F(ThumbWnd, KeysMoveTheSelectionAndEnterTakesIt)
{
    for (int i = 0; i < 20; ++i)
        WritePicture(Path(QString("k%1.bmp").arg(i)), 8, 8, QColor(255, 255, 255));
    Load(m_dir.path());
    SetClientSize(200, 400); // 2 columns x 3 rows beside the scroll bar that appeared
    ASSERT_EQ(m_wnd->GetColumns(), 2);
    ASSERT_EQ(m_wnd->GetVisibleCount(), 6);
    m_wnd->setFocus();
    QSignalSpy selected(m_wnd.get(), &CThumbnailWnd::thumbnailSelected);

    struct Step {
        Qt::Key key;
        int selected;
        int top;
    };
    const Step steps[] = {
        {Qt::Key_Right, 1, 0},   {Qt::Key_Down, 3, 0},   {Qt::Key_Down, 5, 0},      {Qt::Key_Down, 7, 2},
        {Qt::Key_Left, 6, 2},    {Qt::Key_Up, 4, 2},     {Qt::Key_PageDown, 10, 6}, {Qt::Key_End, 19, 14},
        {Qt::Key_Right, 19, 14}, {Qt::Key_Down, 19, 14}, {Qt::Key_PageUp, 13, 12},  {Qt::Key_Home, 0, 0},
        {Qt::Key_Left, 0, 0},    {Qt::Key_Up, 0, 0},     {Qt::Key_PageDown, 6, 2},
    };
    for (const Step& s : steps) {
        QTest::keyClick(m_wnd.get(), s.key);
        const std::unique_ptr<char[]> keyName(QTest::toString(s.key)); // the caller's to free
        SCOPED_TRACE(keyName.get());
        EXPECT_EQ(m_wnd->GetSelected(), s.selected);
        EXPECT_EQ(m_wnd->GetTopIndex(), s.top);
        // The scroll bar follows the view, so the next scroll starts from there.
        EXPECT_EQ(m_wnd->verticalScrollBar()->value(), s.top / 2);
    }
    EXPECT_EQ(selected.count(), 0);

    // The selected cell is painted as such where the view now is.
    const QRect cell = m_wnd->GetCellRect(6);
    EXPECT_EQ(Screen().pixel(cell.left() + 3, cell.bottom() - 3), QColor(0, 0, 255).rgb());

    QTest::keyClick(m_wnd.get(), Qt::Key_Return);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.last().first().toString(), m_wnd->GetItemPath(6).section('/', -1));
    QTest::keyClick(m_wnd.get(), Qt::Key_Down);
    QTest::keyClick(m_wnd.get(), Qt::Key_Enter);
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.last().first().toString(), m_wnd->GetItemPath(8).section('/', -1));

    // A click or Tab gives the window the keyboard.
    EXPECT_EQ(m_wnd->focusPolicy(), Qt::StrongFocus);
}

// The picture in use is shown selected and scrolled into view, whether its name
// is listed already or arrives later, and nothing is reported for it.
TEST_F(ThumbWnd, SelectNameShowsThePictureInUse)
{
    for (int i = 0; i < 40; ++i)
        WritePicture(Path(QString("s%1.bmp").arg(i)), 8, 8, QColor(0, 0, 0));
    QSignalSpy selected(m_wnd.get(), &CThumbnailWnd::thumbnailSelected);

    // Before the names arrive.
    m_wnd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetClientSize(200, 400); // 2 columns x 3 rows
    m_wnd->SetFolder(m_dir.path());
    m_wnd->UpdateScrollRange();
    m_wnd->SelectName(QStringLiteral("s25.bmp"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_wnd->IsScanComplete(); }, kGuardMs));
    EXPECT_EQ(m_wnd->GetItemPath(m_wnd->GetSelected()).section('/', -1), QStringLiteral("s25.bmp"));
    EXPECT_EQ(m_wnd->GetSelected(), 25);
    EXPECT_LE(m_wnd->GetTopIndex(), 25);
    EXPECT_GT(m_wnd->GetTopIndex() + m_wnd->GetVisibleCount(), 25);
    EXPECT_EQ(m_wnd->verticalScrollBar()->value(), m_wnd->GetTopIndex() / 2);
    // The loader follows the view: the selected cell gets its thumbnail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_wnd->GetItemState(25) == CThumbnailWnd::ItemState::Loaded; }, kGuardMs));

    // Once listed; back up to the top.
    m_wnd->SelectName(QStringLiteral("s1.bmp"));
    EXPECT_EQ(m_wnd->GetSelected(), 1);
    EXPECT_EQ(m_wnd->GetTopIndex(), 0);

    // A name the folder doesn't hold leaves the selection alone, and a new folder
    // forgets a name still waiting.
    m_wnd->SelectName(QStringLiteral("elsewhere.bmp"));
    EXPECT_EQ(m_wnd->GetSelected(), 1);
    m_wnd->SetFolder(m_dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_wnd->IsScanComplete(); }, kGuardMs));
    EXPECT_EQ(m_wnd->GetSelected(), 0);
    EXPECT_EQ(selected.count(), 0);
}

// A folder larger than a screenful, its names mixed (case, digits, accents,
// files of other kinds, a folder and links): the names picked out first and
// the ones sorted after them make exactly the full natural order, and the
// scroll range grows with them to the whole folder.
TEST_F(ThumbWnd, FastFirstScreenfulKeepsTheFullNaturalOrder)
{
    QStringList names;
    for (int i = 0; i < 150; ++i) {
        const char* stems[] = {"IMG_", "img", "Photo ", "\u00e9t\u00e9", "\u00c9T\u00c9", "a"};
        const char* exts[] = {"jpg", "JPG", "png", "bmp", "Gif", "jpeg"};
        names << QString::fromUtf8(stems[i % 6]) + QString::number((i * 37) % 101) + (i % 4 == 0 ? "b" : "") +
                     QLatin1Char('.') + QLatin1String(exts[(i / 6) % 6]);
    }
    names.removeDuplicates();
    for (const QString& name : names) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString(); // empty: listed, fails to load
    }
    // Not listed: other kinds, a folder named like a picture, a link to it; a
    // link to a picture and a dangling one are listed.
    for (const char* other : {"notes.txt", "raw.tif", "noext"}) {
        QFile f(Path(other));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.jpg"));
    ASSERT_TRUE(QFile::link(Path("folder.jpg"), Path("link to folder.jpg")));
    ASSERT_TRUE(QFile::link(Path(names.first()), Path("link to picture.jpg")));
    ASSERT_TRUE(QFile::link(Path("missing.bmp"), Path("dangling.gif")));
    names << "link to picture.jpg"
          << "dangling.gif";

    std::vector<QString> expected(names.begin(), names.end());
    SortNatural(expected);

    m_wnd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetClientSize(200, 400); // 6 cells: the first screenful is picked out of the folder
    QScrollBar* bar = m_wnd->verticalScrollBar();
    std::vector<int> maxima;
    QObject::connect(bar, &QScrollBar::rangeChanged, [&](int, int max) {
        if (maxima.empty() || maxima.back() != max)
            maxima.push_back(max);
    });
    QSignalSpy scanned(m_wnd.get(), &CThumbnailWnd::folderScanned);
    m_wnd->SetFolder(m_dir.path());
    m_wnd->UpdateScrollRange();
    ASSERT_TRUE(scanned.wait(kGuardMs));
    ASSERT_EQ(m_wnd->GetItemCount(), int(expected.size()));
    for (int i = 0; i < int(expected.size()); ++i)
        EXPECT_EQ(m_wnd->GetItemPath(i).section(QLatin1Char('/'), -1), expected[size_t(i)]) << i;
    EXPECT_EQ(scanned.first().first().toInt(), int(expected.size()) - 1);

    // The range only grew, the last time to the rows below the first page of all items.
    ASSERT_FALSE(maxima.empty());
    EXPECT_TRUE(std::is_sorted(maxima.begin(), maxima.end()));
    EXPECT_EQ(maxima.back(), thumbgrid::ScrollMaximum(int(expected.size()), 6, 2));
    EXPECT_EQ(bar->maximum(), maxima.back());

    QStringList listed;
    for (const QString& path : CThumbnailWnd::ScanFolder(m_dir.path()))
        listed << path.section(QLatin1Char('/'), -1);
    EXPECT_EQ(listed, QStringList(expected.begin(), expected.end()));
}

// What the loader hands over waits in the window's inbox; the window runs it a
// slice per turn of the event loop, in order, and loses nothing.
TEST_F(ThumbWnd, InboxDrainsInSlicesAndLosesNothing)
{
    constexpr int kFiles = 600;
    for (int i = 0; i < kFiles; ++i)
        WritePicture(Path(QString("q%1.bmp").arg(i, 3, 10, QLatin1Char('0'))), 4, 4, QColor(0, 0, 255));
    QSignalSpy loaded(m_wnd.get(), &CThumbnailWnd::thumbnailLoaded);
    QSignalSpy finished(m_wnd.get(), &CThumbnailWnd::loaderFinished);
    m_wnd->SetFolder(m_dir.path());
    m_wnd->UpdateScrollRange();
    // Let the loader run ahead: every name and thumbnail is queued before the
    // window looks at any of them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
    while (m_wnd->IsLoaderRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(m_wnd->IsLoaderRunning());
    EXPECT_EQ(loaded.count(), 0);

    // One turn runs one slice: some of the calls, not all.
    QCoreApplication::sendPostedEvents(m_wnd.get(), QEvent::MetaCall);
    const int firstTurn = loaded.count();
    EXPECT_LT(firstTurn, kFiles);

    ASSERT_TRUE(finished.count() > 0 || finished.wait(kGuardMs));
    ASSERT_EQ(loaded.count(), kFiles);
    std::vector<int> indices;
    for (const QList<QVariant>& args : loaded)
        indices.push_back(args.first().toInt());
    std::vector<int> order(kFiles);
    for (int i = 0; i < kFiles; ++i)
        order[size_t(i)] = i;
    std::vector<int> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, order); // each item once
    EXPECT_EQ(m_wnd->GetItemCount(), kFiles);
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(m_wnd->GetItemState(i), CThumbnailWnd::ItemState::Loaded) << i;
    EXPECT_TRUE(m_wnd->IsScanComplete());
}
