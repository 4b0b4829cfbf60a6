#include "pages/ThumbnailLoader.h"

#include "pictures/ImageShrink.h"
#include "pictures/PictureLoader.h"

#include <QPainter>

#include <pthread.h>

#include <algorithm>
#include <system_error>

CThumbnailWnd::Loader::Loader(CThumbnailWnd* wnd, int generation, QString folder, QString base, qint64 budget,
                              qreal scale, LoadObserver observer, View view, ThumbnailPool& pool)
    : m_pWnd(wnd), m_nGeneration(generation), m_strFolder(std::move(folder)), m_strBase(std::move(base)),
      m_nBudget(budget), m_dScale(thumbgrid::ThumbnailScale(scale)), m_fnObserver(std::move(observer)), m_pool(pool),
      m_view(view)
{
}

bool CThumbnailWnd::Loader::Start()
{
    try {
        m_thread = std::thread(&Loader::Run, this);
        // A name of its own, so that a thread list or a profile tells it apart.
        pthread_setname_np(m_thread.native_handle(), "thumbnails");
    } catch (const std::system_error&) {
        m_bBusy.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void CThumbnailWnd::Loader::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop.store(true, std::memory_order_release);
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_bBusy.store(false, std::memory_order_release);
}

void CThumbnailWnd::Loader::SetView(View view)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (view == m_view)
            return;
        m_view = view;
        ++m_nViewSerial;
        m_bBusy.store(true, std::memory_order_release);
    }
    m_wake.notify_all();
}

void CThumbnailWnd::Loader::Run()
{
    // The whole folder is listed before any name is handed over: a
    // directory's own order means nothing to a person. The first screenful
    // is picked out of it at once, the rest is sorted after it shows.
    if (!ListFolder())
        return;
    bool ordered = false;
    bool handedOver = false;
    bool worked = false;
    bool firstBatch = true;
    size_t nextName = 0;
    std::uint64_t seenSerial = ~std::uint64_t(0);
    View view;
    std::vector<int> order;
    size_t next = 0;
    int orderedFor = -1;
    while (!m_bStop.load(std::memory_order_acquire)) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_nViewSerial != seenSerial) {
                seenSerial = m_nViewSerial;
                view = m_view;
                orderedFor = -1;
            }
        }
        // Thumbnails that were kept for later may be on screen now.
        if (orderedFor == -1)
            m_pWnd->m_inbox.Flush(m_pWnd);
        // The cache covers the names the window has been given so far.
        const int known = int(nextName);
        if (orderedFor != known) {
            order = MoveCache(view, known);
            next = 0;
            orderedFor = known;
        }
        while (next < order.size() && m_state[size_t(order[next])] != kNone)
            ++next;
        if (next < order.size()) {
            const int i = order[next];
            // Visible items come before the rest of the names; the rest of
            // the cache waits for them, so the scroll range is complete early.
            const bool visible = i >= view.top && i < view.top + view.visible;
            if (handedOver || visible) {
                ++next;
                Decode(i, visible);
                worked = true;
                continue;
            }
        }
        if (!handedOver) {
            size_t count = kBatchNames;
            if (firstBatch) {
                count = size_t(std::max(view.visible, 1));
                m_list.OrderFirst(count);
            } else if (!ordered) {
                m_list.OrderRest(nextName);
                ordered = true;
            }
            firstBatch = false;
            nextName = HandOver(nextName, count);
            handedOver = nextName >= m_list.Size();
            worked = true;
            continue;
        }
        // Nothing left for this view: sleep until it moves.
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_nViewSerial != seenSerial || m_bStop.load(std::memory_order_acquire))
            continue;
        m_bBusy.store(false, std::memory_order_release);
        if (worked) {
            worked = false;
            CThumbnailWnd* wnd = m_pWnd;
            const int generation = m_nGeneration;
            Post([wnd, generation] { wnd->OnLoaderIdle(generation); });
        }
        m_wake.wait(lock, [&] { return m_bStop.load(std::memory_order_acquire) || m_nViewSerial != seenSerial; });
    }
}

