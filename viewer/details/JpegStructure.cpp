// SPDX-License-Identifier: GPL-2.0-or-later
#include "details/JpegStructure.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The order in which a DQT segment lists the 64 coefficients.
constexpr uint8_t NaturalOrder[64] = { 0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40,
    48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59,
    52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63 };

// The example tables of the JPEG standard (its annex K), which libjpeg scales by the quality.
constexpr uint16_t LuminanceBase[64] = { 16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16,
    24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104,
    113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99 };
constexpr uint16_t ChrominanceBase[64] = { 17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56,
    99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99 };

constexpr uint8_t Soi = 0xD8, Eoi = 0xD9, Sos = 0xDA, Dqt = 0xDB, Dri = 0xDD, App0 = 0xE0, App1 = 0xE1,
                  App14 = 0xEE, Dht = 0xC4, Dac = 0xCC;

uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

bool IsFrame(uint8_t marker) { return marker >= 0xC0 && marker <= 0xCF && marker != Dht && marker != 0xC8 && marker != Dac; }

void ReadFrame(TJpegStructure& s, uint8_t marker, const uint8_t* p, size_t length)
{
    if (s.HasFrame || length < 6)
        return;
    const unsigned process = marker & 0x0F;
    s.Arithmetic = process >= 8;
    s.Hierarchical = (process & 4) != 0; // SOF5 to SOF7, SOF13 to SOF15
    switch (process & 3) {
    case 0: s.Coding = marker == 0xC0 ? TJpegCoding::Baseline : TJpegCoding::Extended; break;
    case 1: s.Coding = TJpegCoding::Extended; break;
    case 2: s.Coding = TJpegCoding::Progressive; break;
    default: s.Coding = TJpegCoding::Lossless; break;
    }
    s.HasFrame = true;
    s.Precision = p[0];
    s.Height = Be16(p + 1);
    s.Width = Be16(p + 3);
    const size_t count = p[5];
    for (size_t i = 0; i < count && 6 + 3 * i + 3 <= length; ++i) {
        const uint8_t* c = p + 6 + 3 * i;
        s.Components.push_back({ c[0], uint8_t(c[1] >> 4), uint8_t(c[1] & 0x0F), uint8_t(c[2] & 3) });
    }
}

void ReadTables(TJpegStructure& s, const uint8_t* p, size_t length)
{
    size_t at = 0;
    while (at < length) {
        const bool wide = p[at] >> 4 != 0;
        const unsigned id = p[at] & 0x0F;
        const size_t bytes = wide ? 128 : 64;
        if (at + 1 + bytes > length || id > 3)
            return;
        TQuantTable table {};
        for (size_t k = 0; k < 64; ++k)
            table[NaturalOrder[k]] = wide ? Be16(p + at + 1 + 2 * k) : p[at + 1 + k];
        // The first table of each number counts: a later one serves later scans only.
        if (!s.Tables[id])
            s.Tables[id] = table;
        at += 1 + bytes;
    }
}

void ReadApplication(TJpegStructure& s, uint8_t marker, const uint8_t* p, size_t length)
{
    if (marker == App0 && length >= 12 && std::memcmp(p, "JFIF\0", 5) == 0 && !s.Jfif)
        s.Jfif = TJfifDensity { p[7], Be16(p + 8), Be16(p + 10) };
    else if (marker == App1 && length >= 6 && std::memcmp(p, "Exif\0\0", 6) == 0 && s.ExifPayload.isEmpty())
        s.ExifPayload = QByteArray(reinterpret_cast<const char*>(p), qsizetype(length));
    else if (marker == App14 && length >= 12 && std::memcmp(p, "Adobe", 5) == 0 && !s.AdobeTransform)
        s.AdobeTransform = p[11];
}

// The position after the entropy-coded data that starts at `at`: at the next marker that is
// no restart marker, or at the end.
size_t SkipEntropyData(const uint8_t* data, size_t size, size_t at)
{
    while (at + 1 < size) {
        const void* found = std::memchr(data + at, 0xFF, size - at - 1);
        if (!found)
            return size;
        at = size_t(static_cast<const uint8_t*>(found) - data);
        const uint8_t next = data[at + 1];
        if (next == 0x00 || next == 0xFF || (next >= 0xD0 && next <= 0xD7)) {
            at += next == 0xFF ? 1 : 2;
            continue;
        }
        return at;
    }
    return size;
}

} // namespace

