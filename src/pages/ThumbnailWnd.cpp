#include "pages/ThumbnailWnd.h"
#include "pages/ThumbnailPool.h"

#include "pictures/ImageShrink.h"
#include "pictures/PictureLoader.h"
#include "platform/NativePath.h"
#include "platform/NaturalSort.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <qdrawutil.h>

#include <dirent.h>
#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace thumbgrid {

Layout LayoutFor(int w, int h)
{
    const int columns = std::max(0, w) / (kCellWidth + kSpacing);
    const int rows = std::max(0, h) / (kCellHeight + kSpacing);
    return {std::max(1, columns), columns * rows};
}

QRect CellRect(int i, int topIndex, int columns)
{
    columns = std::max(1, columns);
    const int k = i - topIndex;
    // Floor division keeps cells above the first row on the grid as well.
    int row = k / columns;
    int column = k % columns;
    if (column < 0) {
        column += columns;
        --row;
    }
    const int left = kSpacing + column * (kCellWidth + kSpacing);
    const int top = kSpacing + row * (kCellHeight + kSpacing);
    return QRect(left, top, kCellWidth, kCellHeight);
}

QRect ImageArea(const QRect& cell)
{
    return QRect(cell.left() + kImageOffsetX, cell.top() + kImageOffsetY, kThumbWidth, kThumbHeight);
}

QPoint ThumbnailOrigin(const QRect& cell, int cx, int cy)
{
    return QPoint(cell.left() + kThumbWidth / 2 + kImageOffsetX - cx / 2,
                  cell.top() + kThumbHeight / 2 + kImageOffsetY - cy / 2);
}

int ScrollMaximum(int items, int visibleCount, int columns)
{
    columns = std::max(1, columns);
    const int rest = items - visibleCount;
    if (rest <= 0)
        return 0;
    return rest / columns + (rest % columns != 0 ? 1 : 0);
}

int ScrollDelta(ScrollRequest request, int topIndex, int visibleCount, int columns, int items)
{
    switch (request) {
    case ScrollRequest::LineUp:
        return topIndex != 0 ? -std::min(columns, topIndex) : 0;
    case ScrollRequest::LineDown:
        return topIndex + visibleCount < items ? columns : 0;
    case ScrollRequest::PageUp:
        return -std::min(topIndex, visibleCount);
    case ScrollRequest::PageDown:
        return topIndex + visibleCount < items ? visibleCount : 0;
    case ScrollRequest::Other:
        break;
    }
    return 0;
}

int RowChange(int d, int columns)
{
    columns = std::max(1, columns);
    // A partial row counts as a row, in the direction of the move.
    const int rows = d / columns;
    if (d % columns == 0)
        return rows;
    return d > 0 ? rows + 1 : rows - 1;
}

qreal ThumbnailScale(qreal devicePixelRatio)
{
    return std::isfinite(devicePixelRatio) ? std::clamp<qreal>(devicePixelRatio, 1.0, 4.0) : 1.0;
}

int CacheItems(int visibleCount, qint64 budgetBytes, qreal scale)
{
    const qreal s = ThumbnailScale(scale);
    const qint64 byBudget = std::max<qint64>(0, budgetBytes) / qint64(std::ceil(double(kThumbBytes) * s * s));
    const qint64 byScreens = 3 * qint64(std::max(0, visibleCount));
    return int(std::clamp<qint64>(std::max(byBudget, byScreens), 1, 1 << 30));
}

Range CacheRange(int topIndex, int visibleCount, int items, int cacheItems)
{
    items = std::max(0, items);
    topIndex = std::clamp(topIndex, 0, items);
    visibleCount = std::max(0, visibleCount);
    cacheItems = std::max(cacheItems, visibleCount);
    // As much of the rest above as below, so that scrolling either way finds its rows.
    qint64 first = qint64(topIndex) - (cacheItems - visibleCount) / 2;
    qint64 last = first + cacheItems;
    if (last > items) {
        first -= last - items;
        last = items;
    }
    if (first < 0) {
        last = std::min<qint64>(items, last - first);
        first = 0;
    }
    return Range{int(first), int(last)};
}

std::vector<int> LoadOrder(int topIndex, int visibleCount, Range cache)
{
    std::vector<int> order;
    if (cache.last <= cache.first)
        return order;
    order.reserve(size_t(cache.last - cache.first));
    const int visibleEnd = std::min(cache.last, topIndex + std::max(0, visibleCount));
    for (int i = std::max(topIndex, cache.first); i < visibleEnd; ++i)
        order.push_back(i);
    int below = std::max(cache.first, topIndex + std::max(0, visibleCount));
    int above = std::min(cache.last, topIndex) - 1;
    while (below < cache.last || above >= cache.first) {
        if (below < cache.last)
            order.push_back(below++);
        if (above >= cache.first)
            order.push_back(above--);
    }
    return order;
}

