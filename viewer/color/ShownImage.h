// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The picture as the window shows and prints it: the decoded bitmap turned upright by the
// picture's EXIF orientation, and its colours converted from the picture's embedded profile to
// the display's. The image's own decoded bitmap is never changed. Any thread.

#include "color/ColorManagement.h"
#include "color/Orientation.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class TBitmap;
class TGraphic;
class TJPEGImage;
class TRasterImage;
struct TImageFrame;
struct TPictureMetadata;

// How a decoded picture is turned and coloured for the screen.
struct TDisplayOptions {
    bool Orientation = true;     // turned upright by its EXIF orientation
    bool ColorManagement = true; // converted from its embedded profile to the display's
    QByteArray DisplayProfile;   // empty for sRGB
    bool operator==(const TDisplayOptions&) const = default;
};

struct TShownImage {
    QImage Image;
    TOrientation Orientation = orNormal; // the orientation applied
    QString ProfileName;                 // the profile converted from; empty when none was
};

// The orientation the options apply to a picture with this metadata.
TOrientation OrientationFor(const TPictureMetadata& metadata, const TDisplayOptions& options);
// The bitmap decoded from the JPEG (at the JPEG's scale) as shown; the metadata is the JPEG's.
TShownImage ShownImageOf(const TJPEGImage& jpeg, const TBitmap& bitmap, const TPictureMetadata& metadata,
    const TDisplayOptions& options, const TColorManager& colors);
// The raster image a bitmap or an icon shows, its own pixels; none for other graphics (a metafile
// draws itself, a JPEG is shown from its decode).
QImage RasterImageOf(const TGraphic& graphic);

// What a picture of another format says about how it is shown: its orientation and colour
// profile, as its file gives them.
TPictureMetadata MetadataOf(const TRasterImage& image);
// A frame or page of such a picture, decoded, as shown: coloured from its profile (the page's
// own, else the picture's, else the one Qt's reader found with the pixels), turned upright, and
// with its alpha premultiplied for painting.
TShownImage ShownFrameOf(const TImageFrame& frame, const TPictureMetadata& metadata, const TDisplayOptions& options,
    const TColorManager& colors);
