#pragma once
// Undo and redo for a label design: a bounded list of snapshots of the design,
// one per edit, with the position of the current one and of the saved one.
//
// A snapshot is a CLabelData value. Its strings are shared with the document
// until either changes, and its picture is a shared handle, so taking one costs
// a few words and restoring one never reads a picture file again.
//
// The zoom is how the label is looked at, not part of the design: changing it is
// no step, and undo and redo leave it as it is.
#include "doc/LabelData.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>

class CEditHistory {
public:
    // Milliseconds from any fixed start; only differences are used.
    using Clock = std::function<std::int64_t()>;

    static constexpr int kDefaultMaxSteps = 200;
    // What the snapshots may hold together, the current design's included: their
    // texts and pictures, each counted once however many snapshots share it.
    static constexpr std::int64_t kDefaultMaxBytes = 256LL * 1024 * 1024;
    // Typing into one field within this time of the last change joins one step.
    static constexpr std::int64_t kMergeMs = 1000;

    // Without a clock a monotonic system clock is used.
    explicit CEditHistory(Clock clock = {});
    // For tests: typing is merged by this clock from now on.
    void SetClock(Clock clock);

    // Forgets every step: current becomes the only state, and the saved one.
    void Reset(const CLabelData& current);
    // The current state becomes current, without a step: for what is no edit of
    // the design (the printer's resolution). Saved and merge positions stay.
    void AmendCurrent(const CLabelData& current) { m_states[m_nCurrent] = current; }

    // The design after an edit. Adds a step when it differs from the current
    // state (the zoom aside), and returns whether it did. Edits carrying the
    // same non-empty merge key, made one after the other within kMergeMs of each
    // other and with no EndMerge between, change one step instead of adding one.
    bool Record(const CLabelData& now, const QString& mergeKey = QString());
    // The next edit starts a step of its own (the field lost focus).
    void EndMerge() { m_bMergeOpen = false; }

    bool CanUndo() const { return m_nCurrent > 0; }
    bool CanRedo() const { return m_nCurrent + 1 < m_states.size(); }
    int UndoCount() const { return int(m_nCurrent); }
    int RedoCount() const { return int(m_states.size() - 1 - m_nCurrent); }

    // Writes the state before (after) the current one into data, keeping its
    // zoom. False, and data untouched, when there is none.
    bool Undo(CLabelData& data);
    bool Redo(CLabelData& data);

    // The current state is what the file holds now.
    void MarkSaved();
    // True while the current state is the one last saved (or reset to).
    bool IsAtSavedState() const { return m_nSaved == qsizetype(m_nCurrent); }

    // Bounds, for tests. Over the memory bound the oldest steps go, but the
    // oldest state stays (what the label was before them) as long as it and the
    // current state fit together; the current state always stays.
    void SetLimits(int maxSteps, std::int64_t maxBytes);
    // Whether the design `next`, recorded now, could still be undone: false for
    // an edit too large to keep beside the oldest state, which the caller should
    // announce before making it.
    bool Keeps(const CLabelData& next) const;
    // Estimated memory the snapshots hold (each string and picture once).
    std::int64_t MemoryCost() const;
    // Estimated memory of one picture's decoded source.
    static std::int64_t PictureCost(const CPicture& picture);

private:
    static bool SameDesign(const CLabelData& a, const CLabelData& b);
    void Trim();
    void DropFront();
    void DropAt(std::size_t index);

    Clock m_clock;
    std::deque<CLabelData> m_states{CLabelData{}};
    std::size_t m_nCurrent = 0;
    // Index of the saved state, or -1 once it is gone from the list.
    qsizetype m_nSaved = 0;
    int m_nMaxSteps = kDefaultMaxSteps;
    std::int64_t m_nMaxBytes = kDefaultMaxBytes;

    QString m_strMergeKey;
    std::int64_t m_nLastEditMs = 0;
    bool m_bMergeOpen = false;
};
