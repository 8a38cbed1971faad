// SPDX-License-Identifier: GPL-2.0-or-later
#include "ScanFilter.h"

#include "JPEGImage.h"
#include "Streams.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>

namespace {

constexpr uint8_t SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, SOF2 = 0xC2, TEM = 0x01;

bool IsRestart(uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }
// Start-of-frame markers: C0 to CF but for DHT (C4), JPG (C8) and DAC (CC).
bool IsFrame(uint8_t marker) { return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC; }

class TReader {
public:
    TReader(const uint8_t* data, size_t size)
        : FData(data)
        , FSize(size)
    {
    }

    size_t Position() const { return FPosition; }
    // The marker at the position, past fill bytes; 0 when there is none.
    uint8_t NextMarker()
    {
        if (FPosition >= FSize || FData[FPosition] != 0xFF)
            return 0;
        while (FPosition + 1 < FSize && FData[FPosition + 1] == 0xFF)
            ++FPosition;
        if (FPosition + 1 >= FSize)
            return 0;
        FPosition += 2;
        return FData[FPosition - 1];
    }
    // The length of the segment whose length field is at the position (the field's two bytes
    // included); 0 when it is shorter than its field or runs past the end.
    size_t SegmentLength() const
    {
        if (FPosition + 2 > FSize)
            return 0;
        const size_t length = size_t(FData[FPosition]) << 8 | FData[FPosition + 1];
        return length >= 2 && FPosition + length <= FSize ? length : 0;
    }
    const uint8_t* At(size_t position) const { return FData + position; }
    void Skip(size_t count) { FPosition += count; }
    // Moves past entropy-coded data to the next marker: a 0xFF followed by neither a stuffed
    // zero nor a restart marker. False when the data runs to the end.
    bool SkipEntropyData()
    {
        for (;;) {
            const void* found = std::memchr(FData + FPosition, 0xFF, FSize - FPosition);
            if (!found)
                return false;
            FPosition = size_t(static_cast<const uint8_t*>(found) - FData);
            if (FPosition + 1 >= FSize)
                return false;
            const uint8_t next = FData[FPosition + 1];
            if (next != 0x00 && !IsRestart(next))
                return true; // a marker, or a fill byte before one
            FPosition += 2;
        }
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPosition = 0;
};

// The ids of the components a frame samples at its full resolution; empty for a damaged frame.
std::set<uint8_t> FullResolutionComponents(const uint8_t* segment, size_t length)
{
    // Length, precision, height, width, component count, then three bytes a component.
    if (length < 8)
        return {};
    const size_t count = segment[7];
    if (count == 0 || length != 8 + 3 * count)
        return {};
    int maxH = 0, maxV = 0;
    for (size_t i = 0; i < count; ++i) {
        maxH = std::max(maxH, segment[9 + 3 * i] >> 4);
        maxV = std::max(maxV, segment[9 + 3 * i] & 15);
    }
    std::set<uint8_t> ids;
    for (size_t i = 0; i < count; ++i)
        if ((segment[9 + 3 * i] >> 4) == maxH && (segment[9 + 3 * i] & 15) == maxV)
            ids.insert(segment[8 + 3 * i]);
    return ids;
}

// Whether a scan header carries only AC coefficients of full-resolution components.
bool UnreadAtOneEighth(const uint8_t* segment, size_t length, const std::set<uint8_t>& full)
{
    // Length, component count, two bytes a component, then Ss, Se, Ah/Al.
    if (length < 3)
        return false;
    const size_t count = segment[2];
    if (count == 0 || length != 6 + 2 * count)
        return false;
    const uint8_t spectralStart = segment[3 + 2 * count];
    if (spectralStart == 0)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!full.count(segment[3 + 2 * i]))
            return false;
    return true;
}

} // namespace

std::optional<QByteArray> WithoutScansUnreadAtOneEighth(const char* data, size_t size)
{
    TReader reader(reinterpret_cast<const uint8_t*>(data), size);
    if (reader.NextMarker() != SOI)
        return std::nullopt;
    QByteArray kept;
    kept.reserve(qsizetype(size));
    kept.append(data, 2);
    std::set<uint8_t> full;
    bool progressive = false, left = false;
    for (;;) {
        const size_t start = reader.Position();
        const uint8_t marker = reader.NextMarker();
        if (marker == EOI) {
            kept.append(data + start, qsizetype(reader.Position() - start));
            break;
        }
        if (marker == 0 || marker == SOI || marker == TEM || IsRestart(marker))
            return std::nullopt;
        const size_t length = reader.SegmentLength();
        if (length == 0)
            return std::nullopt;
        const uint8_t* segment = reader.At(reader.Position());
        if (IsFrame(marker)) {
            if (marker != SOF2 || progressive)
                return std::nullopt;
            progressive = true;
            full = FullResolutionComponents(segment, length);
            if (full.empty())
                return std::nullopt;
        }
        reader.Skip(length);
        if (marker != SOS) {
            kept.append(data + start, qsizetype(reader.Position() - start));
            continue;
        }
        if (!progressive || !reader.SkipEntropyData())
            return std::nullopt;
        if (UnreadAtOneEighth(segment, length, full))
            left = true;
        else
            kept.append(data + start, qsizetype(reader.Position() - start));
    }
    if (!left)
        return std::nullopt;
    return kept;
}

std::optional<QByteArray> FirstScanOnly(const char* data, size_t size)
{
    TReader reader(reinterpret_cast<const uint8_t*>(data), size);
    if (reader.NextMarker() != SOI)
        return std::nullopt;
    bool progressive = false;
    for (;;) {
        const uint8_t marker = reader.NextMarker();
        if (marker == 0 || marker == EOI || marker == SOI || marker == TEM || IsRestart(marker))
            return std::nullopt;
        const size_t length = reader.SegmentLength();
        if (length == 0)
            return std::nullopt;
        if (IsFrame(marker)) {
            if (marker != SOF2 || progressive)
                return std::nullopt;
            progressive = true;
        }
        reader.Skip(length);
        if (marker != SOS)
            continue;
        // The scan's data runs to the next marker; a file cut short inside it ends there.
        if (!progressive)
            return std::nullopt;
        const size_t end = reader.SkipEntropyData() ? reader.Position() : size;
        QByteArray first(data, qsizetype(end));
        first.append("\xFF\xD9", 2);
        return first;
    }
}

std::unique_ptr<TJPEGImage> DecodedAtOneEighth(const QByteArray& filtered, const std::atomic<bool>* stop)
{
    TMemoryStream stream;
    stream.WriteBuffer(filtered.constData(), filtered.size());
    stream.SetPosition(0);
    auto quick = std::make_unique<TJPEGImage>();
    quick->ReadFromStream(stream);
    quick->SetPixelFormat(Format24Bit);
    quick->SetGrayscale(false);
    quick->SetPerformance(PreferQuality);
    quick->SetScale(ScaleEighth);
    quick->SetBlockSmoothing(false);
    quick->SetCancelFlag(stop);
    quick->DecodedBitmap();
    quick->SetCancelFlag(nullptr);
    return quick;
}
