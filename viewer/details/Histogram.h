#pragma once
// The histogram of a picture: how many pixels have each level of red, green, blue and luminance
// (Rec. 601 weights, as JPEG's YCbCr uses). Made once from a decoded bitmap on the decode
// service's worker and kept, immutable, with the decoded picture, so any thread may read it.

#include <QImage>
#include <array>
#include <cstdint>

struct THistogram {
    using TChannel = std::array<uint32_t, 256>;
    TChannel Red {};
    TChannel Green {};
    TChannel Blue {};
    TChannel Luma {};
    uint64_t Pixels = 0; // 0: no histogram

    bool IsEmpty() const { return Pixels == 0; }
    // The levels of every pixel of the image; an empty histogram for a null image.
    static THistogram Of(const QImage& image);
    bool operator==(const THistogram&) const = default;
};

// The luminance level of a colour, rounded.
inline uint8_t LumaOf(int red, int green, int blue)
{
    return static_cast<uint8_t>((red * 299 + green * 587 + blue * 114 + 500) / 1000);
}
