// SPDX-License-Identifier: GPL-2.0-or-later
#include "JPEGQuantize_p.h"

#include <algorithm>
#include <array>

namespace {

constexpr int CellCount = 32 * 64 * 32;

int CellOf(int red, int green, int blue) { return (red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3); }

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// One row of Floyd-Steinberg error diffusion over Channels components. errors holds two rows
// of Channels values a pixel, with a pixel of margin at each end: the errors for this row, then
// those gathered for the next; they are sixteen times the error. read(x, values) gives the
// pixel's components; choose(values, chosen) returns the index it becomes and sets the
// components of that entry.
template <int Channels, typename Read, typename Choose>
void DiffuseRow(int width, bool leftToRight, std::vector<int>& errors, uint8_t* indices, Read read, Choose choose)
{
    const int rowLength = (width + 2) * Channels;
    int* current = errors.data();
    int* next = errors.data() + rowLength;
    const int step = leftToRight ? 1 : -1;
    for (int n = 0, x = leftToRight ? 0 : width - 1; n < width; ++n, x += step) {
        std::array<int, Channels> values;
        read(x, values.data());
        int* here = current + (x + 1) * Channels;
        for (int c = 0; c < Channels; ++c)
            values[c] = Clamp(values[c] + ((here[c] + 8) >> 4));
        std::array<int, Channels> chosen;
        indices[x] = static_cast<uint8_t>(choose(values.data(), chosen.data()));
        int* below = next + (x + 1) * Channels;
        for (int c = 0; c < Channels; ++c) {
            const int error = values[c] - chosen[c];
            here[step * Channels + c] += error * 7;
            below[-step * Channels + c] += error * 3;
            below[c] += error * 5;
            below[step * Channels + c] += error;
        }
    }
    std::copy(next, next + rowLength, current);
    std::fill(next, next + rowLength, 0);
}

} // namespace

// --- The histogram and the palette ---

struct TColorHistogram::Box {
    std::array<int, 3> Low;  // cell coordinates: red 0-31, green 0-63, blue 0-31
    std::array<int, 3> High;
    uint64_t Count = 0;
    std::array<double, 3> Mean {};
    std::array<double, 3> Spread {}; // per component: the sum of squared distances from the mean
    double Error = 0;                // the sum of the three

    bool CanBeCut() const { return Low != High; }
};

TColorHistogram::TColorHistogram()
    : FCount(CellCount, 0)
    , FSum(size_t(CellCount) * 3, 0)
{
}

int64_t TColorHistogram::Bytes() { return int64_t(CellCount) * (sizeof(uint32_t) + 3 * sizeof(uint64_t)); }

void TColorHistogram::AddRow(const uint8_t* bgr, int width)
{
    for (int x = 0; x < width; ++x, bgr += 3) {
        const int cell = CellOf(bgr[2], bgr[1], bgr[0]);
        // A count that would wrap stops growing; the sums keep the colour's mean close.
        if (FCount[cell] != UINT32_MAX)
            ++FCount[cell];
        uint64_t* sum = &FSum[size_t(cell) * 3];
        sum[0] += bgr[2];
        sum[1] += bgr[1];
        sum[2] += bgr[0];
    }
}

// Shrinks the box to the cells that hold pixels and computes its count, mean and spread. The
// spread counts each cell's pixels at the mean colour of the cell.
void TColorHistogram::Measure(Box& box) const
{
    std::array<int, 3> low { 63, 63, 63 }, high { 0, 0, 0 };
    std::array<double, 3> sum {}, squares {};
    uint64_t count = 0;
    for (int r = box.Low[0]; r <= box.High[0]; ++r)
        for (int g = box.Low[1]; g <= box.High[1]; ++g)
            for (int b = box.Low[2]; b <= box.High[2]; ++b) {
                const int cell = r << 11 | g << 5 | b;
                const uint32_t n = FCount[cell];
                if (n == 0)
                    continue;
                const std::array<int, 3> at { r, g, b };
                for (int c = 0; c < 3; ++c) {
                    low[c] = std::min(low[c], at[c]);
                    high[c] = std::max(high[c], at[c]);
                    const double mean = double(FSum[size_t(cell) * 3 + c]) / n;
                    sum[c] += mean * n;
                    squares[c] += mean * mean * n;
                }
                count += n;
            }
    box.Count = count;
    if (count == 0)
        return;
    box.Low = low;
    box.High = high;
    box.Error = 0;
    for (int c = 0; c < 3; ++c) {
        box.Mean[c] = sum[c] / double(count);
        box.Spread[c] = std::max(0.0, squares[c] - sum[c] * box.Mean[c]);
        box.Error += box.Spread[c];
    }
}