bool CThumbnailWnd::Loader::ListFolder()
{
    if (!thumbgrid::ListPictureNames(m_strFolder, m_list, &m_bStop))
        return false;
    m_state.assign(m_list.Size(), kNone);
    m_names.reserve(m_list.Size());
    m_regular.reserve(m_list.Size());
    return !m_bStop.load(std::memory_order_acquire);
}

size_t CThumbnailWnd::Loader::HandOver(size_t first, size_t count)
{
    const size_t last = std::min(m_list.Size(), first + count);
    for (size_t k = first; k < last; ++k) {
        m_names.push_back(m_list.Name(k));
        m_regular.push_back(m_list.IsRegular(k));
    }
    auto batch = std::make_shared<const std::vector<QString>>(m_names.begin() + qsizetype(first),
                                                              m_names.begin() + qsizetype(last));
    const bool done = last >= m_list.Size();
    CThumbnailWnd* wnd = m_pWnd;
    const int generation = m_nGeneration;
    const size_t total = m_list.Size();
    Post([wnd, generation, batch, total, done] { wnd->OnNamesListed(generation, batch, total, done); });
    return last;
}

std::vector<int> CThumbnailWnd::Loader::MoveCache(View view, int n)
{
    const thumbgrid::Range cache =
        thumbgrid::CacheRange(view.top, view.visible, n, thumbgrid::CacheItems(view.visible, m_nBudget, m_dScale));
    std::vector<int> dropped;
    for (int i = m_cache.first; i < m_cache.last && i < n; ++i) {
        if (m_state[size_t(i)] == kHeld && !cache.Contains(i)) {
            m_state[size_t(i)] = kNone;
            dropped.push_back(i);
        }
    }
    m_cache = cache;
    if (!dropped.empty()) {
        CThumbnailWnd* wnd = m_pWnd;
        const int generation = m_nGeneration;
        auto indices = std::make_shared<const std::vector<int>>(std::move(dropped));
        Post([wnd, generation, indices] { wnd->OnItemsDropped(generation, *indices); }, false);
    }
    return thumbgrid::LoadOrder(view.top, view.visible, cache);
}

void CThumbnailWnd::Loader::Decode(int i, bool visible)
{
    const QString path = m_strBase + m_names[size_t(i)];
    if (m_fnObserver)
        m_fnObserver(i, path);
    CThumbnailWnd* wnd = m_pWnd;
    const int generation = m_nGeneration;
    CPicture picture;
    QSize fit;
    QImage thumb;
    try {
        // JPEGs shrink while decoding: a thumbnail never needs the full pixels.
        // A file the listing found regular is opened without looking it up again.
        const PictureFileType type = m_regular[size_t(i)] ? PictureFileType::Listed : PictureFileType::Unchecked;
        if (!picture.Load(path, m_pixelBox, type)) {
            m_state[size_t(i)] = kFailed;
            Post([wnd, generation, i] { wnd->OnItemFailed(generation, i); }, visible);
            return;
        }
        // The cell's size in logical pixels, the thumbnail's in the screen's.
        fit = FitThumbnail(picture, kThumbWidth, kThumbHeight);
        thumb =
            MakeThumbnail(picture, FitThumbnail(picture, m_pixelBox.width(), m_pixelBox.height()), m_pool, m_dScale);
    } catch (...) {
        m_state[size_t(i)] = kBroken; // stays pending, with its cross
        return;
    }
    if (thumb.isNull() && !fit.isEmpty()) {
        m_state[size_t(i)] = kBroken; // no memory for it
        return;
    }
    m_state[size_t(i)] = kHeld;
    const QSize pixels = picture.GetFilePixels();
    Post([wnd, generation, i, thumb = std::move(thumb), fit,
          pixels] { wnd->OnItemLoaded(generation, i, thumb, fit, pixels); },
         visible);
}