int NavigateTo(int key, int selected, int columns, int visibleCount, int items)
{
    if (items <= 0)
        return -1;
    columns = std::max(1, columns);
    const int page = std::max(columns, visibleCount);
    selected = std::clamp(selected, 0, items - 1);
    int to = selected;
    switch (key) {
    case Qt::Key_Left:
        to = selected - 1;
        break;
    case Qt::Key_Right:
        to = selected + 1;
        break;
    case Qt::Key_Up:
        to = selected - columns;
        break;
    case Qt::Key_Down:
        to = selected + columns;
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = items - 1;
        break;
    case Qt::Key_PageUp:
        to = selected - page;
        break;
    case Qt::Key_PageDown:
        to = selected + page;
        break;
    default:
        return -1;
    }
    // Up past the first row stays in its column; down past the last goes to the last item.
    if ((key == Qt::Key_Up || key == Qt::Key_PageUp) && to < 0)
        to = selected % columns;
    return std::clamp(to, 0, items - 1);
}

int TopIndexShowing(int i, int topIndex, int visibleCount, int columns)
{
    columns = std::max(1, columns);
    const int rows = visibleCount / columns;
    if (rows <= 0 || i < 0)
        return topIndex;
    if (i < topIndex)
        return i / columns * columns;
    if (i >= topIndex + rows * columns)
        return (i / columns - rows + 1) * columns;
    return topIndex;
}

namespace {

bool IsAscii(std::string_view bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// NaturalSortKey of a plain ASCII name, made from its bytes: case folding is
// then just A-Z to a-z.
void AppendAsciiKey(std::string_view bytes, LargePageVector<char16_t>& out)
{
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const char c = bytes[i];
        if (c < '0' || c > '9') {
            out.push_back(char16_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
            ++i;
            continue;
        }
        size_t end = i;
        while (end < n && bytes[end] >= '0' && bytes[end] <= '9')
            ++end;
        size_t first = i;
        while (first < end && bytes[first] == '0')
            ++first;
        out.push_back(u'0');
        out.push_back(char16_t(std::min<size_t>(end - first, 0xFFFF)));
        for (size_t k = first; k < end; ++k)
            out.push_back(char16_t(bytes[k]));
        i = end;
    }
}

} // namespace

void NameList::Reserve(size_t bytes)
{
    // A folder's size in bytes is a fair bound for its names' bytes, and each
    // entry takes a dozen bytes or more of it; reserving spares the copies and
    // fresh pages of growing, and untouched room costs nothing.
    bytes = std::min<size_t>(bytes, 64u << 20);
    m_bytes.reserve(bytes);
    m_byteStart.reserve(bytes / 12 + 1);
    m_ascii.reserve(bytes / 12);
    m_order.reserve(bytes / 12);
}

void NameList::Add(std::string_view bytes, bool regular)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    m_byteStart.push_back(m_bytes.size());
    m_ascii.push_back(IsAscii(bytes) ? 1 : 0);
    m_regular.push_back(regular ? 1 : 0);
    m_order.push_back(std::uint32_t(m_order.size()));
    m_keys.clear(); // made again when needed
    m_keyStart.clear();
}

void NameList::AppendKey(std::uint32_t i, LargePageVector<char16_t>& out) const
{
    const std::string_view bytes = Bytes(i);
    if (m_ascii[i]) {
        AppendAsciiKey(bytes, out);
        return;
    }
    const QString key = NaturalSortKey(QFile::decodeName(QByteArray(bytes.data(), qsizetype(bytes.size()))));
    out.insert(out.end(), key.utf16(), key.utf16() + key.size());
}

void NameList::MakeKeys()
{
    if (!m_keyStart.empty())
        return;
    // A key is about as long as its name: one more unit per run of digits.
    m_keys.reserve(m_bytes.size() + m_bytes.size() / 4);
    m_keyStart.reserve(m_order.size() + 1);
    m_keyStart.push_back(0);
    for (std::uint32_t i = 0; i < std::uint32_t(m_order.size()); ++i) {
        AppendKey(i, m_keys);
        m_keyStart.push_back(m_keys.size());
    }
}

std::u16string_view NameList::Key(std::uint32_t i) const
{
    return std::u16string_view(m_keys.data() + m_keyStart[i], m_keyStart[i + 1] - m_keyStart[i]);
}

std::string_view NameList::Bytes(std::uint32_t i) const
{
    return std::string_view(m_bytes.data() + m_byteStart[i], m_byteStart[i + 1] - m_byteStart[i]);
}

bool NameList::Less(std::u16string_view ka, std::uint32_t a, std::u16string_view kb, std::uint32_t b) const
{
    const int byKey = ka.compare(kb);
    if (byKey != 0)
        return byKey < 0;
    // Names equal but for case or leading zeros: by their characters, as
    // NaturalLess does (for ASCII the bytes compare the same way).
    if (m_ascii[a] && m_ascii[b])
        return Bytes(a) < Bytes(b);
    const QString na = QFile::decodeName(QByteArray(Bytes(a).data(), qsizetype(Bytes(a).size())));
    const QString nb = QFile::decodeName(QByteArray(Bytes(b).data(), qsizetype(Bytes(b).size())));
    if (na != nb)
        return na < nb;
    return Bytes(a) < Bytes(b); // bytes that decode alike still get one order
}

