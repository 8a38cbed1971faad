#include "color/ShownImage.h"

#include "Bitmap.h"
#include "JPEGCmyk.h"
#include "JPEGImage.h"
#include "JPEGMetadata.h"

TOrientation ShownOrientation(const TJPEGImage& jpeg, const TDisplayOptions& options)
{
    return options.Orientation ? OrientationOf(ReadPictureMetadata(jpeg).Orientation) : orNormal;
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

TShownImage ShownImageOf(const TJPEGImage& jpeg, const TBitmap& bitmap, const TDisplayOptions& options,
    const TColorManager& colors)
{
    const TPictureMetadata metadata = ReadPictureMetadata(jpeg);
    TShownImage shown;
    const QImage coloured = ColoursOf(jpeg, bitmap.Image(), metadata, options, colors);
    if (coloured.constBits() != bitmap.Image().constBits())
        shown.ProfileName = TColorManager::ProfileName(metadata.IccProfile);
    shown.Orientation = options.Orientation ? OrientationOf(metadata.Orientation) : orNormal;
    shown.Image = OrientedImage(coloured, shown.Orientation);
    if (shown.Image.isNull())
        shown.Image = coloured;
    return shown;
}