QList<QRgb> TColorHistogram::Palette(int maxColors) const
{
    std::vector<Box> boxes;
    Box all;
    all.Low = { 0, 0, 0 };
    all.High = { 31, 63, 31 };
    Measure(all);
    if (all.Count == 0)
        return { qRgb(0, 0, 0) };
    boxes.push_back(all);
    while (int(boxes.size()) < maxColors) {
        Box* worst = nullptr;
        for (Box& box : boxes)
            if (box.CanBeCut() && box.Error > 0 && (!worst || box.Error > worst->Error))
                worst = &box;
        if (!worst)
            break;
        // Across the component that spreads most, where half of the pixels lie below.
        int axis = 0;
        for (int c = 1; c < 3; ++c)
            if (worst->High[c] > worst->Low[c] && (worst->High[axis] == worst->Low[axis] || worst->Spread[c] > worst->Spread[axis]))
                axis = c;
        std::array<uint64_t, 64> perPlane {};
        for (int r = worst->Low[0]; r <= worst->High[0]; ++r)
            for (int g = worst->Low[1]; g <= worst->High[1]; ++g)
                for (int b = worst->Low[2]; b <= worst->High[2]; ++b) {
                    const std::array<int, 3> at { r, g, b };
                    perPlane[at[axis]] += FCount[r << 11 | g << 5 | b];
                }
        int cut = worst->Low[axis];
        uint64_t below = perPlane[cut];
        while (cut + 1 < worst->High[axis] && below * 2 < worst->Count)
            below += perPlane[++cut];
        Box upper = *worst;
        worst->High[axis] = cut;
        upper.Low[axis] = cut + 1;
        Measure(*worst);
        Measure(upper);
        boxes.push_back(upper);
    }
    QList<QRgb> colors;
    for (const Box& box : boxes)
        colors.append(qRgb(Clamp(int(box.Mean[0] + 0.5)), Clamp(int(box.Mean[1] + 0.5)), Clamp(int(box.Mean[2] + 0.5))));
    return colors;
}

// --- Mapping onto a palette ---

TPaletteDither::TPaletteDither(const QList<QRgb>& palette, int width)
    : FNearest(64 * 64 * 64, -1)
    , FErrors(size_t(width + 2) * 3 * 2, 0)
    , FWidth(width)
{
    for (QRgb color : palette) {
        FPalette.push_back(qRed(color));
        FPalette.push_back(qGreen(color));
        FPalette.push_back(qBlue(color));
    }
    if (FPalette.empty())
        FPalette.assign(3, 0);
}

int TPaletteDither::Nearest(int red, int green, int blue)
{
    const int cell = (red >> 2) << 12 | (green >> 2) << 6 | (blue >> 2);
    if (FNearest[cell] >= 0)
        return FNearest[cell];
    const int r = (red & ~3) + 2, g = (green & ~3) + 2, b = (blue & ~3) + 2;
    int best = 0;
    int bestDistance = INT32_MAX;
    for (size_t i = 0; i < FPalette.size() / 3; ++i) {
        const int dr = FPalette[3 * i] - r, dg = FPalette[3 * i + 1] - g, db = FPalette[3 * i + 2] - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    FNearest[cell] = int16_t(best);
    return best;
}

void TPaletteDither::MapRow(const uint8_t* bgr, uint8_t* indices)
{
    DiffuseRow<3>(
        FWidth, FLeftToRight, FErrors, indices,
        [&](int x, int* values) {
            values[0] = bgr[3 * x + 2];
            values[1] = bgr[3 * x + 1];
            values[2] = bgr[3 * x];
        },
        [&](const int* values, int* chosen) {
            const int index = Nearest(values[0], values[1], values[2]);
            std::copy_n(&FPalette[size_t(index) * 3], 3, chosen);
            return index;
        });
    FLeftToRight = !FLeftToRight;
}

// --- Gray levels ---

namespace {

int GrayLevel(int index) { return (index * 255 + (ReducedColors - 1) / 2) / (ReducedColors - 1); }

} // namespace

QList<QRgb> GrayLevels()
{
    QList<QRgb> levels;
    for (int i = 0; i < ReducedColors; ++i)
        levels.append(qRgb(GrayLevel(i), GrayLevel(i), GrayLevel(i)));
    return levels;
}

TGrayDither::TGrayDither(int width)
    : FErrors(size_t(width + 2) * 2, 0)
    , FWidth(width)
{
}

void TGrayDither::MapRow(const uint8_t* bgr, uint8_t* indices)
{
    DiffuseRow<1>(
        FWidth, FLeftToRight, FErrors, indices,
        [&](int x, int* values) {
            const uint8_t* p = bgr + 3 * x;
            values[0] = (19595 * p[2] + 38470 * p[1] + 7471 * p[0] + 32768) >> 16;
        },
        [](const int* values, int* chosen) {
            const int index = (values[0] * (ReducedColors - 1) + 127) / 255;
            chosen[0] = GrayLevel(index);
            return index;
        });
    FLeftToRight = !FLeftToRight;
}