void NameList::OrderFirst(size_t k)
{
    const size_t n = m_order.size();
    k = std::min(k, n);
    if (k == 0)
        return;
    // One pass keeping the k smallest seen so far (a max-heap on top of them),
    // each name's key made in a scratch buffer: no key is stored, and most
    // names lose against the heap's top within a few characters.
    struct Kept {
        LargePageVector<char16_t> key;
        std::uint32_t index;
    };
    std::vector<Kept> kept;
    kept.reserve(k);
    const auto less = [this](const Kept& x, const Kept& y) {
        return Less(std::u16string_view(x.key.data(), x.key.size()), x.index,
                    std::u16string_view(y.key.data(), y.key.size()), y.index);
    };
    Kept scratch;
    for (std::uint32_t i = 0; i < std::uint32_t(n); ++i) {
        scratch.key.clear();
        AppendKey(i, scratch.key);
        scratch.index = i;
        if (kept.size() < k) {
            kept.push_back(scratch);
            std::push_heap(kept.begin(), kept.end(), less);
        } else if (less(scratch, kept.front())) {
            std::pop_heap(kept.begin(), kept.end(), less);
            std::swap(kept.back(), scratch);
            std::push_heap(kept.begin(), kept.end(), less);
        }
    }
    std::sort_heap(kept.begin(), kept.end(), less);
    std::vector<std::uint8_t> first(n, 0);
    size_t pos = 0;
    for (const Kept& x : kept) {
        m_order[pos++] = x.index;
        first[x.index] = 1;
    }
    for (std::uint32_t i = 0; i < std::uint32_t(n); ++i)
        if (!first[i])
            m_order[pos++] = i;
}

void NameList::OrderRest(size_t first)
{
    first = std::min(first, m_order.size());
    MakeKeys();
    std::sort(m_order.begin() + std::ptrdiff_t(first), m_order.end(),
              [this](std::uint32_t a, std::uint32_t b) { return Less(Key(a), a, Key(b), b); });
}

QString NameList::Name(size_t pos) const
{
    // The file system's own bytes, kept as they are even where they are not UTF-8,
    // so that the reader opens the file that was listed.
    const std::string_view bytes = Bytes(m_order[pos]);
    return PathFromNative(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

bool IsAcceptedName(std::string_view bytes)
{
    const size_t dot = bytes.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view ext = bytes.substr(dot + 1);
    if (!IsAscii(ext)) // let Qt's case folding decide
        return CThumbnailWnd::IsAcceptedPath(QFile::decodeName(QByteArray(bytes.data(), qsizetype(bytes.size()))));
    for (const char* accepted : {"BMP", "JPG", "JPEG", "JPE", "PNG", "WMF", "GIF"}) {
        const std::string_view a(accepted);
        if (a.size() == ext.size() && std::equal(a.begin(), a.end(), ext.begin(), [](char x, char y) {
                return x == (y >= 'a' && y <= 'z' ? char(y - ('a' - 'A')) : y);
            }))
            return true;
    }
    return false;
}

bool ListPictureNames(const QString& folder, NameList& names, const std::atomic<bool>* stop)
{
    // readdir's entry types spare a stat per file, which on a large folder costs
    // far more than reading the directory itself.
    const QByteArray path = NativePath(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return true; // missing or unreadable: no names
    struct stat folderStat { };
    if (::fstat(::dirfd(dir), &folderStat) == 0 && folderStat.st_size > 0)
        names.Reserve(size_t(folderStat.st_size));
    size_t seen = 0;
    bool stopped = false;
    while (const dirent* entry = ::readdir(dir)) {
        if ((++seen & 1023) == 0 && stop && stop->load(std::memory_order_acquire)) {
            stopped = true;
            break;
        }
        const std::string_view name(entry->d_name);
        if (name == "." || name == ".." || entry->d_type == DT_DIR || !IsAcceptedName(name))
            continue;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // A link to a folder is a folder; a dangling link is listed (and fails to load).
            struct stat st { };
            if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode))
                continue;
        }
        names.Add(name, entry->d_type == DT_REG);
    }
    ::closedir(dir);
    return !stopped;
}

} // namespace thumbgrid

namespace {

// The absolute form of a folder with one trailing separator.
QString FolderBase(const QString& folder)
{
    QString base = QDir(folder).absolutePath();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

} // namespace

// The loader: one thread per folder that lists the folder, then keeps the items
// around the view decoded, nearest first, and goes to sleep when it has nothing
// left to do. Everything it hands to the window goes through queued calls on
// the window, so it never waits for the user-interface thread; the window tells
// it where the view is through a small record under a mutex that both sides
// hold only to copy it. Stopping is a flag and a join.
class CThumbnailWnd::Loader {
public:
    struct View {
        int top = 0;
        int visible = 0;
        bool operator==(const View&) const = default;
    };

