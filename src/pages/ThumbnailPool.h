#pragma once
// Memory for the thumbnails the picture browser keeps, cut out of 2 MB chunks
// that the kernel may back with large pages.
//
// A folder of small pictures makes thousands of thumbnails in a row, and memory
// the process has never touched is faulted in one page at a time: on a virtual
// machine about ten microseconds a page, more than decoding a small picture
// takes. A chunk comes in whole, in one step. Each thumbnail takes only the
// bytes it needs; the block of one that left the cache is taken again by the
// next thumbnail of the same size (a folder's pictures mostly share a few),
// or of a smaller one before another chunk is mapped. When the last block is
// back, the chunks go back to the system too.
//
// Each browser owns its pool. A thumbnail may outlive the browser (a copy
// handed elsewhere): the pool then stays until its last block is back.
#include <QImage>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class ThumbnailPool {
public:
    // Lets go of the pool: it goes at once when no image holds a block of it,
    // else with the last one.
    struct Retire {
        void operator()(ThumbnailPool* pool) const;
    };
    using Owner = std::unique_ptr<ThumbnailPool, Retire>;
    static Owner Create();

    // A Format_RGB32 image of size whose pixels (not yet set) live in the
    // pool; an ordinary one when it is larger than a chunk can hold, or the
    // pool has reached kMaxChunks or no memory is left (null if none is left
    // at all). The block comes back when the last copy of the image goes.
    // Any thread, as for Adopt.
    QImage Make(QSize size);
    // A copy of image whose pixels live in the pool; image itself when it is
    // not an opaque 32-bit image or Make would give ordinary memory.
    QImage Adopt(const QImage& image);

    // The bytes an image of this size takes in the pool, with its block's
    // own record, rounded up to the sizes blocks come in.
    static size_t BlockBytes(QSize size);
    // Blocks handed out and not back yet, and chunks mapped now.
    size_t BlocksInUse() const;
    size_t ChunksMapped() const;

    // Most chunks mapped at once; beyond them thumbnails get ordinary memory.
    // Twice what the browser's cache holds at most by default (32 MB).
    static constexpr size_t kMaxChunks = 32; // 64 MB

    ThumbnailPool(const ThumbnailPool&) = delete;
    ThumbnailPool& operator=(const ThumbnailPool&) = delete;

private:
    ThumbnailPool() = default;
    ~ThumbnailPool() = default; // only through Retire or the last Give

    // An image of size in a block of the pool, or a null image.
    QImage Pooled(QSize size);
    // A block with room for bytes of pixels, or null.
    unsigned char* Take(size_t bytes);
    void Give(unsigned char* pixels);
    static void Release(void* pixels); // an image's cleanup function
    // Unmaps every chunk; m_mutex held, no block in use.
    void UnmapAll();

    mutable std::mutex m_mutex;
    // Free blocks by their size (header included), guarded by m_mutex, as is the rest.
    std::vector<std::pair<size_t, std::vector<unsigned char*>>> m_free;
    std::vector<unsigned char*> m_chunks;
    unsigned char* m_next = nullptr; // the rest of the newest chunk, from here
    unsigned char* m_end = nullptr;
    size_t m_inUse = 0;
    bool m_retired = false; // the owner has let go
};
