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
#include <cstring>
#include <new>
#include <system_error>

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

} // namespace thumbgrid

namespace {
constexpr int kSlotPixels = thumbgrid::kThumbWidth * thumbgrid::kThumbHeight;
constexpr int kStripWidth = 16000;
} // namespace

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
    // The loader reads the items and writes the strips: it must be gone before they are.
    StopLoader();
    ClearItems();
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
    QString base = QDir(folder).absolutePath();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // The directory's own order: nothing is sorted. Hidden files count like any other.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString path = base + it.fileName();
        if (it.fileInfo().isDir())
            continue;
        if (IsAcceptedPath(path))
            paths.append(path);
    }
    return paths;
}

void CThumbnailWnd::SetFolder(QString folder)
{
    StopLoader();
    ClearItems();
    m_nTopIndex = 0;
    ++m_nGeneration;
    {
        std::lock_guard<std::mutex> lock(m_notifyMutex);
        m_notifications.clear();
    }
    viewport()->update();
    if (folder.isEmpty())
        return;

    m_strSearchPattern = folder + (folder.endsWith(QLatin1Char('/')) ? QStringLiteral("*") : QStringLiteral("/*"));
    m_nSelected = 0;

    const QStringList paths = ScanFolder(folder);
    std::vector<THUMBITEM> items(size_t(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i)
        items[size_t(i)].strPath = paths[i];
    m_items.swap(items);

    if (!CreateStrips()) {
        ClearItems();
        return;
    }

    const int generation = m_nGeneration;
    emit folderScanned(int(m_items.size()) - 1);
    if (generation != m_nGeneration)
        return; // a receiver has already moved on to another folder

    m_bStopLoader.store(false, std::memory_order_release);
    m_bLoaderRunning.store(true, std::memory_order_release);
    try {
        m_loaderThread = std::thread(&CThumbnailWnd::LoaderThreadProc, this, generation);
    } catch (const std::system_error&) {
        // No thread: the items stay pending.
        m_bLoaderRunning.store(false, std::memory_order_release);
    }
}

void CThumbnailWnd::StopLoader()
{
    if (m_loaderThread.joinable()) {
        m_bStopLoader.store(true, std::memory_order_release);
        m_loaderThread.join();
    }
    m_bLoaderRunning.store(false, std::memory_order_release);
    m_bStopLoader.store(false, std::memory_order_release);
}

void CThumbnailWnd::ClearItems()
{
    std::vector<THUMBITEM>().swap(m_items);
    FreeStrips();
    m_nThumbsPerStrip = 0;
}

bool CThumbnailWnd::CreateStrips()
{
    m_nThumbsPerStrip = kStripWidth / m_nThumbWidth;
    const size_t items = m_items.size();
    const size_t perStrip = size_t(m_nThumbsPerStrip);
    const size_t count = items / perStrip + (items % perStrip != 0 ? 1 : 0);
    for (size_t s = 0; s < count; ++s) {
        // Left uninitialised: every slot is cleared by the loader before use, and
        // untouched pages of a large folder's strips cost no memory.
        std::unique_ptr<std::uint32_t[]> pixels(new (std::nothrow) std::uint32_t[perStrip * kSlotPixels]);
        if (!pixels)
            return false;
        m_strips.push_back(THUMBSTRIP{std::move(pixels)});
    }
    return true;
}

void CThumbnailWnd::FreeStrips()
{
    std::vector<THUMBSTRIP>().swap(m_strips);
}

const std::uint32_t* CThumbnailWnd::SlotPixels(int i) const
{
    const int strip = i / m_nThumbsPerStrip;
    const int slot = i % m_nThumbsPerStrip;
    return m_strips[size_t(strip)].pixels.get() + size_t(slot) * kSlotPixels;
}

void CThumbnailWnd::LoaderThreadProc(CThumbnailWnd* wnd, int generation)
{
    const int n = int(wnd->m_items.size());
    const int thumbW = wnd->m_nThumbWidth;
    const int thumbH = wnd->m_nThumbHeight;
    for (int i = 0; i < n && !wnd->m_bStopLoader.load(std::memory_order_acquire); ++i) {
        THUMBITEM& item = wnd->m_items[size_t(i)];
        if (item.bLoaded.load(std::memory_order_acquire))
            continue;
        if (wnd->m_fnLoadObserver)
            wnd->m_fnLoadObserver(i);

        CPicture picture;
        bool ok = false;
        try {
            // JPEGs shrink while decoding: a thumbnail never needs the full pixels.
            ok = picture.Load(item.strPath, QSize(thumbW, thumbH));
        } catch (...) {
            continue; // stays pending, with its cross
        }
        if (!ok) {
            item.bFailed.store(true, std::memory_order_release);
            wnd->NotifyItemDone(generation, i);
            continue;
        }

        const QSize fit = FitThumbnail(picture, thumbW, thumbH);
        item.cx = fit.width();
        item.cy = fit.height();
        // The slot is this item's own memory; nobody reads it before bLoaded.
        QImage slot(reinterpret_cast<uchar*>(const_cast<std::uint32_t*>(wnd->SlotPixels(i))), thumbW, thumbH,
                    thumbW * 4, QImage::Format_RGB32);
        slot.fill(Qt::black); // transparent parts of a picture stay black
        if (!fit.isEmpty()) {
            QPainter painter(&slot);
            picture.RenderTo(painter, QRectF(0, 0, fit.width(), fit.height()));
        }
        item.bLoaded.store(true, std::memory_order_release);
        wnd->NotifyItemDone(generation, i);
    }
    wnd->m_bLoaderRunning.store(false, std::memory_order_release);
    wnd->NotifyItemDone(generation, -1);
}

void CThumbnailWnd::NotifyItemDone(int generation, int index)
{
    {
        std::lock_guard<std::mutex> lock(m_notifyMutex);
        m_notifications.push_back({generation, index});
    }
    // One queued call drains everything finished since the last one; the loader
    // never waits for the user-interface thread.
    if (!m_bNotifyPosted.exchange(true, std::memory_order_acq_rel))
        QMetaObject::invokeMethod(this, "DrainLoaderNotifications", Qt::QueuedConnection);
}

void CThumbnailWnd::DrainLoaderNotifications()
{
    m_bNotifyPosted.store(false, std::memory_order_release);
    std::vector<Notification> notes;
    {
        std::lock_guard<std::mutex> lock(m_notifyMutex);
        notes.swap(m_notifications);
    }
    for (const Notification& note : notes) {
        if (note.generation != m_nGeneration)
            continue; // from a loader of an earlier folder
        if (note.index < 0) {
            if (m_loaderThread.joinable())
                m_loaderThread.join(); // it has finished its last item already
            emit loaderFinished();
            continue;
        }
        if (note.index >= int(m_items.size()))
            continue;
        if (IsVisible(note.index))
            viewport()->update(GetCellRect(note.index));
        if (m_items[size_t(note.index)].bLoaded.load(std::memory_order_acquire))
            emit thumbnailLoaded(note.index);
    }
}

bool CThumbnailWnd::IsVisible(int i) const
{
    return i >= m_nTopIndex && i < m_nTopIndex + m_nVisibleCount && i < int(m_items.size());
}

CThumbnailWnd::ItemState CThumbnailWnd::GetItemState(int i) const
{
    const THUMBITEM& item = m_items[size_t(i)];
    if (item.bLoaded.load(std::memory_order_acquire))
        return ItemState::Loaded;
    if (item.bFailed.load(std::memory_order_acquire))
        return ItemState::Failed;
    return ItemState::Pending;
}

QSize CThumbnailWnd::GetThumbSize(int i) const
{
    const THUMBITEM& item = m_items[size_t(i)];
    if (!item.bLoaded.load(std::memory_order_acquire))
        return QSize();
    return QSize(item.cx, item.cy);
}

QImage CThumbnailWnd::GetSlotImage(int i) const
{
    if (GetItemState(i) != ItemState::Loaded)
        return QImage();
    return QImage(reinterpret_cast<const uchar*>(SlotPixels(i)), m_nThumbWidth, m_nThumbHeight, m_nThumbWidth * 4,
                  QImage::Format_RGB32)
        .copy();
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
        if (item.bLoaded.load(std::memory_order_acquire)) {
            if (item.cx > 0 && item.cy > 0) {
                const QImage slot(reinterpret_cast<const uchar*>(SlotPixels(i)), m_nThumbWidth, m_nThumbHeight,
                                  m_nThumbWidth * 4, QImage::Format_RGB32);
                painter.drawImage(thumbgrid::ThumbnailOrigin(cell, item.cx, item.cy), slot,
                                  QRect(0, 0, item.cx, item.cy));
            }
        } else if (item.bFailed.load(std::memory_order_acquire)) {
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
    // The name after the last separator; a Linux file name may itself hold a backslash.
    const QString path = m_items[size_t(i)].strPath;
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    emit thumbnailSelected(name);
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
        newPosition = position + thumbgrid::RowChange(d, m_nColumns);
    }
    bar->setSliderPosition(newPosition);
}
