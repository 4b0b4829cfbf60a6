#pragma once
// The image browser's grid: every picture file of one folder as a thumbnail in
// equal cells, scrolled row by row. A background thread lists the folder and
// decodes the pictures around the visible rows, nearest first, and hands each
// finished thumbnail over as an image; the window only lays out, paints what it
// was handed, scrolls, hit-tests and reports clicks. Only the thumbnails of the
// visible rows and a bounded cache around them are kept, so memory does not
// grow with the folder: a thumbnail that left the cache is decoded again when
// its row comes back.
#include "pages/ThumbnailGrid.h"
#include "pages/ThumbnailListing.h"
#include "pages/ThumbnailPool.h"
#include "pictures/Picture.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CThumbnailWnd : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CThumbnailWnd(QWidget* parent = nullptr);
    ~CThumbnailWnd() override;

    // Stops any loader, clears the window and starts a loader that lists the
    // folder's picture files (IsAcceptedPath) in natural order of their names
    // and decodes their thumbnails. The names arrive through the event loop in
    // batches, the first one a screenful. An empty folder clears the window.
    // A window not visible starts its loader when it is shown.
    void SetFolder(QString folder);
    // Sets the scroll bar to the rows below the first page and moves it to the
    // top; call after SetFolder. The range also grows by itself as the folder's
    // names arrive.
    void UpdateScrollRange();
    // Asks the loader to stop after its current item and joins it (a loader
    // waiting for the window to be shown is not started). The loader never
    // waits for the user-interface thread, so this cannot deadlock.
    void StopLoader();
    // Selects item i and reports it (thumbnailSelected), as a click does.
    void SelectItem(int i);
    // Shows the item of this file name (without its folder) as selected and
    // scrolls it into view, without reporting it: the picture in use. When the
    // name is not listed yet it is picked out as the names arrive; a name the
    // folder does not hold leaves the selection alone.
    void SelectName(const QString& name);

    // Largest size of the picture that fits mw x mh keeping its proportions;
    // never enlarges.
    static QSize FitThumbnail(const CPicture& picture, int mw, int mh);
    static QSize FitThumbnail(std::int32_t w, std::int32_t h, int mw, int mh);
    // The thumbnail of a loaded picture: its fitted size, on a light
    // checkerboard where the picture paints nothing (transparent parts), in
    // pool's memory where it has room. Null when the size is empty. scale:
    // thumbnail pixels per logical pixel, for the checkerboard's squares.
    static QImage MakeThumbnail(const CPicture& picture, QSize fit, ThumbnailPool& pool, qreal scale = 1.0);
    static constexpr QRgb kCheckerLight = 0xFFFFFFFF;
    static constexpr QRgb kCheckerDark = 0xFFE0E0E0;
    static constexpr int kCheckerSquare = 8; // logical pixels

    // The tooltip of item i: its name, the picture's size in pixels once
    // known, and the file's size.
    QString ToolTipText(int i) const;

    // The failure text of an item whose picture couldn't be read.
    static QString FailureText();

    // Pending: not decoded, or decoded and dropped from the cache since.
    enum class ItemState { Pending, Loaded, Failed };
    int GetItemCount() const { return int(m_items.size()); }
    QString GetItemPath(int i) const { return m_strFolderBase + m_items[size_t(i)].strName; }
    ItemState GetItemState(int i) const { return m_items[size_t(i)].state; }
    // Size of a loaded item's thumbnail (empty while pending or failed).
    QSize GetThumbSize(int i) const;
    // A loaded item's thumbnail (null while pending or failed, or when its size is empty).
    QImage GetThumbnail(int i) const;
    // Items that hold a thumbnail now (at most the cache's size).
    int GetCachedCount() const { return m_nCached; }
    // Bytes the held thumbnails take.
    qint64 GetCachedBytes() const { return m_nCachedBytes; }
    // The memory this window's thumbnails are made in.
    const ThumbnailPool& Pool() const { return *m_pool; }
    // The cache keeps three screens or this many bytes of thumbnails, whichever
    // is more (32 MB unless set). Takes effect with the next SetFolder.
    void SetCacheBudget(qint64 bytes) { m_nCacheBudget = bytes; }
    int GetCacheItems() const { return thumbgrid::CacheItems(m_nVisibleCount, m_nCacheBudget, ThumbnailScale()); }
    // Thumbnails are made with this many pixels per logical pixel, so that they
    // are sharp on a screen scaled up: the window's device pixel ratio unless set
    // (0 goes back to that). Takes effect with the next SetFolder.
    void SetThumbnailScale(qreal scale) { m_dThumbnailScale = scale; }
    qreal ThumbnailScale() const;
    int GetTopIndex() const { return m_nTopIndex; }
    int GetColumns() const { return m_nColumns; }
    int GetVisibleCount() const { return m_nVisibleCount; }
    int GetSelected() const { return m_nSelected; }
    QString GetSearchPattern() const { return m_strSearchPattern; }
    QRect GetCellRect(int i) const { return thumbgrid::CellRect(i, m_nTopIndex, m_nColumns); }
    // True while the loader has work in hand (listing the folder, or decoding
    // the items around the visible rows); an idle loader waits for the view to move.
    bool IsLoaderRunning() const;
    // True once the whole folder has been listed (folderScanned has been sent),
    // and for no folder at all.
    bool IsScanComplete() const { return m_bScanComplete; }

    // Called on the loader thread just before each item is decoded, with its
    // index and path. Lets tests and benchmarks follow the loader; set it before
    // SetFolder (each loader keeps the one set when it started).
    using LoadObserver = std::function<void(int index, const QString& path)>;
    void SetLoadObserver(LoadObserver observer) { m_fnLoadObserver = std::move(observer); }
    // True once StopLoader has asked the running loader to stop.
    bool IsStopRequested() const;

    // The folder's accepted files in natural order of their names (absolute paths).
    static QStringList ScanFolder(const QString& folder);
    // True for the extensions the browser shows: BMP, JPG, JPEG, JPE, PNG, WMF
    // and GIF in any case (the file's content decides how it is read).
    static bool IsAcceptedPath(const QString& path);

