// SPDX-License-Identifier: GPL-2.0-or-later
#include "color/ShownImage.h"

#include "Bitmap.h"
#include "Icon.h"
#include "JPEGCmyk.h"
#include "JPEGImage.h"
#include "JPEGMetadata.h"
#include "RasterImage.h"

#include <QColorSpace>

TOrientation OrientationFor(const TPictureMetadata& metadata, const TDisplayOptions& options)
{
    return options.Orientation ? OrientationOf(metadata.Orientation) : orNormal;
}

namespace {

// The colours for the display; the image itself when nothing is converted.
QImage ColoursOf(const TJPEGImage& jpeg, const QImage& decoded, const TPictureMetadata& metadata,
    const TDisplayOptions& options, const TColorManager& colors)
{
    if (!options.ColorManagement || metadata.IccProfile.isEmpty())
        return decoded;
    // Four ink components go through their own profile from the samples themselves; the
    // bitmap's colours were already made from them without it.
    const bool inks = metadata.ColorModel == cmCMYK || metadata.ColorModel == cmYCCK;
    if (inks && decoded.format() == QImage::Format_BGR888) {
        try {
            const QImage converted = colors.CmykToDisplay(DecodeCmykSamples(jpeg), metadata.IccProfile, options.DisplayProfile);
            return converted.size() == decoded.size() ? converted : decoded;
        } catch (...) {
            // The picture shows as decoded when its samples cannot be had.
            return decoded;
        }
    }
    return colors.ToDisplay(decoded, metadata.IccProfile, options.DisplayProfile);
}

} // namespace

TShownImage ShownImageOf(const TJPEGImage& jpeg, const TBitmap& bitmap, const TPictureMetadata& metadata,
    const TDisplayOptions& options, const TColorManager& colors)
{
    TShownImage shown;
    const QImage coloured = ColoursOf(jpeg, bitmap.Image(), metadata, options, colors);
    if (coloured.constBits() != bitmap.Image().constBits())
        shown.ProfileName = TColorManager::ProfileName(metadata.IccProfile);
    shown.Orientation = OrientationFor(metadata, options);
    shown.Image = OrientedImage(coloured, shown.Orientation);
    if (shown.Image.isNull())
        shown.Image = coloured;
    return shown;
}

QImage RasterImageOf(const TGraphic& graphic)
{
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic))
        return bitmap->Image();
    if (const auto* icon = dynamic_cast<const TIcon*>(&graphic))
        return icon->Image();
    return QImage();
}

TPictureMetadata MetadataOf(const TRasterImage& image)
{
    TPictureMetadata metadata;
    metadata.Orientation = image.Info().Orientation;
    metadata.IccProfile = image.Info().IccProfile;
    metadata.Facts = image.Info().Facts;
    return metadata;
}

TShownImage ShownFrameOf(const TImageFrame& frame, const TPictureMetadata& metadata, const TDisplayOptions& options,
    const TColorManager& colors)
{
    TShownImage shown;
    const QImage& decoded = frame.Image;
    QByteArray profile = !frame.IccProfile.isEmpty() ? frame.IccProfile : metadata.IccProfile;
    if (profile.isEmpty())
        profile = decoded.colorSpace().iccProfile();
    QImage coloured = decoded;
    if (options.ColorManagement && !profile.isEmpty()) {
        coloured = colors.ToDisplay(decoded, profile, options.DisplayProfile);
        if (coloured.constBits() != decoded.constBits())
            shown.ProfileName = TColorManager::ProfileName(profile);
    }
    shown.Orientation = OrientationFor(metadata, options);
    QImage upright = OrientedImage(coloured, shown.Orientation);
    if (upright.isNull())
        upright = coloured;
    // Painting converts anything else to this at every paint.
    shown.Image = upright.hasAlphaChannel() && upright.format() != QImage::Format_ARGB32_Premultiplied
        ? upright.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        : upright;
    if (shown.Image.isNull())
        shown.Image = upright;
    return shown;
}
