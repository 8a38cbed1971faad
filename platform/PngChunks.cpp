// SPDX-License-Identifier: GPL-2.0-or-later
#include "PngChunks_p.h"

#include <QtEndian>
#include <cstring>

namespace {

// Each chunk: a 4-byte big-endian length, a 4-byte type, the data, a 4-byte checksum.
constexpr qsizetype Signature = 8, Framing = 12;

// Calls visit(position, length, type) for each chunk that fits the data, in order, until it
// returns false or the IEND chunk has been visited.
template <typename Visit>
void ForEachChunk(const uchar* data, qsizetype size, const Visit& visit)
{
    qsizetype position = Signature;
    while (size - position >= Framing) {
        const quint32 length = qFromBigEndian<quint32>(data + position);
        if (length > quint64(size - position - Framing))
            return;
        const char* type = reinterpret_cast<const char*>(data + position + 4);
        if (!visit(position, qsizetype(length), type) || std::memcmp(type, "IEND", 4) == 0)
            return;
        position += Framing + qsizetype(length);
    }
}

const uchar* Bytes(const QByteArray& png) { return reinterpret_cast<const uchar*>(png.constData()); }

} // namespace

bool PngChunksFit(const uchar* data, qsizetype size)
{
    qsizetype position = Signature;
    while (size - position >= 8) {
        const quint32 length = qFromBigEndian<quint32>(data + position);
        if (length > quint64(size - position - 8) || size - position - 8 - qsizetype(length) < 4)
            return false;
        if (std::memcmp(data + position + 4, "IEND", 4) == 0)
            return true;
        position += Framing + qsizetype(length);
    }
    return true;
}

QByteArray PngChunkBeforeImage(const QByteArray& png, const char* type)
{
    QByteArray payload;
    ForEachChunk(Bytes(png), png.size(), [&](qsizetype at, qsizetype length, const char* chunk) {
        if (std::memcmp(chunk, "IDAT", 4) == 0)
            return false;
        if (std::memcmp(chunk, type, 4) != 0)
            return true;
        payload = QByteArray(png.constData() + at + 8, length);
        return false;
    });
    return payload;
}

QByteArray PngWithoutChunks(const QByteArray& png, const char* type)
{
    QByteArray out = png.left(Signature);
    qsizetype kept = Signature;
    ForEachChunk(Bytes(png), png.size(), [&](qsizetype at, qsizetype length, const char* chunk) {
        if (std::memcmp(chunk, type, 4) == 0) {
            out += png.mid(kept, at - kept);
            kept = at + Framing + length;
        }
        return true;
    });
    return out + png.mid(kept);
}
