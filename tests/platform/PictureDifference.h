// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How far one drawing of a picture is from another, as the metafile figures measure it: both are
// put on white, turned to gray, blurred (a Gaussian of two pixels, so that antialiasing, a pixel's
// shift and the hinting of a different font weigh little), and the mean absolute difference of the
// gray levels is taken, 0 to 255. Header-only, shared by the metafile tests and the measuring tool.

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace picturediff {

// The picture on white, in gray levels of 0 to 255, one float per pixel.
inline std::vector<float> GrayOnWhite(const QImage& image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    std::vector<float> gray(size_t(flat.width()) * size_t(flat.height()));
    for (int y = 0; y < flat.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
        for (int x = 0; x < flat.width(); ++x)
            gray[size_t(y) * size_t(flat.width()) + size_t(x)] = float(qGray(line[x]));
    }
    return gray;
}

// A separable Gaussian blur of the given sigma, the edges repeated.
inline void Blur(std::vector<float>& plane, int width, int height, double sigma = 2.0)
{
    const int radius = int(std::ceil(3 * sigma));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[size_t(i + radius)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (float& k : kernel)
        k /= sum;
    std::vector<float> pass(plane.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float v = 0;
            for (int i = -radius; i <= radius; ++i)
                v += kernel[size_t(i + radius)] * plane[size_t(y) * width + std::clamp(x + i, 0, width - 1)];
            pass[size_t(y) * width + x] = v;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float v = 0;
            for (int i = -radius; i <= radius; ++i)
                v += kernel[size_t(i + radius)] * pass[size_t(std::clamp(y + i, 0, height - 1)) * width + x];
            plane[size_t(y) * width + x] = v;
        }
}

// The blurred gray mean difference of two pictures of the same size; 255 when the sizes differ.
inline double BlurredGrayDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    std::vector<float> ga = GrayOnWhite(a), gb = GrayOnWhite(b);
    Blur(ga, a.width(), a.height());
    Blur(gb, b.width(), b.height());
    double total = 0;
    for (size_t i = 0; i < ga.size(); ++i)
        total += std::abs(double(ga[i]) - double(gb[i]));
    return total / double(ga.size());
}

} // namespace picturediff
