// The memory the picture browser keeps its thumbnails in: pixels kept whole,
// blocks taken again, memory given back with the last thumbnail, the images it
// leaves alone, and thumbnails made on the loader thread and dropped on another.
#include "pages/ThumbnailPool.h"
#include "pages/ThumbnailWnd.h"
#include "platform/LargePages.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
#endif

namespace {

// An opaque image whose every pixel differs from its neighbours.
QImage Pattern(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 13 + seed) & 255, (x + y + seed * 3) & 255));
    return image;
}

} // namespace

TEST(ThumbnailPool, AdoptedImagesKeepTheirPixelsAndTheMemoryGoesBackWithTheLast)
{
    const ThumbnailPool::Owner owner = ThumbnailPool::Create();
    ThumbnailPool& pool = *owner;
    ASSERT_EQ(pool.BlocksInUse(), 0u);
    std::vector<QImage> kept;
    for (const QSize size : {QSize(80, 60), QSize(32, 24), QSize(1, 97), QSize(80, 97), QSize(80, 60)}) {
        const QImage image = Pattern(size.width(), size.height(), int(kept.size()));
        QImage pooled = pool.Adopt(image);
        EXPECT_NE(pooled.constBits(), image.constBits());
        EXPECT_EQ(pooled, image);
        EXPECT_EQ(pooled.format(), QImage::Format_RGB32);
        kept.push_back(std::move(pooled));
    }
    EXPECT_EQ(pool.BlocksInUse(), kept.size());
    EXPECT_EQ(pool.ChunksMapped(), 1u);

    // A copy shares the block; the block comes back with the last copy only.
    const QImage copy = kept.front();
    kept.clear();
    EXPECT_EQ(pool.BlocksInUse(), 1u);
    EXPECT_EQ(copy, Pattern(80, 60, 0));
    QImage painted = copy;
    painted.setPixel(0, 0, qRgb(1, 2, 3)); // a change to a shared image goes to a copy of its own
    EXPECT_EQ(copy.pixel(0, 0), Pattern(80, 60, 0).pixel(0, 0));
    EXPECT_EQ(pool.BlocksInUse(), 1u);
}

TEST(ThumbnailPool, AGoneThumbnailsBlockIsTakenByTheNextOfItsSize)
{
    const ThumbnailPool::Owner owner = ThumbnailPool::Create();
    ThumbnailPool& pool = *owner;
    ASSERT_EQ(pool.BlocksInUse(), 0u);
    ASSERT_EQ(pool.ChunksMapped(), 0u);                   // the last thumbnail took the memory back with it
    const QImage holder = pool.Adopt(Pattern(10, 10, 1)); // keeps the pool's memory
    QImage first = pool.Adopt(Pattern(80, 60, 2));
    const uchar* block = first.constBits();
    first = QImage();
    const QImage other = pool.Adopt(Pattern(60, 80, 3)); // the same bytes: the same block
    EXPECT_EQ(other.constBits(), block);
    const QImage larger = pool.Adopt(Pattern(80, 97, 4));
    const QImage again = pool.Adopt(Pattern(80, 60, 5));
    EXPECT_NE(larger.constBits(), block);
    EXPECT_NE(again.constBits(), block);
    EXPECT_EQ(other, Pattern(60, 80, 3));
    EXPECT_EQ(pool.BlocksInUse(), 4u);
    EXPECT_EQ(pool.ChunksMapped(), 1u);
}

TEST(ThumbnailPool, ASmallerThumbnailTakesALargerFreeBlockBeforeANewChunk)
{
    const ThumbnailPool::Owner owner = ThumbnailPool::Create();
    ThumbnailPool& pool = *owner;
    ASSERT_EQ(pool.BlocksInUse(), 0u);
    // Full-size thumbnails until the first chunk has no room for another, nor
    // for a smaller one.
    const size_t fullBlock = ThumbnailPool::BlockBytes({80, 97});
    const size_t fitting = kLargePageBytes / fullBlock;
    ASSERT_LT(kLargePageBytes - fitting * fullBlock, ThumbnailPool::BlockBytes({80, 60}));
    std::vector<QImage> full;
    for (size_t k = 0; k < fitting; ++k)
        full.push_back(pool.Adopt(Pattern(80, 97, int(k))));
    ASSERT_EQ(pool.ChunksMapped(), 1u);
    const uchar* freed = full[5].constBits();
    full[5] = QImage();
    // No free block of its own size and no room left: it takes the larger one.
    QImage smaller = pool.Adopt(Pattern(80, 60, 7));
    EXPECT_EQ(smaller.constBits(), freed);
    EXPECT_EQ(smaller, Pattern(80, 60, 7));
    EXPECT_EQ(pool.ChunksMapped(), 1u);
    // Given back, the block is a full-size one again.
    smaller = QImage();
    const QImage again = pool.Adopt(Pattern(80, 97, 8));
    EXPECT_EQ(again.constBits(), freed);
    EXPECT_EQ(pool.ChunksMapped(), 1u);
}

