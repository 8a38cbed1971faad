// SPDX-License-Identifier: GPL-2.0-or-later
#include "ImageMetadata_p.h"

#include <QtEndian>
#include <cstring>
#include <memory>
#include <zlib.h>

namespace {

bool StartsWith(const char* data, qsizetype size, const char* prefix, qsizetype length)
{
    return size >= length && std::memcmp(data, prefix, static_cast<size_t>(length)) == 0;
}

} // namespace

QByteArray Inflated(const char* data, qsizetype size, qsizetype limit, TDeflated kind, bool* tooLong)
{
    if (tooLong)
        *tooLong = false;
    z_stream stream {};
    // zlib reads a gzip header when told so by 16 more window bits.
    if (inflateInit2(&stream, kind == dfGzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK)
        return QByteArray();
    QByteArray out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    while (status == Z_OK) {
        const qsizetype used = out.size();
        const qsizetype grown = std::min(limit + 1, std::max<qsizetype>(4096, used * 2));
        if (grown <= used) {
            if (tooLong)
                *tooLong = true;
            break;
        }
        out.resize(grown);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        stream.avail_out = static_cast<uInt>(grown - used);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(grown - stream.avail_out);
    }
    inflateEnd(&stream);
    if (out.size() > limit && tooLong)
        *tooLong = true;
    return status == Z_STREAM_END && out.size() <= limit ? out : QByteArray();
}

namespace {

// The profile of an iCCP chunk: a name of 1 to 79 bytes, a zero, the method (0: zlib), the
// compressed profile.
QByteArray IccpProfile(const char* data, qsizetype size)
{
    const auto* end = static_cast<const char*>(std::memchr(data, 0, static_cast<size_t>(std::min<qsizetype>(size, 80))));
    if (!end || end == data)
        return QByteArray();
    const qsizetype at = end - data + 1;
    if (at >= size || data[at] != 0)
        return QByteArray();
    return Inflated(data + at + 1, size - at - 1, MaxEmbeddedProfileBytes, dfZlib);
}

// A box of an ISO base media file: its type and where its payload lies.
struct TBox {
    uint32_t Type = 0;
    qsizetype Payload = 0;
    qsizetype End = 0;
};

constexpr uint32_t FourCC(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8
        | uint8_t(name[3]);
}

// The boxes between `from` and `to`, each within those bounds; a box that claims more ends the walk.
template <typename Visit>
void ForEachBox(const QByteArray& data, qsizetype from, qsizetype to, const Visit& visit)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    qsizetype at = from;
    while (to - at >= 8) {
        uint64_t size = qFromBigEndian<quint32>(bytes + at);
        const uint32_t type = qFromBigEndian<quint32>(bytes + at + 4);
        qsizetype header = 8;
        if (size == 1) {
            if (to - at < 16)
                return;
            size = qFromBigEndian<quint64>(bytes + at + 8);
            header = 16;
        } else if (size == 0) {
            size = uint64_t(to - at);
        }
        if (size < uint64_t(header) || size > uint64_t(to - at))
            return;
        const qsizetype end = at + static_cast<qsizetype>(size);
        if (!visit(TBox { type, at + header, end }))
            return;
        at = end;
    }
}

} // namespace

QByteArray ReadPngProfile(const QByteArray& data)
{
    const char* bytes = data.constData();
    qsizetype at = 8; // the signature
    while (data.size() - at >= 12) {
        const qsizetype length = qFromBigEndian<quint32>(bytes + at);
        const char* type = bytes + at + 4;
        if (length > data.size() - at - 12)
            break;
        if (std::memcmp(type, "iCCP", 4) == 0)
            return IccpProfile(bytes + at + 8, length);
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        at += length + 12;
    }
    return QByteArray();
}

QByteArray ReadWebPProfile(const QByteArray& data)
{
    const char* bytes = data.constData();
    if (!StartsWith(bytes, data.size(), "RIFF", 4) || data.size() < 12 || std::memcmp(bytes + 8, "WEBP", 4) != 0)
        return QByteArray();
    QByteArray profile;
    qsizetype at = 12;
    while (data.size() - at >= 8) {
        const qsizetype length = qFromLittleEndian<quint32>(bytes + at + 4);
        if (length > data.size() - at - 8)
            break;
        if (std::memcmp(bytes + at, "ICCP", 4) == 0 && length <= MaxEmbeddedProfileBytes)
            profile = QByteArray(bytes + at + 8, length);
        at += 8 + length + (length & 1); // chunks are padded to an even length
    }
    return profile;
}

// meta (a full box: 4 bytes of version and flags first) > iprp > ipco > irot or imir.
bool HeifTransformsItself(const QByteArray& data)
{
    bool found = false;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    ForEachBox(data, 0, data.size(), [&](const TBox& meta) {
        if (meta.Type != FourCC("meta"))
            return true;
        ForEachBox(data, meta.Payload + 4, meta.End, [&](const TBox& iprp) {
            if (iprp.Type != FourCC("iprp"))
                return true;
            ForEachBox(data, iprp.Payload, iprp.End, [&](const TBox& ipco) {
                if (ipco.Type != FourCC("ipco"))
                    return true;
                ForEachBox(data, ipco.Payload, ipco.End, [&](const TBox& property) {
                    // irot's one byte holds the turn in quarters, counter-clockwise.
                    if (property.Type == FourCC("imir")
                        || (property.Type == FourCC("irot") && property.End > property.Payload && (bytes[property.Payload] & 3) != 0))
                        found = true;
                    return !found;
                });
                return false;
            });
            return false;
        });
        return false;
    });
    return found;
}
