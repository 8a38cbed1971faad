#pragma once
// The options that decide a decoded picture, typed as the JPEG image types them, and the one
// place that reads them from a JPEG image, gives them to one, and turns a scale into its DCT
// denominator and back. Plain values; any thread.

#include "JPEGImage.h"

struct TDecodeOptions {
    bool Jpeg = false; // the rest counts only for a JPEG
    TJPEGPixelFormat PixelFormat = Format24Bit;
    bool Grayscale = false;
    TJPEGPerformance Performance = PreferQuality;
    bool BlockSmoothing = true;
    int Denominator = 1; // the DCT scale: 1, 2, 4 or 8
    int Page = 0;        // the page of a picture of pages (of any format)

    // The image's options at its own scale.
    static TDecodeOptions Of(const TJPEGImage& jpeg);
    // The same options at another scale.
    TDecodeOptions At(int denominator) const;
    // Gives the image these options and this scale; an option it has already changes nothing.
    void ApplyTo(TJPEGImage& jpeg) const;
    // Whether a picture decoded with these options may still be shown when the user's choice is
    // `chosen`: the same options, at the chosen scale or coarser (the view never decodes finer).
    bool Fits(const TDecodeOptions& chosen) const;

    bool operator==(const TDecodeOptions&) const = default;
};

int DenominatorOf(TJPEGScale scale);
// A denominator other than 1, 2, 4 or 8 gives the nearest finer scale.
TJPEGScale ScaleOf(int denominator);
