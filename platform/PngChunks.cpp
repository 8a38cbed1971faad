// SPDX-License-Identifier: GPL-2.0-or-later
#include "PngChunks_p.h"

#include <QtEndian>
#include <cstring>

bool PngChunksFit(const uchar* data, qsizetype size)
{
    // Each chunk: a 4-byte big-endian length, a 4-byte type, the data, a 4-byte checksum.
    constexpr qsizetype Signature = 8, Framing = 12;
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