    Loader(CThumbnailWnd* wnd, int generation, QString folder, QString base, qint64 budget, qreal scale,
           LoadObserver observer, View view)
        : m_pWnd(wnd), m_nGeneration(generation), m_strFolder(std::move(folder)), m_strBase(std::move(base)),
          m_nBudget(budget), m_dScale(thumbgrid::ThumbnailScale(scale)), m_fnObserver(std::move(observer)), m_view(view)
    {
    }
    ~Loader() { Stop(); }
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    bool Start()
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

    void Stop()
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

    void SetView(View view)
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

    bool IsBusy() const { return m_bBusy.load(std::memory_order_acquire); }
    bool IsStopRequested() const { return m_bStop.load(std::memory_order_acquire); }

private:
    // The loader's own record of each item.
    enum : std::uint8_t { kNone, kHeld, kFailed, kBroken };
    // Names handed over per batch: the first batch is one screenful, so that
    // the first cells appear at once; later ones are larger and cheaper per
    // name, and small enough that the window takes each without a stall.
    static constexpr int kBatchNames = 2048;

    // Hands a call to the window's inbox. The inbox's mutex orders the two
    // threads for everything the call carries (Qt's own event queue does too,
    // but through futexes a thread checker cannot see); the event that makes
    // the window empty its inbox carries nothing. Calls are made, and
    // destroyed, on the user-interface thread. Only what changes the screen
    // is urgent; the rest (thumbnails kept for later, cache drops) goes with
    // the next wake-up.
    template <typename F> void Post(F&& call, bool urgent = true)
    {
        m_pWnd->m_inbox.Push(std::function<void()>(std::forward<F>(call)), m_pWnd, urgent);
    }

    void Run()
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

    // Lists the folder's accepted names, not yet in order; false when asked to stop.
    bool ListFolder()
    {
        if (!thumbgrid::ListPictureNames(m_strFolder, m_list, &m_bStop))
            return false;
        m_state.assign(m_list.Size(), kNone);
        m_names.reserve(m_list.Size());
        m_regular.reserve(m_list.Size());
        return !m_bStop.load(std::memory_order_acquire);
    }

    // Hands the window up to count more names from first on; returns the index
    // after the last one handed over.
    size_t HandOver(size_t first, size_t count)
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

    // Moves the cache to a new view over the first n names: drops what left it
    // and returns the order to load the rest in.
    std::vector<int> MoveCache(View view, int n)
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

    // Decodes item i; visible says whether it is on screen.
    void Decode(int i, bool visible)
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
            thumb = MakeThumbnail(picture, FitThumbnail(picture, m_pixelBox.width(), m_pixelBox.height()));
        } catch (...) {
            m_state[size_t(i)] = kBroken; // stays pending, with its cross
            return;
        }
        if (thumb.isNull() && !fit.isEmpty()) {
            m_state[size_t(i)] = kBroken; // no memory for it
            return;
        }
        m_state[size_t(i)] = kHeld;
        Post([wnd, generation, i, thumb = std::move(thumb), fit] { wnd->OnItemLoaded(generation, i, thumb, fit); },
             visible);
    }

    static constexpr int kThumbWidth = thumbgrid::kThumbWidth;
    static constexpr int kThumbHeight = thumbgrid::kThumbHeight;

    CThumbnailWnd* const m_pWnd;
    const int m_nGeneration;
    const QString m_strFolder;
    const QString m_strBase;
    const qint64 m_nBudget;
    const qreal m_dScale; // thumbnail pixels per logical pixel
    const QSize m_pixelBox{int(std::ceil(kThumbWidth * m_dScale)), int(std::ceil(kThumbHeight* m_dScale))};
    const LoadObserver m_fnObserver;

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bBusy{true};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    View m_view;                     // guarded by m_mutex
    std::uint64_t m_nViewSerial = 0; // guarded by m_mutex
    std::thread m_thread;

    // The loader thread's own state.
    thumbgrid::NameList m_list;
    std::vector<QString> m_names; // those handed over, in order
    std::vector<bool> m_regular;  // per handed-over name: listed as a regular file
    std::vector<std::uint8_t> m_state;
    thumbgrid::Range m_cache;
};

CThumbnailWnd::CThumbnailWnd(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grey of a scroll bar's trough shows in the margins and gaps.
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button).darker(112));
    viewport()->setPalette(pal);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setSingleStep(1);
    // Clicks and Tab give it the keyboard, which moves the selection.
    setFocusPolicy(Qt::StrongFocus);
    m_takeNamesTimer.setSingleShot(false);
    connect(&m_takeNamesTimer, &QTimer::timeout, this, [this] { TakeNames(kNamesPerTurn); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &CThumbnailWnd::OnScrollAction);
}