signals:
    // The user clicked a cell; fileName is the item's name without its folder.
    void thumbnailSelected(const QString& fileName);
    // Item index has its thumbnail (delivered on the user-interface thread).
    void thumbnailLoaded(int index);
    // The folder has been listed completely: lastIndex + 1 items (-1 for none).
    void folderScanned(int lastIndex);
    // The loader has done everything it has to do for the current view: the
    // folder is listed and every item of the cache is loaded or failed.
    void loaderFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The focus mark comes and goes with the focus.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;

    void OnPaint(const QRect& dirty);
    void OnSize(int w, int h);
    void OnLButtonDown(const QPoint& point);
    // The arrows, Home, End, Page Up and Page Down move the selection; Enter
    // takes the selected item. True when the key was one of them.
    bool OnKeyDown(int key);

private slots:
    void OnScrollAction(int action);
    // Runs what the loader handed over, in the order it was handed over.
    void DrainInbox();

private:
    class Loader;
    friend class Loader;

    // One picture file of the folder, in scan order; touched only on the
    // user-interface thread.
    struct THUMBITEM {
        QString strName; // the file's name within the folder
        QImage image;    // the thumbnail while it is cached (cx x cy)
        std::int32_t cx = 0;
        std::int32_t cy = 0;
        QSize pixels; // the file's, once it has been read
        ItemState state = ItemState::Pending;
    };

    void OnVScroll(thumbgrid::ScrollRequest request);
    // The window's font, made smaller until the failure text fits room.
    QFont FailureFont(QSize room) const;
    // Between a broken tile's text and its image area's edges.
    static constexpr int kTextMargin = 3;
    // Selects item i without reporting it, scrolled into view.
    void MoveSelection(int i);
    // Moves the selection mark to item i; false when there is no such item.
    bool SetSelection(int i);
    void EnsureVisible(int i);
    void ClearItems();
    // Starts the loader for the folder SetFolder left waiting, if any.
    void StartLoader();
    // Tells the loader where the view is, so that it loads around it.
    void PublishView();
    // What the loader hands over, run on the user-interface thread.
    // total: how many names the folder has, so that the items are allocated once.
    void OnNamesListed(int generation, std::shared_ptr<const std::vector<QString>> names, size_t total, bool complete);
    // Makes items of up to maxNames of the names waiting (fewer when bounded and
    // that takes longer than one slice of the event loop); the last of them
    // completes the listing (folderScanned).
    void TakeNames(int maxNames, bool bounded = true);
    void TakeNamesUpTo(int index);
    void OnItemLoaded(int generation, int index, const QImage& image, QSize size, QSize pixels);
    void OnItemFailed(int generation, int index);
    void OnItemsDropped(int generation, const std::vector<int>& indices);
    void OnLoaderIdle(int generation);
    bool IsVisible(int i) const;
    void GrowScrollRange();
    // Brings the range and the top row into line with a new layout.
    void FitScrollRange();

    const int m_nCellWidth = thumbgrid::kCellWidth;
    const int m_nCellHeight = thumbgrid::kCellHeight;
    const int m_nImageOffsetX = thumbgrid::kImageOffsetX;
    const int m_nImageOffsetY = thumbgrid::kImageOffsetY;
    const int m_nThumbWidth = thumbgrid::kThumbWidth;
    const int m_nThumbHeight = thumbgrid::kThumbHeight;

    std::vector<THUMBITEM> m_items;
    QString m_strFolderBase; // absolute folder with a trailing '/'
    QString m_strSearchPattern;
    // Before the loader: it is joined before the pool is let go.
    ThumbnailPool::Owner m_pool = ThumbnailPool::Create();
    std::unique_ptr<Loader> m_loader;
    QString m_strDeferredFolder; // SetFolder's folder while the window is not visible
    int m_nSelected = 0;
    int m_nVisibleCount = 0;
    int m_nColumns = 0;
    int m_nTopIndex = 0;
    int m_nCached = 0;
    qint64 m_nCachedBytes = 0;
    bool m_bScanComplete = false;
    QString m_strWantedName; // SelectName's name while it is not listed yet
    // Names handed over by the loader and not yet made items, oldest first;
    // m_nPendingOffset names of the first batch are taken already.
    static constexpr int kNamesPerTurn = 4096;
    // What one turn of the event loop may spend on the loader's names and
    // calls before it lets painting and input in; the rest waits for the next turn.
    static constexpr qint64 kSliceNs = 4'000'000;
    static constexpr int kCallsPerTurn = 256;
    std::deque<std::shared_ptr<const std::vector<QString>>> m_pendingNames;
    size_t m_nPendingOffset = 0;
    bool m_bNamesComplete = false;
    QTimer m_takeNamesTimer;
    qint64 m_nCacheBudget = 32ll * 1024 * 1024;
    qreal m_dThumbnailScale = 0; // 0: the device pixel ratio

    // The loader's calls waiting for the user-interface thread. It outlives any
    // loader (each is joined before the window goes); a call from an older
    // loader sees its generation is past and does nothing.
    class Inbox {
    public:
        // Any thread. An urgent call wakes the window unless a wake-up is already
        // on its way; others wait for the next one, or wake it once kLazyCalls
        // have gathered: waking the user-interface thread costs the loader about
        // as much as decoding a tiny picture. What waits is off screen, so it
        // may wait for a few dozen (64 full-size thumbnails hold 2 MB).
        void Push(std::function<void()> call, CThumbnailWnd* wnd, bool urgent);
        // Wakes the window for any calls still waiting.
        void Flush(CThumbnailWnd* wnd);
        std::vector<std::function<void()>> Take();

        static constexpr size_t kLazyCalls = 64;

    private:
        static void Wake(CThumbnailWnd* wnd);

        std::mutex m_mutex;
        std::vector<std::function<void()>> m_calls;
        bool m_bWoken = false; // a wake-up is on its way and has not taken the calls yet
    };
    Inbox m_inbox;
    // Calls taken from the inbox and not yet run (DrainInbox runs a slice of them a turn).
    std::deque<std::function<void()>> m_ready;

    // Each SetFolder starts a new generation; what an older loader queued is dropped.
    int m_nGeneration = 0;
    LoadObserver m_fnLoadObserver;
};
