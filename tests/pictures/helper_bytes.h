#pragma once
// Fields in either byte order, for the picture files the tests write.
#include <QByteArray>
#include <QtEndian>

#include <cstdint>

namespace fixtures {

inline QByteArray LE16(int v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}
inline QByteArray LE32(std::int64_t v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(quint32(v), b.data());
    return b;
}
inline QByteArray BE16(int v)
{
    QByteArray b(2, '\0');
    qToBigEndian<quint16>(quint16(v), b.data());
    return b;
}
inline QByteArray BE32(std::int64_t v)
{
    QByteArray b(4, '\0');
    qToBigEndian<quint32>(quint32(v), b.data());
    return b;
}

} // namespace fixtures
