#include "doc/Archive.h"

#include "platform/WinTypes.h"

#include <QtEndian>

#include <bit>
#include <cstring>

void CArchiveWriter::WriteByte(std::uint8_t v)
{
    m_out.append(char(v));
}

void CArchiveWriter::WriteUInt16(std::uint16_t v)
{
    WriteByte(std::uint8_t(v));
    WriteByte(std::uint8_t(v >> 8));
}

void CArchiveWriter::WriteUInt32(std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        WriteByte(std::uint8_t(v >> shift));
}

void CArchiveWriter::WriteInt32(std::int32_t v)
{
    WriteUInt32(std::uint32_t(v));
}

void CArchiveWriter::WriteDouble(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    WriteUInt32(std::uint32_t(bits));
    WriteUInt32(std::uint32_t(bits >> 32));
}

void CArchiveWriter::WriteBytes(const void* data, qsizetype size)
{
    m_out.append(static_cast<const char*>(data), size);
}

void CArchiveWriter::WriteStringLength(std::uint32_t n)
{
    if (n < 0xFF) {
        WriteByte(std::uint8_t(n));
        return;
    }
    WriteByte(0xFF);
    if (n < 0xFFFE) {
        WriteUInt16(std::uint16_t(n));
        return;
    }
    WriteUInt16(0xFFFF);
    WriteUInt32(n);
}

void CArchiveWriter::WriteString(const QString& s)
{
    QByteArray bytes;
    if (ToCp1252(s, bytes)) {
        WriteStringLength(std::uint32_t(bytes.size()));
        WriteBytes(bytes.constData(), bytes.size());
        return;
    }
    WriteByte(0xFF);
    WriteUInt16(0xFFFE);
    WriteStringLength(std::uint32_t(s.size()));
    for (QChar ch : s)
        WriteUInt16(ch.unicode());
}

bool CArchiveReader::Take(qsizetype size, const char*& p)
{
    if (!m_ok || size < 0 || size > m_data.size() - m_pos) {
        m_ok = false;
        return false;
    }
    p = m_data.constData() + m_pos;
    m_pos += size;
    return true;
}

bool CArchiveReader::ReadByte(std::uint8_t& v)
{
    const char* p = nullptr;
    if (!Take(1, p))
        return false;
    v = std::uint8_t(p[0]);
    return true;
}

bool CArchiveReader::ReadUInt16(std::uint16_t& v)
{
    const char* p = nullptr;
    if (!Take(2, p))
        return false;
    v = qFromLittleEndian<std::uint16_t>(p);
    return true;
}

bool CArchiveReader::ReadUInt32(std::uint32_t& v)
{
    const char* p = nullptr;
    if (!Take(4, p))
        return false;
    v = qFromLittleEndian<std::uint32_t>(p);
    return true;
}

bool CArchiveReader::ReadInt32(std::int32_t& v)
{
    std::uint32_t u = 0;
    if (!ReadUInt32(u))
        return false;
    v = std::int32_t(u);
    return true;
}

bool CArchiveReader::ReadDouble(double& v)
{
    std::uint32_t lo = 0, hi = 0;
    if (!ReadUInt32(lo) || !ReadUInt32(hi))
        return false;
    v = std::bit_cast<double>((std::uint64_t(hi) << 32) | lo);
    return true;
}

bool CArchiveReader::ReadBytes(void* data, qsizetype size)
{
    const char* p = nullptr;
    if (!Take(size, p))
        return false;
    if (size > 0)
        std::memcpy(data, p, size_t(size));
    return true;
}

bool CArchiveReader::ReadBlock(qsizetype size, QByteArray& block)
{
    const char* p = nullptr;
    if (!Take(size, p))
        return false;
    block = QByteArray(p, size);
    return true;
}

bool CArchiveReader::ReadStringLength(std::uint32_t& n, bool& unicode)
{
    unicode = false;
    std::uint8_t b = 0;
    if (!ReadByte(b))
        return false;
    if (b < 0xFF) {
        n = b;
        return true;
    }
    std::uint16_t w = 0;
    if (!ReadUInt16(w))
        return false;
    if (w == 0xFFFE) {
        // UTF-16 marker: the real length follows in the same form. A second
        // marker is not looked for; 0xFFFE there is simply a length.
        unicode = true;
        if (!ReadByte(b))
            return false;
        if (b < 0xFF) {
            n = b;
            return true;
        }
        if (!ReadUInt16(w))
            return false;
    }
    if (w < 0xFFFF) {
        n = w;
        return true;
    }
    return ReadUInt32(n);
}

bool CArchiveReader::ReadString(QString& s)
{
    std::uint32_t n = 0;
    bool unicode = false;
    if (!ReadStringLength(n, unicode))
        return false;
    // Checked against what is left before anything is allocated, so a lying
    // length cannot make us reserve gigabytes.
    const qsizetype bytes = qsizetype(n) * (unicode ? 2 : 1);
    const char* p = nullptr;
    if (!Take(bytes, p))
        return false;
    if (!unicode) {
        s = FromCp1252(p, bytes);
        return true;
    }
    s.resize(qsizetype(n));
    QChar* out = s.data();
    qFromLittleEndian<quint16>(p, qsizetype(n), out);
    return true;
}