QSize CThumbnailWnd::FitThumbnail(const CPicture& picture, int mw, int mh)
{
    return FitThumbnail(picture.GetWidth(), picture.GetHeight(), mw, mh);
}

QSize CThumbnailWnd::FitThumbnail(std::int32_t w, std::int32_t h, int mw, int mh)
{
    if (w <= mw && h <= mh)
        return QSize(w, h);
    const std::int64_t W = w, H = h;
    if (W > 0 && W * mh >= H * mw)
        return QSize(mw, int(H * mw / W));
    return QSize(int(W * mh / H), mh); // H * mw > W * mh >= 0 here, so H is positive
}

QImage CThumbnailWnd::MakeThumbnail(const CPicture& picture, QSize fit, ThumbnailPool& pool, qreal scale)
{
    if (fit.isEmpty())
        return QImage();
    // Thumbnails are kept in the pool's memory, which comes in whole chunks;
    // what is made on the way (a decoded picture) is ordinary memory that the
    // next file takes again. An opaque raster picture needs no drawing: decoded
    // at the thumbnail's size (as a JPEG shrunk on load often is) it is copied,
    // otherwise shrunk into the pool. Only transparent and vector pictures are
    // painted onto black.
    const std::shared_ptr<const PictureSource> source = picture.Source();
    if (source) {
        const QImage pixels = RasterPixels(*source);
        if (!pixels.isNull() && !pixels.hasAlphaChannel() && pixels.format() == QImage::Format_RGB32) {
            if (pixels.size() == fit)
                return pool.Adopt(pixels);
            // A small picture, or a photo the JPEG decoder has already shrunk
            // by its power of two: less than half as large again as its cell.
            if (CanShrinkOpaque(pixels, fit)) {
                QImage thumb = pool.Make(fit);
                if (!thumb.isNull())
                    ShrinkOpaqueInto(pixels, thumb);
                return thumb;
            }
            return pool.Adopt(pixels.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }
    QImage thumb = pool.Make(fit);
    if (thumb.isNull())
        return thumb;
    // Where the picture is transparent a light checkerboard shows through, as
    // the label's fill shows through it there.
    QPainter painter(&thumb);
    thumb.fill(kCheckerLight);
    const int square = std::max(1, int(std::lround(kCheckerSquare * scale)));
    for (int y = 0; y < fit.height(); y += square)
        for (int x = (y / square) % 2 ? 0 : square; x < fit.width(); x += 2 * square)
            painter.fillRect(x, y, square, square, kCheckerDark);
    picture.RenderTo(painter, QRectF(0, 0, fit.width(), fit.height()));
    return thumb;
}

void CThumbnailWnd::Inbox::Push(std::function<void()> call, CThumbnailWnd* wnd, bool urgent)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
        wake = !m_bWoken && (urgent || m_calls.size() >= kLazyCalls);
        m_bWoken = m_bWoken || wake;
    }
    if (wake)
        Wake(wnd);
}

void CThumbnailWnd::Inbox::Flush(CThumbnailWnd* wnd)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        wake = !m_bWoken && !m_calls.empty();
        m_bWoken = m_bWoken || wake;
    }
    if (wake)
        Wake(wnd);
}

void CThumbnailWnd::Inbox::Wake(CThumbnailWnd* wnd)
{
    // By name, not with a lambda: a functor posted from the loader thread is
    // written there and read here with only the toolkit's own event-queue lock
    // between, which the thread sanitizer cannot see. The calls themselves
    // cross under the inbox's mutex.
    QMetaObject::invokeMethod(wnd, "DrainInbox", Qt::QueuedConnection);
}

std::vector<std::function<void()>> CThumbnailWnd::Inbox::Take()
{
    std::vector<std::function<void()>> calls;
    std::lock_guard<std::mutex> lock(m_mutex);
    calls.swap(m_calls);
    m_bWoken = false;
    return calls;
}
