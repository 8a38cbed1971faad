// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Saving the picture as shown under another name or in another format: JPEG through the JPEG
// image's own encoder (quality, progressive, grayscale) with the EXIF block and the colour
// profile of the picture carried over, PNG with the colour profile, BMP. Pure functions of the
// pixels; any thread.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

enum class TSaveFormat : uint8_t { Jpeg, Png, Bmp };

struct TSaveAsOptions {
    TSaveFormat Format = TSaveFormat::Jpeg;
    int Quality = 90; // for JPEG, 1 to 100
    bool Progressive = false;
    bool Grayscale = false;
};

// The format a file name asks for by its extension, in any letter case; none for another.
std::optional<TSaveFormat> SaveFormatOf(const QString& path);
// The usual extension of the format: "jpg", "png", "bmp".
QString ExtensionOf(TSaveFormat format);

// The file's bytes for the picture, upright as it is to show. For JPEG the EXIF block of
// `sourceJpeg` (when it is a JPEG) comes along with its orientation 1, its size the picture's
// and no thumbnail; the colour profile goes into JPEG and PNG. Raises EInvalidGraphic when the
// picture cannot be encoded.
QByteArray EncodePicture(const QImage& picture, const TSaveAsOptions& options, const QByteArray& sourceJpeg,
    const QByteArray& iccProfile);
