#pragma once
// The label types as data: one row per type, which is all the program knows of
// a type. The document applies the rules below when a type is chosen or a file
// is opened; the Label page lists the names; --info, --set and the merge use the
// same functions. A new kind of label is a new row (its id the next number).
#include "doc/LabelData.h"

#include <array>
#include <cstdint>

struct LabelType {
    std::int32_t id;     // the label's m_nLabelType
    const char* name;    // as the Label page lists it
    std::int32_t width;  // preset size, 0.1 mm
    std::int32_t height; // 0.1 mm
    // Inner lines are kept (only the floppy label has them); otherwise the
    // line count becomes 0 whenever the type is applied.
    bool innerLines;
    // The size is the user's and is stored with the file; the preset is only
    // where a newly chosen type starts.
    bool freeSize;
    // The type field 15 of a file holds: a type the original layout lacks is
    // written as one it has, and the extension block says what it really is.
    std::int32_t storedAs;
    // Round, with a hole: the size is the square around the disc.
    bool disc;
};

// In list order.
inline constexpr std::array<LabelType, 6> kLabelTypes = {{
    {0, "Floppy Disk", 700, 500, true, false, 0, false},
    {1, "Audio Casette", 800, 500, false, false, 1, false},
    {2, "CD Front Cover", 1200, 1200, false, false, 2, false},
    {3, "CD Back Cover", 1500, 1200, false, false, 3, false},
    {4, "Create Your Own", 500, 500, false, true, 4, false},
    {5, "CD/DVD Disc", 1170, 1170, false, false, 4, true},
}};
constexpr int kLabelTypeCustom = 4;
constexpr int kLabelTypeDisc = 5;

// Disc sizes, 0.1 mm: the ones stock and printable discs use, and the range a
// typed size must lie in (the hole at least 10 mm smaller than the disc).
struct DiscPreset {
    const char* name;
    std::int32_t outer;
    std::int32_t hole;
};
inline constexpr std::array<DiscPreset, 5> kDiscPresets = {{
    {"117 mm, 41 mm hole", 1170, 410},
    {"117 mm full face, 17 mm hole", 1170, 170},
    {"118 mm, 22 mm hole", 1180, 220},
    {"116 mm printable disc, 22 mm hub", 1160, 220},
    {"78 mm mini disc, 41 mm hole", 780, 410},
}};
constexpr std::int32_t kMinDiscDiameter = 200;
constexpr std::int32_t kMaxDiscDiameter = 3000;
constexpr std::int32_t kMinDiscRing = 100; // outer minus hole
// The height of the edge texts a disc starts with, and the heights allowed.
constexpr std::int32_t kMinEdgeTextHeight = 10;
constexpr std::int32_t kMaxEdgeTextHeight = 300;

// True for a diameter pair a disc may have.
bool ValidDiscSize(std::int32_t outer, std::int32_t hole);
// True when the label is drawn as a disc.
bool IsDiscLabel(const CLabelData& label);
// The sizes a free-size label may be given, in whole millimetres (the Label
// page takes millimetres, --set tenths of a millimetre).
constexpr std::int32_t kMinLabelSizeMm = 1;
constexpr std::int32_t kMaxLabelSizeMm = 3000;

// The row of a type id; null when there is none (a damaged file).
const LabelType* FindLabelType(std::int32_t id);

// The size the program uses for this label: the preset of its type, or for a
// free-size type a size read from its file. False (and the current fields)
// when the type is unknown.
bool AppliedLabelSize(const CLabelData& label, std::int32_t& width, std::int32_t& height);

// How a type is applied. Chosen: the preset size (a size kept from a file is
// forgotten). Opened: the size the file gives (AppliedLabelSize). Both clear
// the inner lines where the type has none, but Opened keeps those that the
// file's extension block kept. False, and nothing changed, when the type is
// unknown.
enum class LabelTypeApply { Chosen, Opened };
bool ApplyLabelType(CLabelData& label, LabelTypeApply how);