TEST(ThumbnailPool, ImagesItCannotHoldAreLeftAsTheyAre)
{
    const ThumbnailPool::Owner owner = ThumbnailPool::Create();
    ThumbnailPool& pool = *owner;
    ASSERT_EQ(pool.BlocksInUse(), 0u);
    QImage transparent(20, 20, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    const QImage huge = Pattern(800, 700, 1); // more than a chunk
    for (const QImage& image : {QImage(), transparent, huge}) {
        const QImage same = pool.Adopt(image);
        EXPECT_EQ(same.constBits(), image.constBits());
    }
    EXPECT_EQ(pool.BlocksInUse(), 0u);

    // Past its chunk limit a thumbnail keeps its own memory, and works as well.
    std::vector<QImage> kept;
    const QImage big = Pattern(512, 512, 2); // one a chunk
    for (size_t k = 0; k < ThumbnailPool::kMaxChunks; ++k) {
        kept.push_back(pool.Adopt(big));
        ASSERT_NE(kept.back().constBits(), big.constBits());
    }
    EXPECT_EQ(pool.ChunksMapped(), ThumbnailPool::kMaxChunks);
    const QImage beyond = pool.Adopt(big);
    EXPECT_EQ(beyond.constBits(), big.constBits());
    const QImage small = pool.Adopt(Pattern(8, 8, 3)); // what is left of a chunk still serves
    EXPECT_NE(small.constBits(), Pattern(8, 8, 3).constBits());
    EXPECT_EQ(small, Pattern(8, 8, 3));
    kept.clear();
    EXPECT_EQ(pool.BlocksInUse(), 1u);
}

TEST(ThumbnailPool, ThumbnailsMadeOnOneThreadGoOnAnother)
{
    const ThumbnailPool::Owner owner = ThumbnailPool::Create();
    ThumbnailPool& pool = *owner;
    ASSERT_EQ(pool.BlocksInUse(), 0u);
    constexpr int kImages = 400;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<QImage> handed;
    std::thread loader([&] {
        for (int i = 0; i < kImages; ++i) {
            QImage pooled = pool.Adopt(Pattern(40 + i % 41, 30 + i % 67, i));
            std::lock_guard<std::mutex> lock(mutex);
            handed.push_back(std::move(pooled));
            ready.notify_one();
        }
    });
    int checked = 0;
    std::vector<QImage> window; // the last few stay a while, as a cache's would
    while (checked < kImages) {
        QImage image;
        {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [&] { return !handed.empty(); });
            image = std::move(handed.front());
            handed.pop_front();
        }
        EXPECT_EQ(image, Pattern(40 + checked % 41, 30 + checked % 67, checked));
        window.push_back(std::move(image));
        if (window.size() > 16)
            window.erase(window.begin());
        ++checked;
    }
    loader.join();
    EXPECT_EQ(pool.BlocksInUse(), window.size());
    window.clear();
    EXPECT_EQ(pool.BlocksInUse(), 0u);
    EXPECT_EQ(pool.ChunksMapped(), 0u);
}

TEST(ThumbnailPool, TheBrowsersThumbnailsLiveInThePoolUntilTheBrowserGoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Pattern(30 + i, 20, i).save(dir.filePath(QString("p%1.png").arg(i))));
    QImage kept;
    {
        CThumbnailWnd wnd;
        const ThumbnailPool& pool = wnd.Pool();
        ASSERT_EQ(pool.BlocksInUse(), 0u);
        wnd.resize(220, 420);
        wnd.show();
        QSignalSpy finished(&wnd, &CThumbnailWnd::loaderFinished);
        wnd.SetFolder(dir.path());
        wnd.UpdateScrollRange();
        ASSERT_TRUE(finished.wait(240000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !wnd.IsLoaderRunning(); }, 240000));
        ASSERT_EQ(wnd.GetItemCount(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(wnd.GetThumbnail(i), Pattern(30 + i, 20, i)) << i;
        EXPECT_EQ(pool.BlocksInUse(), 5u);
        kept = wnd.GetThumbnail(3);
        // A second browser has a pool of its own.
        CThumbnailWnd other;
        EXPECT_NE(&other.Pool(), &pool);
        EXPECT_EQ(other.Pool().BlocksInUse(), 0u);
    }
    // A thumbnail handed on keeps its pixels after its browser has gone; its
    // pool goes with it (the leak checker of the sanitizer builds sees it).
    EXPECT_EQ(kept, Pattern(33, 20, 3));
    kept = QImage();
}

TEST(ThumbnailPool, ImagesOutliveTheirPoolsOwnerAndTheLastTakesThePool)
{
    // Made on another thread, dropped on this one after the owner let go.
    ThumbnailPool::Owner owner = ThumbnailPool::Create();
    std::vector<QImage> images;
    std::thread maker([&] {
        for (int i = 0; i < 20; ++i)
            images.push_back(owner->Adopt(Pattern(50 + i, 40, i)));
    });
    maker.join();
    ASSERT_EQ(owner->BlocksInUse(), 20u);
    owner.reset();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(images[size_t(i)], Pattern(50 + i, 40, i)) << i;
    images.erase(images.begin(), images.begin() + 10);
    for (int i = 10; i < 20; ++i)
        EXPECT_EQ(images[size_t(i - 10)], Pattern(50 + i, 40, i)) << i;
    images.clear();
}
