// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: colour reduction that the decoder does itself, for the pictures the library does not
// quantise (four-component CMYK and YCCK files): an adaptive palette of at most 236 colours
// chosen from a histogram of the picture, Floyd-Steinberg error diffusion onto a palette, and
// 236 gray levels from the luminance with error diffusion. Rows are blue, green, red, as in a
// 24-bit bitmap.

#include <QList>
#include <QRgb>
#include <cstdint>
#include <vector>

// The number of colours or gray levels an 8-bit decode uses.
constexpr int ReducedColors = 236;

// Counts the colours of a picture, row by row, and chooses the palette that serves them best.
class TColorHistogram {
public:
    TColorHistogram();
    void AddRow(const uint8_t* bgr, int width);
    // At most maxColors colours. The colour space is cut into boxes, each time cutting the box
    // whose colours lie farthest from their mean (the largest sum of squared distances) across
    // its widest spread, where half of its pixels lie on either side; each box gives the mean
    // of the colours in it.
    QList<QRgb> Palette(int maxColors) const;
    // The memory it holds.
    static int64_t Bytes();

private:
    struct Box;
    void Measure(Box& box) const;

    // One cell per colour of 5 bits red, 6 bits green, 5 bits blue: the number of pixels and
    // the sums of their exact components.
    std::vector<uint32_t> FCount;
    std::vector<uint64_t> FSum; // red, green, blue per cell
};

// Maps rows of blue, green, red onto a palette with Floyd-Steinberg error diffusion, row by
// row in alternating directions. The nearest entry is found once per cell of 6 bits a
// component and kept.
class TPaletteDither {
public:
    TPaletteDither(const QList<QRgb>& palette, int width);
    void MapRow(const uint8_t* bgr, uint8_t* indices);

private:
    int Nearest(int red, int green, int blue);

    std::vector<int> FPalette; // red, green, blue per entry
    std::vector<int16_t> FNearest;
    std::vector<int> FErrors; // two rows of three components, with a pixel of margin each side
    int FWidth;
    bool FLeftToRight = true;
};

// The 236 gray levels of an 8-bit gray decode, evenly spread from black to white.
QList<QRgb> GrayLevels();

// Maps rows of blue, green, red to the indices of GrayLevels from their luminance (the JFIF
// weights), with Floyd-Steinberg error diffusion in alternating directions.
class TGrayDither {
public:
    explicit TGrayDither(int width);
    void MapRow(const uint8_t* bgr, uint8_t* indices);

private:
    std::vector<int> FErrors; // two rows, with a pixel of margin each side
    int FWidth;
    bool FLeftToRight = true;
};
