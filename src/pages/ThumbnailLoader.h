#pragma once
// The thumbnail window's loader: one thread per folder that lists the folder,
// then keeps the items around the view decoded, nearest first, and goes to
// sleep when it has nothing left to do. Everything it hands to the window goes
// through queued calls on the window, so it never waits for the user-interface
// thread; the window tells it where the view is through a small record under a
// mutex that both sides hold only to copy it. Stopping is a flag and a join.
#include "pages/ThumbnailWnd.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class CThumbnailWnd::Loader {
public:
    struct View {
        int top = 0;
        int visible = 0;
        bool operator==(const View&) const = default;
    };

    // pool: where the thumbnails are made; it outlives the loader.
    Loader(CThumbnailWnd* wnd, int generation, QString folder, QString base, qint64 budget, qreal scale,
           LoadObserver observer, View view, ThumbnailPool& pool);
    ~Loader() { Stop(); }
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // False when no thread could be started.
    bool Start();
    void Stop();
    void SetView(View view);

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

    void Run();
    // Lists the folder's accepted names, not yet in order; false when asked to stop.
    bool ListFolder();
    // Hands the window up to count more names from first on; returns the index
    // after the last one handed over.
    size_t HandOver(size_t first, size_t count);
    // Moves the cache to a new view over the first n names: drops what left it
    // and returns the order to load the rest in.
    std::vector<int> MoveCache(View view, int n);
    // Decodes item i; visible says whether it is on screen.
    void Decode(int i, bool visible);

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
    ThumbnailPool& m_pool;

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
