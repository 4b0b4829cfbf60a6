#include "doc/SlxExtension.h"

#include "doc/Archive.h"
#include "doc/LabelData.h"
#include "doc/LabelTypes.h"

#include <array>
#include <cstring>
#include <vector>

namespace slx {

namespace {

bool ClearsInnerLines(std::int32_t id)
{
    const LabelType* type = FindLabelType(id);
    return type && !type->innerLines;
}

bool HasFreeSize(std::int32_t id)
{
    const LabelType* type = FindLabelType(id);
    return type && type->freeSize;
}

// Inner lines on a label type whose preset clears them on opening: the count
// the user chose, kept on reopening. Field 3 holds the same count.
bool InnerLinesNeeded(const CLabelData& d)
{
    return ClearsInnerLines(d.m_nLabelType) && d.m_nLineCount != 0;
}
void WriteInnerLines(const CLabelData& d, CArchiveWriter& ar)
{
    ar.WriteInt32(d.m_nLineCount);
}
bool ReadInnerLines(CArchiveReader& ar, CLabelData& d)
{
    std::int32_t count = 0;
    if (!ar.ReadInt32(count))
        return false;
    d.m_nLineCount = count;
    d.m_bLineCountFromFile = true;
    return true;
}

void WriteDisc(const CLabelData& d, CArchiveWriter& ar)
{
    ar.WriteInt32(d.m_nDiscDiameter);
    ar.WriteInt32(d.m_nHoleDiameter);
}
bool ReadDisc(CArchiveReader& ar, CLabelData& d)
{
    std::int32_t outer = 0, hole = 0;
    if (!ar.ReadInt32(outer) || !ar.ReadInt32(hole) || !ValidDiscSize(outer, hole) ||
        d.m_nLabelType != kLabelTypes[kLabelTypeDisc].storedAs)
        return false;
    d.m_nLabelType = kLabelTypeDisc;
    d.m_nDiscDiameter = outer;
    d.m_nHoleDiameter = hole;
    return true;
}

bool EdgeTextsNeeded(const CLabelData& d)
{
    return IsDiscLabel(d) && (!d.m_strEdgeTextTop.isEmpty() || !d.m_strEdgeTextBottom.isEmpty());
}
void WriteEdgeTexts(const CLabelData& d, CArchiveWriter& ar)
{
    ar.WriteUInt32(2);
    ar.WriteString(d.m_strEdgeTextTop);
    ar.WriteString(d.m_strEdgeTextBottom);
}
// The top text, then the bottom one; texts a later build adds after them are
// skipped.
bool ReadEdgeTexts(CArchiveReader& ar, CLabelData& d)
{
    std::uint32_t count = 0;
    if (!ar.ReadUInt32(count))
        return false;
    QString texts[2];
    for (std::uint32_t i = 0; i < count && i < 2; ++i) {
        if (!ar.ReadString(texts[i]))
            return false;
    }
    d.m_strEdgeTextTop = texts[0];
    d.m_strEdgeTextBottom = texts[1];
    return true;
}

bool EdgeTextHeightNeeded(const CLabelData& d)
{
    return IsDiscLabel(d) && d.m_nEdgeTextHeight != CLabelData{}.m_nEdgeTextHeight;
}
void WriteEdgeTextHeight(const CLabelData& d, CArchiveWriter& ar)
{
    ar.WriteInt32(d.m_nEdgeTextHeight);
}
bool ReadEdgeTextHeight(CArchiveReader& ar, CLabelData& d)
{
    std::int32_t height = 0;
    if (!ar.ReadInt32(height) || height < kMinEdgeTextHeight || height > kMaxEdgeTextHeight)
        return false;
    d.m_nEdgeTextHeight = height;
    return true;
}

// One row per member; ids and payloads are documented in docs/slx-format.md.
// The disc comes before its texts only for a reader's convenience: each member
// stands alone.
constexpr std::array<ExtensionMember, 4> kExtensionMembers = {{
    {kMemberInnerLines, InnerLinesNeeded, WriteInnerLines, ReadInnerLines},
    {kMemberDisc, IsDiscLabel, WriteDisc, ReadDisc},
    {kMemberEdgeTexts, EdgeTextsNeeded, WriteEdgeTexts, ReadEdgeTexts},
    {kMemberEdgeTextHeight, EdgeTextHeightNeeded, WriteEdgeTextHeight, ReadEdgeTextHeight},
}};

const ExtensionMember* FindMember(std::uint16_t id)
{
    for (const ExtensionMember& m : kExtensionMembers) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

// The framed members after the head. A tail that is cut short, claims more
// bytes than the file has, has a version this build does not know, or whose
// members do not exactly fill its length is ignored as a whole; a member whose
// payload does not read is ignored alone.
void ReadMembers(CArchiveReader& ar, CLabelData& data)
{
    if (ar.Remaining() < kTailHeaderSize)
        return;
    std::uint16_t version = 0;
    std::uint32_t length = 0;
    ar.ReadUInt16(version);
    ar.ReadUInt32(length);
    QByteArray members;
    if (version != kVersion || qint64(length) > qint64(ar.Remaining()) || !ar.ReadBlock(qsizetype(length), members))
        return;

    struct Found {
        std::uint16_t id;
        QByteArray payload;
    };
    std::vector<Found> found;
    CArchiveReader mr(members);
    while (mr.Remaining() > 0) {
        std::uint16_t id = 0;
        std::uint32_t size = 0;
        if (mr.Remaining() < kMemberHeaderSize || !mr.ReadUInt16(id) || !mr.ReadUInt32(size) ||
            qint64(size) > qint64(mr.Remaining()))
            return;
        Found f{id, {}};
        mr.ReadBlock(qsizetype(size), f.payload);
        found.push_back(std::move(f));
    }

    for (const Found& f : found) {
        const ExtensionMember* member = FindMember(f.id);
        if (!member)
            continue; // a later build's member, or a reserved one
        CArchiveReader pr(f.payload);
        CLabelData trial = data;
        if (member->read(pr, trial) && pr.Ok())
            data = std::move(trial);
    }
}

} // namespace

std::span<const ExtensionMember> ExtensionMembers()
{
    return kExtensionMembers;
}

void WriteExtensionBlock(const CLabelData& data, CArchiveWriter& ar)
{
    QByteArray members;
    CArchiveWriter mw(members);
    for (const ExtensionMember& m : kExtensionMembers) {
        if (!m.needed(data))
            continue;
        QByteArray payload;
        CArchiveWriter pw(payload);
        m.write(data, pw);
        mw.WriteUInt16(m.id);
        mw.WriteUInt32(std::uint32_t(payload.size()));
        mw.WriteBytes(payload.constData(), payload.size());
    }
    // "Create Your Own" has always had its size written; for the preset types
    // the head only opens the block, and its size is not read back.
    if (!HasFreeSize(data.m_nLabelType) && members.isEmpty())
        return;
    // A disc's head is the square around it, the size a reader of the
    // original layout gives the "Create Your Own" label it sees.
    std::int32_t width = data.m_nLabelWidth, height = data.m_nLabelHeight;
    if (IsDiscLabel(data))
        AppliedLabelSize(data, width, height);
    ar.WriteBytes(kBlockMagic, 4);
    ar.WriteInt32(width);
    ar.WriteInt32(height);
    if (members.isEmpty())
        return; // the 12 bytes earlier builds wrote
    ar.WriteUInt16(kVersion);
    ar.WriteUInt32(std::uint32_t(members.size()));
    ar.WriteBytes(members.constData(), members.size());
}

void ReadExtensionBlock(CArchiveReader& ar, CLabelData& data)
{
    data.m_bCustomSizeFromFile = false;
    data.m_bLineCountFromFile = false;
    if (ar.Remaining() < kHeadSize)
        return;
    char magic[4];
    std::int32_t w = 0, h = 0;
    ar.ReadBytes(magic, 4);
    ar.ReadInt32(w);
    ar.ReadInt32(h);
    if (!ar.Ok() || std::memcmp(magic, kBlockMagic, 4) != 0)
        return; // not ours: bytes after field 20 mean nothing to the original layout
    if (HasFreeSize(data.m_nLabelType) && w > 0 && h > 0) {
        data.m_bCustomSizeFromFile = true;
        data.m_nLabelWidth = w;
        data.m_nLabelHeight = h;
    }
    ReadMembers(ar, data);
}

} // namespace slx