TJpegStructure ReadJpegStructure(const uint8_t* data, size_t size)
{
    TJpegStructure s;
    if (!data || size < 4 || data[0] != 0xFF || data[1] != Soi)
        return s;
    size_t at = 2;
    while (at + 1 < size) {
        if (data[at] != 0xFF) {
            // Bytes between segments: the file is damaged here; look for the next marker.
            at = SkipEntropyData(data, size, at);
            continue;
        }
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {
            ++at; // a fill byte
            continue;
        }
        at += 2;
        if (marker == Eoi) {
            s.Complete = true;
            break;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == Soi)
            continue;
        if (at + 2 > size)
            break;
        const size_t length = Be16(data + at);
        if (length < 2 || at + length > size)
            break;
        const uint8_t* payload = data + at + 2;
        const size_t payloadLength = length - 2;
        if (IsFrame(marker))
            ReadFrame(s, marker, payload, payloadLength);
        else if (marker == Dqt)
            ReadTables(s, payload, payloadLength);
        else if (marker == Dri && payloadLength >= 2 && s.Scans == 0)
            s.RestartInterval = Be16(payload);
        else if (marker >= App0 && marker <= 0xEF)
            ReadApplication(s, marker, payload, payloadLength);
        at += length;
        if (marker == Sos) {
            ++s.Scans;
            at = SkipEntropyData(data, size, at);
        }
    }
    return s;
}

TQuantTable IjgTable(int quality, bool chrominance)
{
    quality = std::clamp(quality, 1, 100);
    const long scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    const uint16_t* base = chrominance ? ChrominanceBase : LuminanceBase;
    TQuantTable table {};
    for (int i = 0; i < 64; ++i)
        table[i] = uint16_t(std::clamp<long>((base[i] * scale + 50) / 100, 1, 255));
    return table;
}

std::optional<int> TJpegStructure::Quality() const
{
    // The luminance table is the one of the first component; chrominance that of the second.
    const auto tableOf = [this](size_t component) -> const std::optional<TQuantTable>& {
        static const std::optional<TQuantTable> none;
        return component < Components.size() ? Tables[Components[component].Table] : none;
    };
    const std::optional<TQuantTable>& luminance = Components.empty() ? Tables[0] : tableOf(0);
    const std::optional<TQuantTable>& chrominance = tableOf(1);
    if (!luminance)
        return std::nullopt;
    const bool withChrominance = chrominance && &*chrominance != &*luminance;
    int best = 0;
    long bestDistance = -1;
    for (int quality = 1; quality <= 100; ++quality) {
        long distance = 0;
        const TQuantTable lum = IjgTable(quality, false);
        const TQuantTable chroma = IjgTable(quality, true);
        for (int i = 0; i < 64; ++i) {
            distance += std::labs(long((*luminance)[i]) - lum[i]);
            if (withChrominance)
                distance += std::labs(long((*chrominance)[i]) - chroma[i]);
        }
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = quality;
        }
    }
    return best;
}

QString TJpegStructure::Subsampling() const
{
    if (!HasFrame || Components.empty())
        return QString();
    if (Components.size() == 1)
        return QStringLiteral("4:0:0");
    const TJpegComponent& y = Components[0];
    bool plainChroma = Components.size() == 3;
    for (size_t i = 1; i < Components.size(); ++i)
        plainChroma = plainChroma && Components[i].H == 1 && Components[i].V == 1;
    if (plainChroma && y.H >= 1 && y.V >= 1 && y.H <= 4 && y.V <= 2 && 4 % y.H == 0) {
        // J = 4 luma samples a row; a = chroma samples in the first row; b = in the second.
        const int a = 4 / y.H;
        const int b = y.V == 1 ? a : 0;
        return QStringLiteral("4:%1:%2").arg(a).arg(b);
    }
    QStringList factors;
    for (const TJpegComponent& c : Components)
        factors << QStringLiteral("%1x%2").arg(c.H).arg(c.V);
    return factors.join(QLatin1Char(' '));
}
