// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The histogram of a picture: how many pixels have each level of red, green, blue and luminance
// (Rec. 601 weights, as JPEG's YCbCr uses). Made once from a decoded bitmap on the decode
// service's worker and kept, immutable, with the decoded picture, so any thread may read it.
//
// A picture of more than SampledAbove pixels is counted on a regular grid (every second pixel
// of every second row, or sparser), so that the count never costs more than a fraction of the
// decode it follows; the shape it draws is the same.

#include <QImage>
#include <array>
#include <cstdint>

struct THistogram {
    using TChannel = std::array<uint32_t, 256>;
    TChannel Red {};
    TChannel Green {};
    TChannel Blue {};
    TChannel Luma {};
    uint64_t Pixels = 0; // the pixels counted; 0: no histogram
    int Step = 1;        // every Step-th pixel of every Step-th row was counted

    static constexpr uint64_t SampledAbove = uint64_t(4) << 20;

    bool IsEmpty() const { return Pixels == 0; }
    // The levels of the image's pixels; an empty histogram for a null image.
    static THistogram Of(const QImage& image, uint64_t sampledAbove = SampledAbove);
    bool operator==(const THistogram&) const = default;
};

// The luminance level of a colour, rounded, in the 16-bit fixed point libjpeg's colour
// conversion uses for the same weights.
inline uint8_t LumaOf(int red, int green, int blue)
{
    return static_cast<uint8_t>((red * 19595 + green * 38470 + blue * 7471 + 32768) >> 16);
}
