// SPDX-License-Identifier: GPL-2.0-or-later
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
    // A decode for the view may scale by any eighths (1 to 8): then Denominator is the coarsest
    // of the image's scales that is at least as fine, and Eighths the scale itself. 0 stands for
    // 8 / Denominator.
    int Eighths = 0;

    // The image's options at its own scale.
    static TDecodeOptions Of(const TJPEGImage& jpeg);
    // A JPEG's options chosen by the item indexes of the window's strip, which are the options'
    // values; the scale is the finest the view may decode.
    static TDecodeOptions Chosen(int scale, int pixelFormat, int colorSpace, int performance);
    // The same options at another scale.
    TDecodeOptions At(int denominator) const;
    // The same options at eighths / 8 of the full size.
    TDecodeOptions AtEighths(int eighths) const;
    // The scale in eighths of the full size.
    int ScaleEighths() const;
    // Gives the image these options and this scale; an option it has already changes nothing.
    void ApplyTo(TJPEGImage& jpeg) const;
    // Whether a picture decoded with these options may still be shown when the user's choice is
    // `chosen`: the same options, at the chosen scale or coarser (the view never decodes finer).
    bool Fits(const TDecodeOptions& chosen) const;

    // Options equal in every field, the scale compared as ScaleEighths.
    bool operator==(const TDecodeOptions& other) const;
};

int DenominatorOf(TJPEGScale scale);
// A denominator other than 1, 2, 4 or 8 gives the nearest finer scale.
TJPEGScale ScaleOf(int denominator);
