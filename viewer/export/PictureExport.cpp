// SPDX-License-Identifier: GPL-2.0-or-later
#include "export/PictureExport.h"

#include "color/ColorManagement.h"
#include "color/Orientation.h"
#include "color/ShownImage.h"
#include "Consts.h"
#include "Exceptions.h"
#include "files/MetadataSave.h"
#include "JPEGImage.h"
#include "JPEGMetadata.h"
#include "metadata/Metadata.h"
#include "picture/DecodeOptions.h"
#include "Picture.h"
#include "RasterImage.h"
#include "view/ViewGeometry.h"

#include <QColorSpace>
#include <QCoreApplication>

namespace {

// What was read of the file: the picture upright and the profile its pixels are in.
struct TRead {
    QImage Picture;
    QByteArray Profile;
};

// Keeps the file's own colours when its profile describes RGB pixels; converts them to sRGB
// otherwise.
TDisplayOptions OptionsFor(const QByteArray& profile)
{
    TDisplayOptions options;
    options.ColorManagement = !profile.isEmpty() && !IsRgbProfile(profile);
    return options;
}

TRead ReadJpeg(TJPEGImage& jpeg, const TSizeRule& size, const TColorManager& colors)
{
    const TPictureMetadata metadata = ReadPictureMetadata(jpeg);
    const TOrientation orientation = OrientationOf(metadata.Orientation);
    const QSize stored(jpeg.ImageWidth(), jpeg.ImageHeight());
    const QSize target = OrientedSize(TargetSize(OrientedSize(stored, orientation), size), orientation);
    TDecodeOptions options;
    options.Jpeg = true;
    options.Denominator = CoarsestCoveringDenominator(stored, target);
    options.ApplyTo(jpeg);
    const TDisplayOptions display = OptionsFor(metadata.IccProfile);
    TRead read;
    read.Picture = ShownImageOf(jpeg, *jpeg.DecodedBitmap(), metadata, display, colors).Image;
    read.Profile = display.ColorManagement ? QByteArray() : metadata.IccProfile;
    return read;
}

TRead ReadRaster(TRasterImage& image, const TColorManager& colors)
{
    // Refused from the header: 8 bytes a pixel for samples deeper than 8 bits, else 4. Compared
    // by a division, since a header's sides may multiply past 63 bits.
    const QSize size = image.Info().Size;
    const int64_t bytesPerPixel = image.Info().BitsPerSample > 8 ? 8 : 4;
    if (int64_t(size.width()) * size.height() > MaxExportDecodeBytes / bytesPerPixel)
        throw EInvalidGraphic(QCoreApplication::translate("PictureExport", "The picture of %1 × %2 pixels is too large to export.")
                                  .arg(size.width())
                                  .arg(size.height()));
    const TPictureMetadata metadata = MetadataOf(image);
    const TImageFrame frame = image.DecodeImage(0);
    QByteArray profile = !frame.IccProfile.isEmpty() ? frame.IccProfile : metadata.IccProfile;
    if (profile.isEmpty())
        profile = frame.Image.colorSpace().iccProfile();
    const TDisplayOptions display = OptionsFor(profile);
    TRead read;
    read.Picture = ShownFrameOf(frame, metadata, display, colors).Image;
    read.Profile = display.ColorManagement ? QByteArray() : profile;
    return read;
}

} // namespace

QByteArray ExportedBytes(const QString& path, const TSaveAsOptions& options, const TColorManager& colors)
{
    std::unique_ptr<TGraphic> graphic = TPicture::LoadGraphic(path);
    TRead read;
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(graphic.get()))
        read = ReadJpeg(*jpeg, options.Size, colors);
    else if (auto* raster = dynamic_cast<TRasterImage*>(graphic.get()))
        read = ReadRaster(*raster, colors);
    else
        read.Picture = RasterImageOf(*graphic);
    if (read.Picture.isNull())
        throw EInvalidGraphic(QCoreApplication::translate("PictureExport", "The picture has no pixels to export."));
    // The metadata is read from the file itself, which the decoders never hand over.
    return EncodePicture(read.Picture, options, options.KeepExif ? ReadFileForMetadataOrNothing(path) : QByteArray(), read.Profile);
}
