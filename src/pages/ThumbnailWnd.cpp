#include "pages/ThumbnailWnd.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <qdrawutil.h>

#include <algorithm>
#include <atomic>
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

int CacheItems(int visibleCount, qint64 budgetBytes)
{
    const qint64 byBudget = std::max<qint64>(0, budgetBytes) / kThumbBytes;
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

} // namespace thumbgrid

namespace {

constexpr QDir::Filters kScanFilters = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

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

    Loader(CThumbnailWnd* wnd, int generation, QString folder, QString base, qint64 budget,
           LoadObserver observer, View view)
        : m_pWnd(wnd), m_nGeneration(generation), m_strFolder(std::move(folder)), m_strBase(std::move(base)),
          m_nBudget(budget), m_fnObserver(std::move(observer)), m_view(view)
    {
    }
    ~Loader() { Stop(); }
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    bool Start()
    {
        try {
            m_thread = std::thread(&Loader::Run, this);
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
    // Names listed per batch: the first batch is one screenful, so that the
    // first cells appear at once; later ones are larger and cheaper per name.
    static constexpr int kBatchNames = 2048;
    static constexpr int kBatchEntries = 8192;

    // The queued call may be destroyed on either thread, whichever lets go of
    // it last; so its captures are plain values, shared pointers (whose count
    // orders the two threads) or Qt's own shared types, and the window only
    // reads them.
    template <typename F>
    void Post(F&& call)
    {
        QMetaObject::invokeMethod(m_pWnd, std::forward<F>(call), Qt::QueuedConnection);
    }

    void Run()
    {
        QDirIterator it(m_strFolder, kScanFilters);
        bool scanDone = false;
        bool worked = false;
        bool firstBatch = true;
        std::uint64_t seenSerial = ~std::uint64_t(0);
        View view;
        std::vector<int> order;
        size_t next = 0;
        size_t orderedFor = ~size_t(0);
        while (!m_bStop.load(std::memory_order_acquire)) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_nViewSerial != seenSerial) {
                    seenSerial = m_nViewSerial;
                    view = m_view;
                    orderedFor = ~size_t(0);
                }
            }
            if (orderedFor != m_names.size()) {
                order = MoveCache(view);
                next = 0;
                orderedFor = m_names.size();
            }
            while (next < order.size() && m_state[size_t(order[next])] != kNone)
                ++next;
            if (next < order.size()) {
                const int i = order[next];
                // Visible items come before the rest of the listing; the rest of
                // the cache waits for it, so the scroll range is complete early.
                if (scanDone || (i >= view.top && i < view.top + view.visible)) {
                    ++next;
                    Decode(i);
                    worked = true;
                    continue;
                }
            }
            if (!scanDone) {
                scanDone = ScanSome(it, firstBatch ? std::max(view.visible, 1) : kBatchNames);
                firstBatch = false;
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
            m_wake.wait(lock, [&] {
                return m_bStop.load(std::memory_order_acquire) || m_nViewSerial != seenSerial;
            });
        }
    }

    // Lists up to maxNames more accepted names and hands them over; true when
    // the folder is done.
    bool ScanSome(QDirIterator& it, int maxNames)
    {
        auto batch = std::make_shared<std::vector<QString>>();
        bool done = true;
        for (int entries = 0; it.hasNext();) {
            it.next();
            const QString name = it.fileName();
            if (!it.fileInfo().isDir() && IsAcceptedPath(name))
                batch->push_back(name);
            if (int(batch->size()) >= maxNames || ++entries >= kBatchEntries) {
                done = !it.hasNext();
                break;
            }
            if (m_bStop.load(std::memory_order_acquire)) {
                done = false;
                break;
            }
        }
        m_names.insert(m_names.end(), batch->begin(), batch->end());
        m_state.resize(m_names.size(), kNone);
        CThumbnailWnd* wnd = m_pWnd;
        const int generation = m_nGeneration;
        std::shared_ptr<const std::vector<QString>> names = std::move(batch);
        Post([wnd, generation, names, done] { wnd->OnNamesListed(generation, *names, done); });
        return done;
    }

