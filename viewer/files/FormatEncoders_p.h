// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: the encoders of Save As and the export for the formats of other libraries: WebP
// (libwebp), AVIF (libavif over libaom) and JPEG XL (libjxl), lossy at a quality of 1 to 100 or
// lossless; each carries the EXIF block and the colour profile in their own boxes.
// Each runs on the calling thread alone, so that a batch spreads its files over its threads.
// Pure functions of the pixels; any thread.

#include <QByteArray>
#include <QImage>

struct TFormatEncoding {
    int Quality = 90;
    bool Lossless = false;
    QByteArray Exif;       // an APP1 payload ("Exif\0\0" and the TIFF structure), or empty
    QByteArray IccProfile; // an RGB profile, or empty for sRGB
};

// Each takes an 8-bit picture of any QImage format and raises EInvalidGraphic with the
// library's reason when it cannot be encoded (a side too long for the format among them).
QByteArray EncodeWebp(const QImage& picture, const TFormatEncoding& encoding);
QByteArray EncodeAvif(const QImage& picture, const TFormatEncoding& encoding);
QByteArray EncodeJxl(const QImage& picture, const TFormatEncoding& encoding);
