// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Builds small BMP files in memory, field by field, for tests of the bitmap reader.

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <array>
#include <cstdint>
#include <vector>

struct BmpLayout {
    int32_t Width = 1;
    int32_t Height = 1; // negative: rows stored top-down
    uint16_t BitCount = 24;
    QList<QRgb> Palette; // written as blue, green, red, 0
    // One value a pixel, top row first: a palette index, a 16- or 32-bit word, or a QRgb for 24 bits.
    std::vector<uint32_t> Pixels;
    // With masks the header says BI_BITFIELDS and the three masks follow it.
    std::array<uint32_t, 3> Masks {};
};

inline void AppendU16(QByteArray& data, uint16_t v)
{
    data.append(char(v & 0xff)).append(char(v >> 8));
}

inline void AppendU32(QByteArray& data, uint32_t v)
{
    AppendU16(data, uint16_t(v & 0xffff));
    AppendU16(data, uint16_t(v >> 16));
}

inline QByteArray MakeBmp(const BmpLayout& layout)
{
    const bool bitfields = layout.Masks != std::array<uint32_t, 3> {};
    const int32_t rows = layout.Height < 0 ? -layout.Height : layout.Height;
    const uint32_t stride = ((uint32_t(layout.Width) * layout.BitCount + 31) / 32) * 4;

    QByteArray pixels(qsizetype(stride) * rows, '\0');
    for (int32_t y = 0; y < rows && !layout.Pixels.empty(); ++y) {
        // Stored bottom-up unless the height is negative.
        char* row = pixels.data() + qsizetype(layout.Height < 0 ? y : rows - 1 - y) * stride;
        for (int32_t x = 0; x < layout.Width; ++x) {
            const uint32_t v = layout.Pixels[size_t(y) * layout.Width + x];
            switch (layout.BitCount) {
            case 1: row[x / 8] = char(row[x / 8] | ((v & 1) << (7 - x % 8))); break;
            case 4: row[x / 2] = char(row[x / 2] | ((v & 15) << (x % 2 ? 0 : 4))); break;
            case 8: row[x] = char(v); break;
            case 16: row[2 * x] = char(v); row[2 * x + 1] = char(v >> 8); break;
            case 24: row[3 * x] = char(qBlue(v)); row[3 * x + 1] = char(qGreen(v)); row[3 * x + 2] = char(qRed(v)); break;
            case 32: for (int i = 0; i < 4; ++i) row[4 * x + i] = char(v >> (8 * i)); break;
            }
        }
    }

    const uint32_t headers = 14 + 40 + (bitfields ? 12 : 0) + 4 * uint32_t(layout.Palette.size());
    QByteArray data;
    data.append("BM");
    AppendU32(data, headers + uint32_t(pixels.size())); // File size.
    AppendU32(data, 0); // Reserved.
    AppendU32(data, headers); // Offset of the pixels.
    AppendU32(data, 40); // Size of the info header.
    AppendU32(data, uint32_t(layout.Width));
    AppendU32(data, uint32_t(layout.Height));
    AppendU16(data, 1); // Planes.
    AppendU16(data, layout.BitCount);
    AppendU32(data, bitfields ? 3 : 0); // Compression: BI_BITFIELDS or BI_RGB.
    AppendU32(data, uint32_t(pixels.size())); // Size of the pixels.
    AppendU32(data, 2835); // Horizontal pixels per metre.
    AppendU32(data, 2835); // Vertical pixels per metre.
    AppendU32(data, uint32_t(layout.Palette.size())); // Colours used.
    AppendU32(data, 0); // Important colours: all.
    if (bitfields)
        for (uint32_t mask : layout.Masks)
            AppendU32(data, mask);
    for (QRgb c : layout.Palette) {
        data.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        data.append('\0');
    }
    return data + pixels;
}