    // Moves the cache to a new view: drops what left it and returns the order
    // to load the rest in.
    std::vector<int> MoveCache(View view)
    {
        const int n = int(m_names.size());
        const thumbgrid::Range cache =
            thumbgrid::CacheRange(view.top, view.visible, n, thumbgrid::CacheItems(view.visible, m_nBudget));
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
            Post([wnd, generation, indices] { wnd->OnItemsDropped(generation, *indices); });
        }
        return thumbgrid::LoadOrder(view.top, view.visible, cache);
    }

    void Decode(int i)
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
            if (!picture.Load(path, QSize(kThumbWidth, kThumbHeight))) {
                m_state[size_t(i)] = kFailed;
                Post([wnd, generation, i] { wnd->OnItemFailed(generation, i); });
                return;
            }
            fit = FitThumbnail(picture, kThumbWidth, kThumbHeight);
            thumb = MakeThumbnail(picture, fit);
        } catch (...) {
            m_state[size_t(i)] = kBroken; // stays pending, with its cross
            return;
        }
        if (thumb.isNull() && !fit.isEmpty()) {
            m_state[size_t(i)] = kBroken; // no memory for it
            return;
        }
        m_state[size_t(i)] = kHeld;
        Post([wnd, generation, i, thumb = std::move(thumb), fit] { wnd->OnItemLoaded(generation, i, thumb, fit); });
    }

    static constexpr int kThumbWidth = thumbgrid::kThumbWidth;
    static constexpr int kThumbHeight = thumbgrid::kThumbHeight;

    CThumbnailWnd* const m_pWnd;
    const int m_nGeneration;
    const QString m_strFolder;
    const QString m_strBase;
    const qint64 m_nBudget;
    const LoadObserver m_fnObserver;

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bBusy{true};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    View m_view;                    // guarded by m_mutex
    std::uint64_t m_nViewSerial = 0; // guarded by m_mutex
    std::thread m_thread;

    // The loader thread's own state.
    std::vector<QString> m_names;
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
    QImage thumb(fit, QImage::Format_RGB32);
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
    for (const char* accepted : {"BMP", "JPG", "WMF", "GIF"}) {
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
    // The directory's own order: nothing is sorted. Hidden files count like any other.
    QDirIterator it(folder, kScanFilters);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isDir())
            continue;
        const QString name = it.fileName();
        if (IsAcceptedPath(name))
            paths.append(base + name);
    }
    return paths;
}

void CThumbnailWnd::SetFolder(QString folder)
{
    StopLoader();
    ClearItems();
    m_nTopIndex = 0;
    ++m_nGeneration;
    m_bScanComplete = false;
    verticalScrollBar()->setRange(0, 0);
    viewport()->update();
    if (folder.isEmpty()) {
        m_bScanComplete = true; // nothing to list
        return;
    }

    m_strSearchPattern = folder + (folder.endsWith(QLatin1Char('/')) ? QStringLiteral("*") : QStringLiteral("/*"));
    m_nSelected = 0;
    m_strFolderBase = FolderBase(folder);
    m_loader = std::make_unique<Loader>(this, m_nGeneration, folder, m_strFolderBase, m_nCacheBudget,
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
    std::vector<THUMBITEM>().swap(m_items);
    m_nCached = 0;
    m_nCachedBytes = 0;
}

void CThumbnailWnd::PublishView()
{
    if (m_loader)
        m_loader->SetView(Loader::View{m_nTopIndex, m_nVisibleCount});
}

void CThumbnailWnd::OnNamesListed(int generation, const std::vector<QString>& names, bool complete)
{
    if (generation != m_nGeneration)
        return; // from a loader of an earlier folder
    const int before = int(m_items.size());
    for (const QString& name : names)
        m_items.push_back(THUMBITEM{name, QImage(), 0, 0, ItemState::Pending});
    GrowScrollRange();
    if (before < m_nTopIndex + m_nVisibleCount && int(m_items.size()) > before)
        viewport()->update();
    if (complete) {
        m_bScanComplete = true;
        emit folderScanned(int(m_items.size()) - 1);
    }
}

void CThumbnailWnd::OnItemLoaded(int generation, int index, const QImage& image, QSize size)
{
    if (generation != m_nGeneration || index < 0 || index >= int(m_items.size()))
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
    if (generation != m_nGeneration || index < 0 || index >= int(m_items.size()))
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
        if (i == m_nSelected)
            painter.fillRect(cell.adjusted(3, 3, -3, -3), QColor(0, 0, 255));

        const THUMBITEM& item = m_items[size_t(i)];
        const QRect area = thumbgrid::ImageArea(cell);
        if (item.state == ItemState::Loaded) {
            if (!item.image.isNull())
                painter.drawImage(thumbgrid::ThumbnailOrigin(cell, item.cx, item.cy), item.image);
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
    m_nColumns = layout.columns;
    m_nVisibleCount = layout.visibleCount;
    PublishView();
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
    if (i < 0 || i >= int(m_items.size()))
        return;
    const int old = m_nSelected;
    m_nSelected = i;
    viewport()->update(GetCellRect(old));
    viewport()->update(GetCellRect(i));
    // The name without its folder; a Linux file name may itself hold a backslash.
    emit thumbnailSelected(m_items[size_t(i)].strName);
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