CThumbnailWnd::~CThumbnailWnd()
{
    StopLoader();
}

QString CThumbnailWnd::FailureText()
{
    return QStringLiteral("Image format not supported or image was deleted");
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

QImage CThumbnailWnd::MakeThumbnail(const CPicture& picture, QSize fit)
{
    if (fit.isEmpty())
        return QImage();
    // Thumbnails are kept in the pool's memory, which comes in whole chunks;
    // what is made on the way (a decoded picture) is ordinary memory that the
    // next file takes again. An opaque raster picture needs no drawing: decoded
    // at the thumbnail's size (as a JPEG shrunk on load often is) it is copied,
    // otherwise shrunk into the pool. Only transparent and vector pictures are
    // painted onto black.
    ThumbnailPool& pool = ThumbnailPool::Instance();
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
    thumb.fill(Qt::black); // transparent parts of a picture stay black
    QPainter painter(&thumb);
    picture.RenderTo(painter, QRectF(0, 0, fit.width(), fit.height()));
    return thumb;
}

bool CThumbnailWnd::IsAcceptedPath(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QStringView ext = QStringView(path).mid(dot + 1);
    for (const char* accepted : {"BMP", "JPG", "JPEG", "JPE", "PNG", "WMF", "GIF"}) {
        if (ext.compare(QLatin1String(accepted), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList CThumbnailWnd::ScanFolder(const QString& folder)
{
    QStringList paths;
    if (folder.isEmpty())
        return paths;
    const QString base = FolderBase(folder);
    // Hidden files count like any other.
    thumbgrid::NameList names;
    thumbgrid::ListPictureNames(folder, names);
    names.OrderRest(0);
    paths.reserve(qsizetype(names.Size()));
    for (size_t k = 0; k < names.Size(); ++k)
        paths.append(base + names.Name(k));
    return paths;
}

void CThumbnailWnd::SetFolder(QString folder)
{
    StopLoader();
    ClearItems();
    m_ready.clear(); // an older folder's calls would do nothing
    m_nTopIndex = 0;
    ++m_nGeneration;
    m_bScanComplete = false;
    m_strWantedName.clear();
    verticalScrollBar()->setRange(0, 0);
    viewport()->update();
    if (folder.isEmpty()) {
        m_bScanComplete = true; // nothing to list
        return;
    }

    m_strSearchPattern = folder + (folder.endsWith(QLatin1Char('/')) ? QStringLiteral("*") : QStringLiteral("/*"));
    m_nSelected = 0;
    m_strFolderBase = FolderBase(folder);
    m_loader = std::make_unique<Loader>(this, m_nGeneration, folder, m_strFolderBase, m_nCacheBudget, ThumbnailScale(),
                                        m_fnLoadObserver, Loader::View{m_nTopIndex, m_nVisibleCount});
    if (!m_loader->Start())
        m_loader.reset(); // no thread: the window stays empty
}

void CThumbnailWnd::StopLoader()
{
    if (m_loader) {
        m_loader->Stop();
        m_loader.reset();
    }
}

qreal CThumbnailWnd::ThumbnailScale() const
{
    return thumbgrid::ThumbnailScale(m_dThumbnailScale > 0 ? m_dThumbnailScale : devicePixelRatioF());
}

bool CThumbnailWnd::IsLoaderRunning() const
{
    return m_loader && m_loader->IsBusy();
}

bool CThumbnailWnd::IsStopRequested() const
{
    return m_loader && m_loader->IsStopRequested();
}

void CThumbnailWnd::ClearItems()
{
    m_pendingNames.clear();
    m_nPendingOffset = 0;
    m_bNamesComplete = false;
    m_takeNamesTimer.stop();
    std::vector<THUMBITEM>().swap(m_items);
    m_nCached = 0;
    m_nCachedBytes = 0;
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

void CThumbnailWnd::DrainInbox()
{
    // A slice at a time: a loader that ran ahead of a busy window may have left
    // hundreds of calls, and running them all at once would stall painting
    // and input. What is left runs on the next turn, in order, before anything
    // newer.
    for (std::function<void()>& call : m_inbox.Take())
        m_ready.push_back(std::move(call));
    QElapsedTimer slice;
    slice.start();
    for (int n = 0; !m_ready.empty() && n < kCallsPerTurn && (n == 0 || slice.nsecsElapsed() < kSliceNs); ++n) {
        const std::function<void()> call = std::move(m_ready.front());
        m_ready.pop_front();
        call();
    }
    if (!m_ready.empty())
        QMetaObject::invokeMethod(this, "DrainInbox", Qt::QueuedConnection);
}

void CThumbnailWnd::PublishView()
{
    if (m_loader)
        m_loader->SetView(Loader::View{m_nTopIndex, m_nVisibleCount});
}

void CThumbnailWnd::OnNamesListed(int generation, std::shared_ptr<const std::vector<QString>> names, size_t total,
                                  bool complete)
{
    if (generation != m_nGeneration)
        return; // from a loader of an earlier folder
    // Room for every item at once: growing the array as the names arrive would
    // now and then move all of it in one go.
    if (m_items.capacity() < total)
        m_items.reserve(total);
    // The batches may arrive faster than one turn of the event loop; they are
    // queued here and taken a slice at a time, so that a folder of any size
    // never holds up painting and input for long.
    const bool idle = m_pendingNames.empty();
    m_pendingNames.push_back(std::move(names));
    m_bNamesComplete = complete;
    if (idle)
        TakeNames(kNamesPerTurn);
    if (!m_pendingNames.empty() && !m_takeNamesTimer.isActive())
        m_takeNamesTimer.start(0);
}

void CThumbnailWnd::TakeNames(int maxNames, bool bounded)
{
    const int before = int(m_items.size());
    int wanted = -1;
    QElapsedTimer slice;
    slice.start();
    // A few hundred names at a time, so that the slice's time is checked often.
    constexpr int kStep = 256;
    while (maxNames > 0 && !m_pendingNames.empty() && (!bounded || slice.nsecsElapsed() < kSliceNs)) {
        const std::vector<QString>& batch = *m_pendingNames.front();
        const size_t end = std::min(batch.size(), m_nPendingOffset + size_t(std::min(maxNames, kStep)));
        for (size_t k = m_nPendingOffset; k < end; ++k) {
            if (wanted < 0 && !m_strWantedName.isNull() && batch[k] == m_strWantedName)
                wanted = int(m_items.size());
            m_items.push_back(THUMBITEM{batch[k], QImage(), 0, 0, ItemState::Pending});
        }
        maxNames -= int(end - m_nPendingOffset);
        m_nPendingOffset = end;
        if (m_nPendingOffset >= batch.size()) {
            m_pendingNames.pop_front();
            m_nPendingOffset = 0;
        }
    }
    if (m_pendingNames.empty())
        m_takeNamesTimer.stop();
    if (int(m_items.size()) > before) {
        GrowScrollRange();
        if (before < m_nTopIndex + m_nVisibleCount)
            viewport()->update();
    }
    if (wanted >= 0) {
        m_strWantedName = QString();
        MoveSelection(wanted);
    }
    if (m_pendingNames.empty() && m_bNamesComplete && !m_bScanComplete) {
        m_bScanComplete = true;
        m_strWantedName = QString(); // not in this folder
        emit folderScanned(int(m_items.size()) - 1);
    }
}

void CThumbnailWnd::TakeNamesUpTo(int index)
{
    // What the loader reports about an item comes after its name; take the
    // names up to it first if they are still waiting.
    while (index >= int(m_items.size()) && !m_pendingNames.empty())
        TakeNames(index + 1 - int(m_items.size()), false);
}

void CThumbnailWnd::OnItemLoaded(int generation, int index, const QImage& image, QSize size)
{
    if (generation != m_nGeneration)
        return;
    TakeNamesUpTo(index);
    if (index < 0 || index >= int(m_items.size()))
        return;
    THUMBITEM& item = m_items[size_t(index)];
    if (item.state == ItemState::Loaded) {
        m_nCachedBytes -= item.image.sizeInBytes();
    } else {
        ++m_nCached;
    }
    item.image = image;
    m_nCachedBytes += item.image.sizeInBytes();
    item.cx = size.width();
    item.cy = size.height();
    item.state = ItemState::Loaded;
    if (IsVisible(index))
        viewport()->update(GetCellRect(index));
    emit thumbnailLoaded(index);
}

void CThumbnailWnd::OnItemFailed(int generation, int index)
{
    if (generation != m_nGeneration)
        return;
    TakeNamesUpTo(index);
    if (index < 0 || index >= int(m_items.size()))
        return;
    m_items[size_t(index)].state = ItemState::Failed;
    if (IsVisible(index))
        viewport()->update(GetCellRect(index));
}

void CThumbnailWnd::OnItemsDropped(int generation, const std::vector<int>& indices)
{
    if (generation != m_nGeneration)
        return;
    for (int index : indices) {
        TakeNamesUpTo(index);
        if (index < 0 || index >= int(m_items.size()))
            continue;
        THUMBITEM& item = m_items[size_t(index)];
        if (item.state != ItemState::Loaded)
            continue;
        m_nCachedBytes -= item.image.sizeInBytes();
        --m_nCached;
        item.image = QImage();
        item.state = ItemState::Pending;
        if (IsVisible(index))
            viewport()->update(GetCellRect(index));
    }
}

void CThumbnailWnd::OnLoaderIdle(int generation)
{
    if (generation == m_nGeneration)
        emit loaderFinished();
}

bool CThumbnailWnd::IsVisible(int i) const
{
    return i >= m_nTopIndex && i < m_nTopIndex + m_nVisibleCount && i < int(m_items.size());
}

QSize CThumbnailWnd::GetThumbSize(int i) const
{
    const THUMBITEM& item = m_items[size_t(i)];
    if (item.state != ItemState::Loaded)
        return QSize();
    return QSize(item.cx, item.cy);
}

QImage CThumbnailWnd::GetThumbnail(int i) const
{
    const THUMBITEM& item = m_items[size_t(i)];
    return item.state == ItemState::Loaded ? item.image : QImage();
}

void CThumbnailWnd::GrowScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, thumbgrid::ScrollMaximum(int(m_items.size()), m_nVisibleCount, m_nColumns));
    bar->setPageStep(std::max(1, m_nVisibleCount / std::max(1, m_nColumns)));
}

void CThumbnailWnd::UpdateScrollRange()
{
    const int maximum = thumbgrid::ScrollMaximum(int(m_items.size()), m_nVisibleCount, m_nColumns);
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, maximum);
    bar->setPageStep(std::max(1, m_nVisibleCount / std::max(1, m_nColumns)));
    bar->setValue(0);
}

void CThumbnailWnd::paintEvent(QPaintEvent* event)
{
    OnPaint(event->rect());
}

void CThumbnailWnd::OnPaint(const QRect& dirty)
{
    QPainter painter(viewport());
    painter.setBackgroundMode(Qt::TransparentMode);
    const QPalette& pal = palette();
    const QBrush face = pal.brush(QPalette::Button);
    const int end = std::min(m_nTopIndex + m_nVisibleCount, int(m_items.size()));
    for (int i = std::max(0, m_nTopIndex); i < end; ++i) {
        const QRect cell = GetCellRect(i);
        if (!cell.intersects(dirty))
            continue;
        qDrawWinButton(&painter, cell, pal, false, &face);
        if (i == m_nSelected) {
            painter.fillRect(cell.adjusted(3, 3, -3, -3), QColor(0, 0, 255));
            if (hasFocus()) {
                // Where the keyboard is: a dotted line just inside the button's edge.
                painter.save();
                painter.setPen(QPen(pal.color(QPalette::WindowText), 0, Qt::DotLine));
                painter.drawRect(cell.adjusted(2, 2, -3, -3));
                painter.restore();
            }
        }

        const THUMBITEM& item = m_items[size_t(i)];
        const QRect area = thumbgrid::ImageArea(cell);
        if (item.state == ItemState::Loaded) {
            if (!item.image.isNull()) {
                const QPoint origin = thumbgrid::ThumbnailOrigin(cell, item.cx, item.cy);
                // Made with more pixels on a screen scaled up: into its logical size, pixel for pixel there.
                if (item.image.size() == QSize(item.cx, item.cy))
                    painter.drawImage(origin, item.image);
                else
                    painter.drawImage(QRect(origin, QSize(item.cx, item.cy)), item.image);
            }
        } else if (item.state == ItemState::Failed) {
            painter.setPen(pal.color(QPalette::WindowText));
            painter.setFont(font());
            painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FailureText());
        } else {
            // The placeholder cross, corner to corner, each line short of its end point.
            painter.setPen(QPen(pal.color(QPalette::WindowText), 0));
            const int x0 = area.left(), y0 = area.top();
            const int x1 = x0 + area.width(), y1 = y0 + area.height();
            painter.drawLine(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
            painter.drawLine(QPoint(x1 - 1, y0), QPoint(x0, y1 - 1));
        }
    }
    if (hasFocus() && (m_nSelected < std::max(0, m_nTopIndex) || m_nSelected >= end)) {
        // No selected cell in sight (an empty folder, or scrolled away): the
        // window itself shows that it has the keyboard.
        painter.setPen(QPen(pal.color(QPalette::WindowText), 0, Qt::DotLine));
        painter.drawRect(viewport()->rect().adjusted(1, 1, -2, -2));
    }
}

void CThumbnailWnd::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void CThumbnailWnd::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void CThumbnailWnd::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QSize client = viewport()->size();
    OnSize(client.width(), client.height());
}

void CThumbnailWnd::OnSize(int w, int h)
{
    const thumbgrid::Layout layout = thumbgrid::LayoutFor(w, h);
    const bool changed = layout.columns != m_nColumns || layout.visibleCount != m_nVisibleCount;
    m_nColumns = layout.columns;
    m_nVisibleCount = layout.visibleCount;
    if (changed)
        FitScrollRange();
    PublishView();
}

void CThumbnailWnd::FitScrollRange()
{
    // The window grows and shrinks with the page: a range kept from another
    // size would scroll past the last row into an empty window, or not reach
    // it. The row at the top stays there as far as the new range allows.
    const int columns = std::max(1, m_nColumns);
    const int visible = m_nVisibleCount;
    const int maximum = thumbgrid::ScrollMaximum(int(m_items.size()), visible, columns);
    const int row = std::min(m_nTopIndex / columns, maximum);
    if (row * columns != m_nTopIndex) {
        m_nTopIndex = row * columns;
        viewport()->update();
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, visible / columns));
    // A scroll bar that shows or hides here resizes the viewport, which lays the
    // grid out again and comes back here: then that call has the last word.
    bar->setRange(0, maximum);
    if (m_nColumns != columns || m_nVisibleCount != visible)
        return;
    bar->setValue(row);
}

void CThumbnailWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    OnLButtonDown(event->position().toPoint());
    event->accept();
}

