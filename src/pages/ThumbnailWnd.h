#pragma once
// The image browser's grid: every picture file of one folder as a thumbnail in
// equal cells, scrolled row by row. A background thread decodes the files one at
// a time into off-screen strips; the window only lays out, copies finished
// thumbnails from the strips, scrolls, hit-tests and reports clicks.
#include "pictures/Picture.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One picture file of the folder, in scan order. cx and cy are written by the
// loader before it sets bLoaded (release) and read only after bLoaded is seen
// set (acquire).
struct THUMBITEM {
    QString strPath;
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    std::atomic<bool> bLoaded{false};
    std::atomic<bool> bFailed{false};
};

// Pixels of up to 200 thumbnails. Each slot is its own contiguous
// 80 x 97 block (RGB32), so a thumbnail being drawn touches no other slot's
// memory and the loader and the painter never share pixels of one item before
// its flag says so.
struct THUMBSTRIP {
    std::unique_ptr<std::uint32_t[]> pixels;
};

// The grid's arithmetic, in device pixels of the client area.
namespace thumbgrid {
constexpr int kCellWidth = 90;
constexpr int kCellHeight = 107;
constexpr int kSpacing = 5;
constexpr int kImageOffsetX = 5;
constexpr int kImageOffsetY = 4;
constexpr int kThumbWidth = 80;
constexpr int kThumbHeight = 97;

struct Layout {
    int columns = 0;      // at least 1 once sized
    int visibleCount = 0; // whole cells that fit: columns x rows
};
// Columns and visible cells of a client area of w x h pixels.
Layout LayoutFor(int w, int h);
// Cell of item i when item topIndex is in the first cell (right and bottom exclusive).
QRect CellRect(int i, int topIndex, int columns);
// The 80 x 97 image area of a cell.
QRect ImageArea(const QRect& cell);
// Top-left corner of a cx x cy thumbnail centred in a cell's image area.
QPoint ThumbnailOrigin(const QRect& cell, int cx, int cy);
// Rows below the first page: the scroll bar's maximum.
int ScrollMaximum(int items, int visibleCount, int columns);

enum class ScrollRequest { LineUp, LineDown, PageUp, PageDown, Other };
// Change of the top index for a scroll request (0: the request doesn't move).
int ScrollDelta(ScrollRequest request, int topIndex, int visibleCount, int columns, int items);
// Scroll position change for a top index change d.
int RowChange(int d, int columns);
} // namespace thumbgrid

class CThumbnailWnd : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CThumbnailWnd(QWidget* parent = nullptr);
    ~CThumbnailWnd() override;

    // Stops any loader, lists the folder's BMP, JPG, WMF and GIF files and starts
    // a loader for them. An empty folder clears the window.
    void SetFolder(QString folder);
    // Sets the scroll bar to the rows below the first page; call after SetFolder.
    void UpdateScrollRange();
    // Asks the loader to stop after its current item and waits for it. Never
    // waits on the user-interface thread, so it cannot deadlock.
    void StopLoader();
    void SelectItem(int i);

    // Largest size of the picture that fits mw x mh keeping its proportions;
    // never enlarges.
    static QSize FitThumbnail(const CPicture& picture, int mw, int mh);
    static QSize FitThumbnail(std::int32_t w, std::int32_t h, int mw, int mh);

    // The failure text of an item whose picture couldn't be read.
    static QString FailureText();

    enum class ItemState { Pending, Loaded, Failed };
    int GetItemCount() const { return int(m_items.size()); }
    QString GetItemPath(int i) const { return m_items[size_t(i)].strPath; }
    ItemState GetItemState(int i) const;
    // Size of a loaded item's thumbnail (empty while pending or failed).
    QSize GetThumbSize(int i) const;
    // A copy of a loaded item's strip slot (null while pending or failed).
    QImage GetSlotImage(int i) const;
    int GetStripCount() const { return int(m_strips.size()); }
    int GetThumbsPerStrip() const { return m_nThumbsPerStrip; }
    int GetTopIndex() const { return m_nTopIndex; }
    int GetColumns() const { return m_nColumns; }
    int GetVisibleCount() const { return m_nVisibleCount; }
    int GetSelected() const { return m_nSelected; }
    QString GetSearchPattern() const { return m_strSearchPattern; }
    QRect GetCellRect(int i) const { return thumbgrid::CellRect(i, m_nTopIndex, m_nColumns); }
    bool IsLoaderRunning() const { return m_bLoaderRunning.load(std::memory_order_acquire); }

    // Called on the loader thread just before each item is decoded, with its
    // index. Lets tests and benchmarks follow the loader; set it only while no
    // loader runs.
    void SetLoadObserver(std::function<void(int)> observer) { m_fnLoadObserver = std::move(observer); }
    // True once StopLoader has asked the running loader to stop.
    bool IsStopRequested() const { return m_bStopLoader.load(std::memory_order_acquire); }

    // The folder's accepted files in file-system order (absolute paths).
    static QStringList ScanFolder(const QString& folder);
    // True for the extensions the browser shows: BMP, JPG, WMF, GIF in any case.
    static bool IsAcceptedPath(const QString& path);

signals:
    // The user clicked a cell; fileName is the item's name without its folder.
    void thumbnailSelected(const QString& fileName);
    // Item index has its thumbnail (delivered on the user-interface thread).
    void thumbnailLoaded(int index);
    // A scan finished with lastIndex + 1 items (-1 for none), before loading starts.
    void folderScanned(int lastIndex);
    // The loader of the current folder has finished every item.
    void loaderFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    void OnPaint(const QRect& dirty);
    void OnSize(int w, int h);
    void OnLButtonDown(const QPoint& point);

private slots:
    void OnScrollAction(int action);
    void DrainLoaderNotifications();

private:
    void OnVScroll(thumbgrid::ScrollRequest request);
    void ClearItems();
    bool CreateStrips();
    void FreeStrips();
    static void LoaderThreadProc(CThumbnailWnd* wnd, int generation);
    void NotifyItemDone(int generation, int index);
    const std::uint32_t* SlotPixels(int i) const;
    bool IsVisible(int i) const;

    const int m_nCellWidth = thumbgrid::kCellWidth;
    const int m_nCellHeight = thumbgrid::kCellHeight;
    const int m_nImageOffsetX = thumbgrid::kImageOffsetX;
    const int m_nImageOffsetY = thumbgrid::kImageOffsetY;
    const int m_nThumbWidth = thumbgrid::kThumbWidth;
    const int m_nThumbHeight = thumbgrid::kThumbHeight;

    std::vector<THUMBITEM> m_items;
    std::vector<THUMBSTRIP> m_strips;
    int m_nThumbsPerStrip = 0;
    QString m_strSearchPattern;
    std::atomic<bool> m_bLoaderRunning{false};
    std::atomic<bool> m_bStopLoader{false};
    std::thread m_loaderThread;
    int m_nSelected = 0;
    int m_nVisibleCount = 0;
    int m_nColumns = 0;
    int m_nTopIndex = 0;

    // Each SetFolder starts a new generation; notifications of an older loader
    // that are still queued are dropped.
    int m_nGeneration = 0;
    struct Notification {
        int generation;
        int index; // -1: the loader has ended
    };
    std::mutex m_notifyMutex;
    std::vector<Notification> m_notifications;
    std::atomic<bool> m_bNotifyPosted{false};
    std::function<void(int)> m_fnLoadObserver;
};
