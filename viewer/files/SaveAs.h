// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Saving the picture as shown under another name, in another format or at another size, as Save
// As and the export do: resized first (files/Resize.h), then encoded as JPEG through the JPEG
// image's own encoder (quality, progressive, grayscale, 4:2:0 or 4:4:4), PNG, BMP, WebP, AVIF,
// JPEG XL (quality or lossless) or TIFF (LZW). The source's EXIF block comes along, brought in
// line with the new pixels (orientation 1, the new size, no thumbnail, its place removed when
// asked), and its colour profile. Pure functions of the pixels; any thread.

#include "files/Resize.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

enum class TSaveFormat : uint8_t { Jpeg, Png, Bmp, Webp, Avif, Jxl, Tiff };

struct TSaveAsOptions {
    TSaveFormat Format = TSaveFormat::Jpeg;
    int Quality = 90; // for JPEG, WebP, AVIF and JPEG XL, 1 to 100
    bool Progressive = false; // JPEG
    bool Grayscale = false;   // JPEG
    bool FullChroma = false;  // JPEG: 4:4:4 in place of 4:2:0
    bool Lossless = false;    // WebP, AVIF, JPEG XL
    bool KeepExif = true;     // the source's EXIF block comes along
    bool StripGps = false;    // without where the picture was taken
    TSizeRule Size;
    bool operator==(const TSaveAsOptions&) const = default;
};

// Every format, in the order the dialogs offer them.
constexpr TSaveFormat SaveFormats[] = { TSaveFormat::Jpeg, TSaveFormat::Png, TSaveFormat::Webp, TSaveFormat::Avif,
    TSaveFormat::Jxl, TSaveFormat::Tiff, TSaveFormat::Bmp };

// The format a file name asks for by its extension, in any letter case; none for another.
std::optional<TSaveFormat> SaveFormatOf(const QString& path);
// The usual extension of the format: "jpg", "png", "bmp", "webp", "avif", "jxl", "tif".
QString ExtensionOf(TSaveFormat format);
// The format's name and extensions for a file dialog's filter, translated.
QString FilterOf(TSaveFormat format);
// Whether the format takes a quality, and whether it can also be lossless.
bool HasQuality(TSaveFormat format);
bool HasLossless(TSaveFormat format);

// Whether the colour profile describes pixels of three colour components (RGB), as decoded
// pictures are: a CMYK file's profile does not, its pixels having been converted when decoded.
bool IsRgbProfile(const QByteArray& profile);

// The file's bytes for the picture, upright as it is to show, at the size the options give.
// `source` is the bytes of the file the picture comes from (any format; empty for none): its EXIF
// block comes along when the options keep it and the format holds one (not BMP). The colour
// profile goes into every format but BMP. Raises EInvalidGraphic when the picture cannot be
// encoded, EInvalidGraphicOperation for a size out of bounds.
QByteArray EncodePicture(const QImage& picture, const TSaveAsOptions& options, const QByteArray& source,
    const QByteArray& iccProfile);