void CThumbnailWnd::OnLButtonDown(const QPoint& point)
{
    const int end = std::min(m_nTopIndex + m_nVisibleCount, int(m_items.size()));
    for (int i = std::max(0, m_nTopIndex); i < end; ++i) {
        if (GetCellRect(i).contains(point)) {
            SelectItem(i);
            return;
        }
    }
}

void CThumbnailWnd::SelectItem(int i)
{
    if (!SetSelection(i))
        return;
    // The name without its folder; a Linux file name may itself hold a backslash.
    emit thumbnailSelected(m_items[size_t(i)].strName);
}

void CThumbnailWnd::SelectName(const QString& name)
{
    m_strWantedName = QString();
    if (name.isEmpty())
        return;
    for (int i = 0; i < int(m_items.size()); ++i) {
        if (m_items[size_t(i)].strName == name) {
            MoveSelection(i);
            return;
        }
    }
    // Not listed (yet): picked out when its name arrives.
    if (!m_bScanComplete)
        m_strWantedName = name;
}

void CThumbnailWnd::MoveSelection(int i)
{
    if (SetSelection(i))
        EnsureVisible(i);
}

bool CThumbnailWnd::SetSelection(int i)
{
    if (i < 0 || i >= int(m_items.size()))
        return false;
    const int old = m_nSelected;
    m_nSelected = i;
    viewport()->update(GetCellRect(old));
    viewport()->update(GetCellRect(i));
    return true;
}

