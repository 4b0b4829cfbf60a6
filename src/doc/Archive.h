#pragma once
// The binary archive the .slx format is written with: little-endian integers and
// doubles, raw byte blocks, and length-prefixed strings.
//
// String form: a length prefix, then the characters. The prefix is one byte for
// n < 255, 0xFF + a 16-bit word for n < 65534, else 0xFF 0xFFFF + a 32-bit word.
// 8-bit strings are Windows-1252. The prefix 0xFF 0xFFFE marks a UTF-16 string:
// a second prefix (same form) counts 16-bit units, which follow little-endian.
// We write the UTF-16 form only for text that Windows-1252 cannot hold, so plain
// strings stay readable by any reader of the 8-bit form.
#include <QByteArray>
#include <QString>
#include <cstdint>

class CArchiveWriter {
public:
    explicit CArchiveWriter(QByteArray& out) : m_out(out) { }

    void WriteInt32(std::int32_t v);
    void WriteUInt32(std::uint32_t v);
    void WriteUInt16(std::uint16_t v);
    void WriteByte(std::uint8_t v);
    void WriteDouble(double v);
    void WriteBytes(const void* data, qsizetype size);
    // 8-bit form when every character has a Windows-1252 byte, UTF-16 form otherwise.
    void WriteString(const QString& s);
    // The length prefix alone (n counts characters or 16-bit units).
    void WriteStringLength(std::uint32_t n);

private:
    QByteArray& m_out;
};

// Reads from a byte block it does not own. Every read checks the bytes left first:
// once a read fails, the reader stays failed and further reads fail too, so a
// caller can read a whole record and test Ok() once.
class CArchiveReader {
public:
    explicit CArchiveReader(const QByteArray& in) : m_data(in) { }

    bool ReadInt32(std::int32_t& v);
    bool ReadUInt32(std::uint32_t& v);
    bool ReadUInt16(std::uint16_t& v);
    bool ReadByte(std::uint8_t& v);
    bool ReadDouble(double& v);
    bool ReadBytes(void* data, qsizetype size);
    // The next size bytes as a block of their own; checked against what is
    // left before anything is allocated.
    bool ReadBlock(qsizetype size, QByteArray& block);
    // Either string form. A declared length longer than what is left fails before
    // anything is allocated.
    bool ReadString(QString& s);

    bool Ok() const { return m_ok; }
    qsizetype Position() const { return m_pos; }
    qsizetype Remaining() const { return m_ok ? m_data.size() - m_pos : 0; }

private:
    bool Take(qsizetype size, const char*& p);
    // Reads one prefix; *unicode is set when the UTF-16 marker came first.
    bool ReadStringLength(std::uint32_t& n, bool& unicode);

    const QByteArray& m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};
