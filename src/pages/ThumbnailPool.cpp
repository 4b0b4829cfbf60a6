#include "pages/ThumbnailPool.h"
#include "platform/LargePages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kChunkBytes = kLargePageBytes;
// Each block starts with its size and its pool; blocks are whole multiples of
// kGrain, so that thumbnails of nearly the same size share a free list.
constexpr size_t kHeaderBytes = 16;
static_assert(sizeof(size_t) + sizeof(void*) <= kHeaderBytes);
constexpr size_t kGrain = 1024;

size_t RoundedBlock(size_t pixelBytes)
{
    return (pixelBytes + kHeaderBytes + kGrain - 1) / kGrain * kGrain;
}

} // namespace

size_t ThumbnailPool::BlockBytes(QSize size)
{
    return RoundedBlock(size_t(std::max(0, size.width())) * size_t(std::max(0, size.height())) * 4);
}

ThumbnailPool::Owner ThumbnailPool::Create()
{
    return Owner(new ThumbnailPool);
}

void ThumbnailPool::Retire::operator()(ThumbnailPool* pool) const
{
    bool unused = false;
    {
        std::lock_guard<std::mutex> lock(pool->m_mutex);
        pool->m_retired = true;
        unused = pool->m_inUse == 0;
    }
    // Otherwise the last image's block, given back, takes the pool with it.
    if (unused)
        delete pool;
}

QImage ThumbnailPool::Make(QSize size)
{
    QImage image = Pooled(size);
    if (image.isNull())
        image = QImage(size, QImage::Format_RGB32);
    return image;
}

QImage ThumbnailPool::Adopt(const QImage& image)
{
    if (image.isNull() || image.format() != QImage::Format_RGB32)
        return image;
    QImage pooled = Pooled(image.size());
    if (pooled.isNull())
        return image;
    const size_t line = size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(pooled.scanLine(y), image.constScanLine(y), line);
    pooled.setDevicePixelRatio(image.devicePixelRatio());
    pooled.setDotsPerMeterX(image.dotsPerMeterX());
    pooled.setDotsPerMeterY(image.dotsPerMeterY());
    return pooled;
}

QImage ThumbnailPool::Pooled(QSize size)
{
    if (size.isEmpty())
        return QImage();
    const qsizetype line = qsizetype(size.width()) * 4;
    unsigned char* pixels = Take(size_t(line) * size_t(size.height()));
    if (!pixels)
        return QImage();
    QImage pooled(pixels, size.width(), size.height(), line, QImage::Format_RGB32, &ThumbnailPool::Release, pixels);
    if (pooled.isNull())
        Give(pixels);
    return pooled;
}

size_t ThumbnailPool::BlocksInUse() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inUse;
}

size_t ThumbnailPool::ChunksMapped() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_chunks.size();
}

unsigned char* ThumbnailPool::Take(size_t bytes)
{
    const size_t size = RoundedBlock(bytes);
    if (size > kChunkBytes)
        return nullptr;
    // A block keeps its own size, which may be more than asked for: it goes
    // back to the free list of that size.
    const auto handOut = [this](unsigned char* block, size_t blockSize) {
        ThumbnailPool* self = this;
        std::memcpy(block, &blockSize, sizeof blockSize);
        std::memcpy(block + sizeof blockSize, &self, sizeof self);
        ++m_inUse;
        return block + kHeaderBytes;
    };
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto takeFrom = [&](std::pair<size_t, std::vector<unsigned char*>>& list) {
            unsigned char* block = list.second.back();
            list.second.pop_back();
            return handOut(block, list.first);
        };
        const auto sameSize = std::find_if(m_free.begin(), m_free.end(), [size](const auto& list) {
            return list.first == size && !list.second.empty();
        });
        if (sameSize != m_free.end())
            return takeFrom(*sameSize);
        if (size_t(m_end - m_next) >= size) {
            unsigned char* block = m_next;
            m_next += size;
            return handOut(block, size);
        }
        // Rather than a new chunk, the smallest free block that is larger: a
        // folder of many shapes would otherwise keep a free list of each.
        auto larger = m_free.end();
        for (auto list = m_free.begin(); list != m_free.end(); ++list)
            if (list->first > size && !list->second.empty() && (larger == m_free.end() || list->first < larger->first))
                larger = list;
        if (larger != m_free.end())
            return takeFrom(*larger);
        if (m_chunks.size() >= kMaxChunks)
            return nullptr;
    }
    // Mapped outside the lock: a thumbnail given back meanwhile need not wait.
    // What is left of the previous chunk stays unused (less than one block).
    unsigned char* chunk = static_cast<unsigned char*>(MapLargePages(kChunkBytes, true));
    if (!chunk)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_chunks.push_back(chunk);
    m_next = chunk + size;
    m_end = chunk + kChunkBytes;
    return handOut(chunk, size);
}

void ThumbnailPool::Give(unsigned char* pixels)
{
    unsigned char* block = pixels - kHeaderBytes;
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_inUse == 0) {
            // Nothing is shown from the pool any more: its memory goes back.
            UnmapAll();
            last = m_retired;
        } else {
            const auto list =
                std::find_if(m_free.begin(), m_free.end(), [size](const auto& l) { return l.first == size; });
            if (list != m_free.end())
                list->second.push_back(block);
            else
                m_free.emplace_back(size, std::vector<unsigned char*>{block});
        }
    }
    if (last)
        delete this; // its owner has gone already
}

void ThumbnailPool::UnmapAll()
{
    for (unsigned char* chunk : m_chunks)
        UnmapLargePages(chunk, kChunkBytes);
    m_chunks.clear();
    m_free.clear();
    m_next = m_end = nullptr;
}

void ThumbnailPool::Release(void* pixels)
{
    auto* block = static_cast<unsigned char*>(pixels) - kHeaderBytes;
    ThumbnailPool* pool = nullptr;
    std::memcpy(&pool, block + sizeof(size_t), sizeof pool);
    pool->Give(static_cast<unsigned char*>(pixels));
}
