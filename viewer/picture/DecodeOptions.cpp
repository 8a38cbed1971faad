// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/DecodeOptions.h"

#include <algorithm>
#include <bit>

int DenominatorOf(TJPEGScale scale) { return 1 << scale; }

TJPEGScale ScaleOf(int denominator)
{
    const int shift = std::bit_width(unsigned(std::clamp(denominator, 1, 8))) - 1;
    return static_cast<TJPEGScale>(shift);
}

TDecodeOptions TDecodeOptions::Of(const TJPEGImage& jpeg)
{
    return { true, jpeg.PixelFormat(), jpeg.Grayscale(), jpeg.Performance(), jpeg.BlockSmoothing(),
        DenominatorOf(jpeg.Scale()) };
}

TDecodeOptions TDecodeOptions::Chosen(int scale, int pixelFormat, int colorSpace, int performance)
{
    TDecodeOptions options;
    options.Jpeg = true;
    options.PixelFormat = static_cast<TJPEGPixelFormat>(std::max(pixelFormat, 0));
    options.Grayscale = colorSpace > 0;
    options.Performance = static_cast<TJPEGPerformance>(std::max(performance, 0));
    options.BlockSmoothing = DefaultOptions.BlockSmoothing;
    options.Denominator = DenominatorOf(static_cast<TJPEGScale>(std::max(scale, 0)));
    return options;
}

TDecodeOptions TDecodeOptions::At(int denominator) const
{
    TDecodeOptions options = *this;
    options.Denominator = denominator;
    options.Eighths = 0;
    return options;
}

TDecodeOptions TDecodeOptions::AtEighths(int eighths) const
{
    TDecodeOptions options = *this;
    options.Eighths = std::clamp(eighths, 1, 8);
    options.Denominator = 8 / int(std::bit_ceil(unsigned(options.Eighths)));
    return options;
}

int TDecodeOptions::ScaleEighths() const { return Eighths > 0 ? Eighths : 8 / std::clamp(Denominator, 1, 8); }

bool TDecodeOptions::operator==(const TDecodeOptions& other) const
{
    return Jpeg == other.Jpeg && PixelFormat == other.PixelFormat && Grayscale == other.Grayscale
        && Performance == other.Performance && BlockSmoothing == other.BlockSmoothing && Denominator == other.Denominator
        && ScaleEighths() == other.ScaleEighths() && Page == other.Page;
}

void TDecodeOptions::ApplyTo(TJPEGImage& jpeg) const
{
    jpeg.SetPixelFormat(PixelFormat);
    jpeg.SetScale(ScaleOf(Denominator));
    jpeg.SetGrayscale(Grayscale);
    jpeg.SetPerformance(Performance);
    jpeg.SetBlockSmoothing(BlockSmoothing);
}

bool TDecodeOptions::Fits(const TDecodeOptions& chosen) const
{
    if (!Jpeg)
        return true;
    return PixelFormat == chosen.PixelFormat && Grayscale == chosen.Grayscale && Performance == chosen.Performance
        && BlockSmoothing == chosen.BlockSmoothing && Denominator >= chosen.Denominator;
}