void CThumbnailWnd::EnsureVisible(int i)
{
    const int top = thumbgrid::TopIndexShowing(i, m_nTopIndex, m_nVisibleCount, m_nColumns);
    if (top == m_nTopIndex)
        return;
    m_nTopIndex = top;
    QScrollBar* bar = verticalScrollBar();
    // The bar's range may still be growing as names arrive; it follows the view.
    const int row = top / std::max(1, m_nColumns);
    if (row > bar->maximum())
        bar->setMaximum(row);
    bar->setValue(row);
    viewport()->update();
    PublishView();
}

void CThumbnailWnd::keyPressEvent(QKeyEvent* event)
{
    if (OnKeyDown(event->key())) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool CThumbnailWnd::OnKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter takes the selected picture, as a click on it does.
        if (m_nSelected >= 0 && m_nSelected < int(m_items.size()))
            SelectItem(m_nSelected);
        return true;
    }
    const int to = thumbgrid::NavigateTo(key, m_nSelected, m_nColumns, m_nVisibleCount, int(m_items.size()));
    if (to < 0)
        return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down ||
               key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    MoveSelection(to);
    return true;
}

void CThumbnailWnd::scrollContentsBy(int, int)
{
    // The top index moves with the scroll requests themselves (OnScrollAction).
}

