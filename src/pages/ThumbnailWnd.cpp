#include "pages/ThumbnailWnd.h"
#include "pages/ThumbnailLoader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolTip>
#include <qdrawutil.h>

#include <algorithm>
#include <utility>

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

bool CThumbnailWnd::IsAcceptedPath(const QString& path)
{
    return thumbgrid::IsAcceptedPath(path);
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
    // A window out of sight (a page not shown yet) lists and decodes nothing
    // until it is shown: a folder of photos would otherwise be decoded at the
    // program's start for a page nobody has opened.
    m_strDeferredFolder = folder;
    if (isVisible())
        StartLoader();
}

void CThumbnailWnd::StartLoader()
{
    const QString folder = std::exchange(m_strDeferredFolder, QString());
    if (folder.isEmpty())
        return;
    m_loader = std::make_unique<Loader>(this, m_nGeneration, folder, m_strFolderBase, m_nCacheBudget, ThumbnailScale(),
                                        m_fnLoadObserver, Loader::View{m_nTopIndex, m_nVisibleCount}, *m_pool);
    if (!m_loader->Start())
        m_loader.reset(); // no thread: the window stays empty
}

void CThumbnailWnd::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    StartLoader();
}

void CThumbnailWnd::StopLoader()
{
    m_strDeferredFolder.clear();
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
            m_items.push_back(THUMBITEM{batch[k], QImage(), 0, 0, QSize(), ItemState::Pending});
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

void CThumbnailWnd::OnItemLoaded(int generation, int index, const QImage& image, QSize size, QSize pixels)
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
    item.pixels = pixels;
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
            // Clear of the tile's edges, in a smaller font where the window's
            // does not fit (a large font, or a screen scaled up).
            const QRect text = area.adjusted(kTextMargin, kTextMargin, -kTextMargin, -kTextMargin);
            painter.save();
            painter.setClipRect(text);
            painter.setPen(pal.color(QPalette::WindowText));
            painter.setFont(FailureFont(text.size()));
            painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FailureText());
            painter.restore();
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

QFont CThumbnailWnd::FailureFont(QSize room) const
{
    QFont f = font();
    const QRect bounds(QPoint(0, 0), room);
    for (int k = 0; k < 16; ++k) {
        const QRect need =
            QFontMetrics(f).boundingRect(bounds, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FailureText());
        if (need.width() <= room.width() && need.height() <= room.height())
            break;
        if (f.pixelSize() > 0) {
            if (f.pixelSize() <= 6)
                break;
            f.setPixelSize(f.pixelSize() - 1);
        } else {
            if (f.pointSizeF() <= 5)
                break;
            f.setPointSizeF(f.pointSizeF() * 0.9);
        }
    }
    return f;
}

QString CThumbnailWnd::ToolTipText(int i) const
{
    if (i < 0 || i >= int(m_items.size()))
        return QString();
    const THUMBITEM& item = m_items[size_t(i)];
    QStringList lines{item.strName};
    if (item.state == ItemState::Failed)
        lines << FailureText();
    else if (item.pixels.isValid())
        lines << QStringLiteral("%1 x %2 pixels").arg(item.pixels.width()).arg(item.pixels.height());
    const QFileInfo info(GetItemPath(i));
    if (info.isFile())
        lines << QLocale().formattedDataSize(info.size(), 1, QLocale::DataSizeSIFormat);
    return lines.join(QLatin1Char('\n'));
}

bool CThumbnailWnd::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int end = std::min(m_nTopIndex + m_nVisibleCount, int(m_items.size()));
        for (int i = std::max(0, m_nTopIndex); i < end; ++i) {
            if (GetCellRect(i).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), ToolTipText(i), viewport(), GetCellRect(i));
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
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
