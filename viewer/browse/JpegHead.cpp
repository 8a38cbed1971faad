// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/JpegHead.h"

#include <QFile>

namespace {

constexpr uint8_t MarkerStart = 0xFF;
constexpr uint8_t StartOfImage = 0xD8;
constexpr uint8_t EndOfImage = 0xD9;
constexpr uint8_t StartOfScan = 0xDA;
constexpr uint8_t App1 = 0xE1;
// Segments looked at before the first scan; a camera's file has a handful. More is no picture of
// ours, and the count bounds the work a crafted file can cause.
constexpr int MaxSegments = 64;
// Fill bytes (0xFF) allowed before one marker.
constexpr int MaxFillBytes = 64;
// "Exif" and two zero bytes open the APP1 segment that holds the EXIF block; the namespace and a
// zero byte the one that holds the XMP packet.
const QByteArray ExifSignature("Exif\0\0", 6);
const QByteArray XmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);

// The code of the next marker, or -1 when the bytes are no marker or the file ends.
int NextMarker(QFile& file)
{
    char byte = 0;
    if (!file.getChar(&byte) || uint8_t(byte) != MarkerStart)
        return -1;
    for (int fill = 0; fill <= MaxFillBytes; ++fill) {
        if (!file.getChar(&byte))
            return -1;
        if (uint8_t(byte) != MarkerStart)
            return uint8_t(byte) == 0 ? -1 : uint8_t(byte);
    }
    return -1;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool IsStandalone(int marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// The rest of the payload after its signature, the signature first; empty when it cannot be read.
QByteArray ReadPayload(QFile& file, const QByteArray& signature, qsizetype length)
{
    const QByteArray rest = file.read(length - signature.size());
    return rest.size() == length - signature.size() ? signature + rest : QByteArray();
}

} // namespace

TMetadataBlocks ReadJpegHead(QFile& file, TJpegHeadPart part)
{
    TMetadataBlocks blocks;
    char start[2];
    if (file.read(start, 2) != 2 || uint8_t(start[0]) != MarkerStart || uint8_t(start[1]) != StartOfImage)
        return blocks;
    const auto done = [&] { return !blocks.Exif.isEmpty() && (part == TJpegHeadPart::Exif || !blocks.Xmp.isEmpty()); };
    for (int segment = 0; segment < MaxSegments && !done(); ++segment) {
        const int marker = NextMarker(file);
        if (marker < 0 || marker == StartOfScan || marker == EndOfImage)
            break;
        if (IsStandalone(marker))
            continue;
        uchar length[2];
        if (file.read(reinterpret_cast<char*>(length), 2) != 2)
            break;
        const qsizetype payloadLength = (length[0] << 8 | length[1]) - 2;
        if (payloadLength < 0)
            break;
        const qsizetype payloadStart = file.pos();
        if (marker == App1) {
            const QByteArray head = file.read(std::min(payloadLength, XmpSignature.size()));
            if (blocks.Exif.isEmpty() && head.startsWith(ExifSignature)) {
                file.seek(payloadStart + ExifSignature.size());
                blocks.Exif = ReadPayload(file, ExifSignature, payloadLength);
            } else if (part == TJpegHeadPart::ExifAndXmp && blocks.Xmp.isEmpty() && head == XmpSignature) {
                blocks.Xmp = ReadPayload(file, XmpSignature, payloadLength);
            }
        }
        if (!file.seek(payloadStart + payloadLength))
            break;
    }
    return blocks;
}
