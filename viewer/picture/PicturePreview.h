// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What a JPEG shows at once while it decodes: the desktop's thumbnail of the file (x-large, else
// large), else the small picture its EXIF block carries, else, for a progressive file, its first
// scan decoded at 1/8: each far cheaper than the decode, drawn smoothly scaled until the
// picture replaces it. Any thread.

#include "JPEGMetadata.h"
#include "color/ShownImage.h"

#include <QImage>
#include <QString>
#include <atomic>

class TJPEGImage;

// The preview, upright and coloured as the display options have the picture; a null image when
// the file has none of those, or none that matches its picture.
// It reads only the image's compressed bytes and header fields, so another thread may decode the
// image meanwhile. A first scan stops decoding, with no preview, once `stop` is set.
QImage PreviewOf(const TJPEGImage& jpeg, const QString& path, const TPictureMetadata& metadata,
    const TDisplayOptions& display, const TColorManager& colors, const std::atomic<bool>* stop = nullptr);
