#pragma once
// What a JPEG shows at once while it decodes: the desktop's thumbnail of the file (x-large, else
// large), else the small picture its EXIF block carries, else, for a progressive file, its first
// scan decoded at 1/8: each far cheaper than the decode, drawn smoothly scaled until the
// picture replaces it. Any thread: it reads the file's thumbnail and the image's bytes only.

#include "JPEGMetadata.h"
#include "color/ShownImage.h"

#include <QImage>
#include <QString>

class TJPEGImage;

// The preview, upright and coloured as the display options have the picture; a null image when
// the file has none of those, or none that matches its picture.
QImage PreviewOf(const TJPEGImage& jpeg, const QString& path, const TPictureMetadata& metadata,
    const TDisplayOptions& display, const TColorManager& colors);
