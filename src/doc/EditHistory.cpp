#include "doc/EditHistory.h"

#include <QSize>
#include <chrono>
#include <unordered_set>

namespace {

std::int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Sums what a set of snapshots holds. A text unchanged by an edit, and a
// picture, is one buffer shared by every snapshot that has it: counted once.
class CostCounter {
public:
    void Add(const CLabelData& d)
    {
        m_total += std::int64_t(sizeof(CLabelData));
        AddString(d.m_strText);
        AddString(d.m_strEdgeTextTop);
        AddString(d.m_strEdgeTextBottom);
        AddString(d.m_picture.GetPath());
        AddString(d.m_picture.GetLoadError());
        const auto source = d.m_picture.Source();
        if (source && m_seen.insert(source.get()).second)
            m_total += CEditHistory::PictureCost(d.m_picture);
    }
    std::int64_t Total() const { return m_total; }

private:
    void AddString(const QString& s)
    {
        if (!s.isEmpty() && m_seen.insert(s.constData()).second)
            m_total += std::int64_t(s.size()) * 2;
    }

    std::int64_t m_total = 0;
    std::unordered_set<const void*> m_seen;
};

} // namespace

CEditHistory::CEditHistory(Clock clock) : m_clock(clock ? std::move(clock) : Clock(SteadyMs))
{
}

void CEditHistory::SetClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(SteadyMs);
}

void CEditHistory::Reset(const CLabelData& current)
{
    m_states.clear();
    m_states.push_back(current);
    m_nCurrent = 0;
    m_nSaved = 0;
    m_strMergeKey.clear();
    m_bMergeOpen = false;
}

bool CEditHistory::SameDesign(const CLabelData& a, const CLabelData& b)
{
    // Compared at one zoom, so that neither a zoom change nor a damaged file's
    // NaN zoom makes a step.
    CLabelData left = a;
    CLabelData right = b;
    left.m_dZoom = right.m_dZoom = 0;
    return left == right;
}

bool CEditHistory::Record(const CLabelData& now, const QString& mergeKey)
{
    if (SameDesign(m_states[m_nCurrent], now))
        return false;

    const std::int64_t t = m_clock();
    const bool atTop = m_nCurrent + 1 == m_states.size();
    // A step that holds the saved state must not be changed, or undo could no
    // longer return to it.
    const bool merge = m_bMergeOpen && !mergeKey.isEmpty() && mergeKey == m_strMergeKey && atTop && m_nCurrent > 0 &&
                       m_nSaved != qsizetype(m_nCurrent) && t - m_nLastEditMs >= 0 && t - m_nLastEditMs < kMergeMs;
    if (merge) {
        m_states[m_nCurrent] = now;
    } else {
        // A new edit after undo drops the steps that could have been redone.
        if (m_nSaved > qsizetype(m_nCurrent))
            m_nSaved = -1;
        m_states.erase(m_states.begin() + qsizetype(m_nCurrent) + 1, m_states.end());
        m_states.push_back(now);
        ++m_nCurrent;
    }
    m_strMergeKey = mergeKey;
    m_bMergeOpen = !mergeKey.isEmpty();
    m_nLastEditMs = t;
    Trim();
    return true;
}

bool CEditHistory::Undo(CLabelData& data)
{
    if (!CanUndo())
        return false;
    m_bMergeOpen = false;
    const double zoom = data.m_dZoom;
    data = m_states[--m_nCurrent];
    data.m_dZoom = zoom;
    return true;
}

bool CEditHistory::Redo(CLabelData& data)
{
    if (!CanRedo())
        return false;
    m_bMergeOpen = false;
    const double zoom = data.m_dZoom;
    data = m_states[++m_nCurrent];
    data.m_dZoom = zoom;
    return true;
}

void CEditHistory::MarkSaved()
{
    m_nSaved = qsizetype(m_nCurrent);
    m_bMergeOpen = false;
}

void CEditHistory::SetLimits(int maxSteps, std::int64_t maxBytes)
{
    m_nMaxSteps = maxSteps < 1 ? 1 : maxSteps;
    m_nMaxBytes = maxBytes;
    Trim();
}

std::int64_t CEditHistory::PictureCost(const CPicture& picture)
{
    const auto source = picture.Source();
    if (!source)
        return 0;
    // A metafile keeps its records, not pixels; its pixel size may be anything.
    if (source->IsVector())
        return 1024 * 1024;
    const QSize size = source->PixelSize();
    return std::int64_t(qMax(0, size.width())) * qMax(0, size.height()) * 4;
}

std::int64_t CEditHistory::MemoryCost() const
{
    CostCounter cost;
    for (const CLabelData& d : m_states)
        cost.Add(d);
    return cost.Total();
}

bool CEditHistory::Keeps(const CLabelData& next) const
{
    if (SameDesign(m_states[m_nCurrent], next))
        return true;
    // However many steps Trim drops, it keeps the oldest state while that and
    // the newest fit together.
    CostCounter cost;
    cost.Add(m_states.front());
    cost.Add(next);
    return cost.Total() <= m_nMaxBytes;
}

void CEditHistory::DropFront()
{
    m_states.pop_front();
    --m_nCurrent;
    if (m_nSaved >= 0)
        --m_nSaved; // 0 becomes -1: the saved state is gone
}

void CEditHistory::DropAt(std::size_t index)
{
    m_states.erase(m_states.begin() + qsizetype(index));
    if (index < m_nCurrent)
        --m_nCurrent;
    if (m_nSaved == qsizetype(index))
        m_nSaved = -1;
    else if (m_nSaved > qsizetype(index))
        --m_nSaved;
}

void CEditHistory::Trim()
{
    while (m_nCurrent > 0 && int(m_states.size()) - 1 > m_nMaxSteps)
        DropFront();
    // Over the memory bound the oldest steps after the first state merge into
    // the newer ones: undo then leads from the current state back to what the
    // label was before them, rather than losing that to the large states in
    // between (a big paste, then typing). Then the ones that could be redone;
    // the first state goes last, only when it alone and the current one are
    // too large together.
    while (m_states.size() > 1 && MemoryCost() > m_nMaxBytes) {
        if (m_nCurrent >= 2)
            DropAt(1);
        else if (m_nCurrent + 1 < m_states.size())
            DropAt(m_states.size() - 1);
        else
            DropFront();
    }
}