void CThumbnailWnd::OnScrollAction(int action)
{
    using thumbgrid::ScrollRequest;
    QScrollBar* bar = verticalScrollBar();
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        OnVScroll(ScrollRequest::LineUp);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        OnVScroll(ScrollRequest::LineDown);
        break;
    case QAbstractSlider::SliderPageStepSub:
        OnVScroll(ScrollRequest::PageUp);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        OnVScroll(ScrollRequest::PageDown);
        break;
    case QAbstractSlider::SliderMove: {
        // Dragging the scroll box or turning the wheel: show the row it points at.
        const int top = bar->sliderPosition() * m_nColumns;
        if (top != m_nTopIndex) {
            m_nTopIndex = top;
            viewport()->update();
            PublishView();
        }
        break;
    }
    default:
        // Top and bottom requests don't move the view; keep the box where it was.
        bar->setSliderPosition(bar->value());
        break;
    }
}

// Runs inside the scroll bar's action: the bar then takes the slider position set
// here as its new value.
void CThumbnailWnd::OnVScroll(thumbgrid::ScrollRequest request)
{
    QScrollBar* bar = verticalScrollBar();
    const int position = bar->value();
    const int d = thumbgrid::ScrollDelta(request, m_nTopIndex, m_nVisibleCount, m_nColumns, int(m_items.size()));
    int newPosition = position;
    if (d != 0) {
        m_nTopIndex += d;
        viewport()->update();
        PublishView();
        newPosition = position + thumbgrid::RowChange(d, m_nColumns);
    }
    bar->setSliderPosition(newPosition);
}
