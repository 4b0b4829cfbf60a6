#pragma once
// The .slx extension block: what a label holds beyond the twenty fields of the
// original layout, stored after field 20, where a reader of that layout never
// looks. It is written only when a label needs it, so every other file keeps
// the original bytes. The layout, the member ids (used and reserved) and how a
// damaged block is read are in docs/slx-format.md.
//
// Adding a member: give it an id below, add one row to kExtensionMembers in
// SlxExtension.cpp (when it is needed, how its payload is written and read),
// and golden-bytes cases to tests/doc/test_slx_format.cpp.
#include <cstdint>
#include <span>

struct CLabelData;
class CArchiveReader;
class CArchiveWriter;

namespace slx {

// The block starts with the size trailer that earlier builds wrote alone.
inline constexpr char kBlockMagic[4] = {'S', 'L', 'X', 'S'};
inline constexpr int kHeadSize = 12;         // magic, width, height
inline constexpr std::uint16_t kVersion = 1; // framing of the members after the head
inline constexpr int kTailHeaderSize = 6;    // version, length of the members
inline constexpr int kMemberHeaderSize = 6;  // id, length of the payload

// Member ids are never reused. Id 1 is the size in the head; the others are
// framed members after it. Ids without a row in kExtensionMembers are reserved:
// a reader skips them like any unknown member.
enum MemberId : std::uint16_t {
    kMemberSize = 1,
    kMemberInnerLines = 2,
    kMemberDisc = 3,             // outer and hole diameter of a disc label
    kMemberEdgeTexts = 4,        // the texts along a disc's edges
    kMemberEdgeTextHeight = 5,   // their height
    kMemberPicturePlacement = 6, // reserved: Fit and Fill
    kMemberTextFitting = 7,      // reserved: wrap, shrink to fit, columns
    kMemberContentsSource = 8,   // reserved: where the label's contents come from
};

struct ExtensionMember {
    MemberId id;
    // True when the label's value differs from what the original layout
    // implies for it: only then is the member written.
    bool (*needed)(const CLabelData& data);
    void (*write)(const CLabelData& data, CArchiveWriter& ar);
    // Reads the payload (ar holds it alone) into data. False when the payload
    // is too short or holds no valid value; data is then left as it was. Bytes
    // after what the member knows are ignored, so a payload may grow later.
    bool (*read)(CArchiveReader& ar, CLabelData& data);
};

// The members this build knows, in the order they are written.
std::span<const ExtensionMember> ExtensionMembers();

// Appends the block for data when the label needs one: always for "Create Your
// Own" (its size), else when a member is needed.
void WriteExtensionBlock(const CLabelData& data, CArchiveWriter& ar);

// Reads a block from the bytes after field 20 (ar positioned there) into data.
// Never fails: no block, a damaged head and a damaged member list are ignored,
// and so are members this build does not know (see docs/slx-format.md).
void ReadExtensionBlock(CArchiveReader& ar, CLabelData& data);

} // namespace slx
