// SPDX-License-Identifier: GPL-2.0-or-later
#include "thumbnails/ThumbnailMaker.h"

#include "Canvas.h"
#include "Consts.h"
#include "Exceptions.h"
#include "JPEGImage.h"
#include "JPEGMetadata.h"
#include "Picture.h"
#include "RasterImage.h"
#include "RawImage.h"
#include "Streams.h"
#include "color/ShownImage.h"
#include "picture/DecodeOptions.h"
#include "ScanFilter.h"
#include "view/ViewGeometry.h"

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// Whether a small picture has the aspect of the stored one to a pixel of rounding on its shorter
// side. Cameras that keep 160 x 120 thumbnails pad a 16:9 photo's with black bars: those are
// not the picture.
bool SameAspect(QSize small, QSize stored)
{
    const qint64 difference = qint64(small.width()) * stored.height() - qint64(small.height()) * stored.width();
    return std::llabs(difference) <= std::max(stored.width(), stored.height());
}

// The image area-averaged down to the size, premultiplied for painting; the image itself when
// it has that size already.
QImage ReducedTo(const QImage& image, QSize size)
{
    const QImage reduced = image.size() == size ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage thumbnail = reduced.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (thumbnail.isNull())
        throw EOutOfMemory();
    return thumbnail;
}

} // namespace

std::optional<QImage> ExifPicture(const QByteArray& bytes, QSize stored, QSize thumbnail)
{
    if (bytes.isEmpty())
        return std::nullopt;
    try {
        TMemoryStream stream;
        stream.WriteBuffer(bytes.constData(), bytes.size());
        stream.SetPosition(0);
        TJPEGImage small;
        small.ReadFromStream(stream);
        const QSize size(small.ImageWidth(), small.ImageHeight());
        if (size.width() < thumbnail.width() || size.height() < thumbnail.height() || size.width() > stored.width()
            || size.height() > stored.height() || !SameAspect(size, stored))
            return std::nullopt;
        TDecodeOptions options;
        options.Jpeg = true;
        options.ApplyTo(small);
        const QImage decoded = small.DecodedBitmap()->Image();
        // A small picture cut short decodes with gray rows at the bottom and only a warning.
        if (small.DecodeWarnings().Count > 0)
            return std::nullopt;
        return decoded;
    } catch (...) {
        return std::nullopt;
    }
}

namespace {

// A progressive JPEG decoded at 1/8 without the scans such a decode does not read: the same
// pixels in a fraction of the time. None when the scans cannot be told apart, or the decode of
// what is left warns of anything; the whole file is decoded then.
std::optional<QImage> DcPicture(const TJPEGImage& jpeg, const TPictureMetadata& metadata, const TColorManager& colors)
{
    const TJPEGData* shared = jpeg.SharedData();
    if (!shared || !shared->CompressedStream)
        return std::nullopt;
    TMemoryStream& compressed = *shared->CompressedStream;
    const std::optional<QByteArray> fewer
        = WithoutScansUnreadAtOneEighth(reinterpret_cast<const char*>(compressed.Memory()), size_t(compressed.Size()));
    if (!fewer)
        return std::nullopt;
    const std::unique_ptr<TJPEGImage> quick = DecodedAtOneEighth(*fewer);
    const TBitmap* bitmap = quick->CachedBitmap();
    if (quick->DecodeWarnings().Count > 0 || bitmap->Image().width() != (jpeg.ImageWidth() + 7) / 8)
        return std::nullopt;
    return ShownImageOf(*quick, *bitmap, metadata, TDisplayOptions {}, colors).Image;
}

// A JPEG's picture as shown, from its EXIF thumbnail or decoded at the coarsest scale that
// covers the thumbnail's size (upright).
QImage JpegPicture(TJPEGImage& jpeg, QSize uprightThumbnail, const TPictureMetadata& metadata, const TColorManager& colors)
{
    const TOrientation orientation = OrientationOf(metadata.Orientation);
    const QSize stored(jpeg.ImageWidth(), jpeg.ImageHeight());
    // The thumbnail's size as stored: a turn that swaps the sides swaps them back.
    const QSize thumbnail = OrientedSize(uprightThumbnail, orientation);
    // Ink pictures convert their colours from their own samples, which only the picture has.
    const bool inks = metadata.ColorModel == cmCMYK || metadata.ColorModel == cmYCCK;
    if (!inks)
        if (const std::optional<QImage> small = ExifPicture(metadata.Facts.ExifThumbnail, stored, thumbnail)) {
            const QImage coloured = colors.ToDisplay(*small, metadata.IccProfile, QByteArray());
            return OrientedImage(coloured, orientation);
        }
    TDecodeOptions options;
    options.Jpeg = true;
    options.Denominator = CoarsestCoveringDenominator(stored, thumbnail);
    if (options.Denominator == 8 && jpeg.Progressive())
        if (const std::optional<QImage> quick = DcPicture(jpeg, metadata, colors))
            return *quick;
    options.ApplyTo(jpeg);
    const TBitmap* bitmap = jpeg.DecodedBitmap();
    // An empty display profile is sRGB, what the standard's thumbnails are in.
    return ShownImageOf(jpeg, *bitmap, metadata, TDisplayOptions {}, colors).Image;
}

// A graphic without pixels of its own (a metafile) drawn at the thumbnail's size on
// transparency.
QImage DrawnPicture(TGraphic& graphic, QSize thumbnail)
{
    QImage drawn(thumbnail, QImage::Format_ARGB32_Premultiplied);
    if (drawn.isNull())
        throw EOutOfMemory();
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    TCanvas canvas(painter);
    canvas.StretchDraw(Rect(0, 0, thumbnail.width(), thumbnail.height()), &graphic);
    return drawn;
}

// The bytes in MiB, rounded up to a tenth (so that a little over a budget never reads as the
// budget), without the tenth when it is whole.
QString MebibyteText(int64_t bytes)
{
    const int64_t tenths = (bytes * 10 + (int64_t(1) << 20) - 1) >> 20;
    return tenths % 10 == 0 ? QString::number(tenths / 10) : QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

[[noreturn]] void TooLarge(QSize size, int64_t bytes, int64_t budget)
{
    throw EThumbnailTooLarge(QCoreApplication::translate("ThumbnailMaker",
        "The picture is too large for a thumbnail: its %1 × %2 pixels need %3 MiB to decode, more than the %4 MiB a thumbnail may take")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(MebibyteText(bytes), MebibyteText(budget)));
}

// Refuses a picture whose first frame or page decodes into more bytes than the budget: those
// formats decode whole, in 8 bytes a pixel for samples deeper than 8 bits.
void CheckBudget(const TRasterImage& image, int64_t budget)
{
    const TImageInfo& info = image.Info();
    const int64_t pixels = int64_t(info.Size.width()) * info.Size.height();
    const int bytesPerPixel = info.BitsPerSample > 8 ? 8 : 4;
    // Compared by a division: the product could pass 63 bits for a header's sides.
    if (pixels > budget / bytesPerPixel)
        TooLarge(info.Size, pixels * bytesPerPixel, budget);
}

// A camera RAW file's picture (upright, in sRGB) from its embedded preview: a JPEG decoded at
// the coarsest DCT scale that covers the thumbnail (or from its own EXIF thumbnail), turned by
// the RAW's orientation, not the preview's; a bitmap as it is. A file without a preview is
// developed at half size, within the budget. `upright` is the size of the RAW's developed
// picture, upright.
QImage RawPicture(const TRawImage& raw, int longest, QSize& upright, const TColorManager& colors, int64_t budget)
{
    const TRawFacts& facts = raw.Facts();
    const TOrientation orientation = OrientationOf(facts.Orientation);
    upright = OrientedSize(facts.ImageSize, orientation);
    const TRawPreview preview = raw.Preview();
    if (!preview.Jpeg.isEmpty()) {
        TJPEGImage jpeg;
        TMemoryStream stream;
        stream.WriteBuffer(preview.Jpeg.constData(), preview.Jpeg.size());
        stream.SetPosition(0);
        jpeg.ReadFromStream(stream);
        TPictureMetadata metadata = ReadPictureMetadata(jpeg);
        metadata.Orientation = facts.Orientation;
        const QSize thumbnail = FittedThumbnailSize(OrientedSize(QSize(jpeg.ImageWidth(), jpeg.ImageHeight()), orientation), longest);
        return ReducedTo(JpegPicture(jpeg, thumbnail, metadata, colors), thumbnail);
    }
    QImage picture = preview.Bitmap;
    if (picture.isNull()) {
        // Four 16-bit samples a pixel while LibRaw develops, at a quarter of the pixels.
        const QSize half = facts.ImageSize / 2;
        const int64_t pixels = int64_t(half.width()) * half.height();
        if (pixels > budget / 8)
            TooLarge(half, pixels * 8, budget);
        picture = raw.Develop(rdHalf);
    }
    const QImage turned = OrientedImage(picture, orientation);
    return ReducedTo(turned, FittedThumbnailSize(turned.size(), longest));
}

} // namespace

QSize FittedThumbnailSize(QSize picture, int longest)
{
    if (picture.isEmpty() || longest <= 0)
        return QSize();
    const qint64 longer = std::max(picture.width(), picture.height());
    if (longer <= longest)
        return picture;
    // Rounded to the nearest pixel, in 64 bits: a side times the size may pass 2^31.
    const auto fit = [&](int side) { return int(std::max<qint64>(1, (2 * side * qint64(longest) + longer) / (2 * longer))); };
    return QSize(fit(picture.width()), fit(picture.height()));
}

TThumbnail TThumbnailMaker::Make(const QString& path, int longest) const
{
    std::unique_ptr<TGraphic> graphic = TPicture::LoadGraphic(path);
    TThumbnail result;
    result.MimeType = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(graphic.get())) {
        const TPictureMetadata metadata = ReadPictureMetadata(*jpeg);
        result.PictureSize = OrientedSize(QSize(jpeg->ImageWidth(), jpeg->ImageHeight()), OrientationOf(metadata.Orientation));
        const QSize thumbnail = FittedThumbnailSize(result.PictureSize, longest);
        result.Image = ReducedTo(JpegPicture(*jpeg, thumbnail, metadata, FColors), thumbnail);
        return result;
    }
    if (const auto* raw = dynamic_cast<const TRawImage*>(graphic.get())) {
        result.Image = RawPicture(*raw, longest, result.PictureSize, FColors, FDecodeBudget);
        return result;
    }
    if (auto* image = dynamic_cast<TRasterImage*>(graphic.get())) {
        CheckBudget(*image, FDecodeBudget);
        // The first frame or page, upright and in sRGB.
        const QImage shown = ShownFrameOf(image->DecodeImage(0), MetadataOf(*image), TDisplayOptions {}, FColors).Image;
        result.PictureSize = shown.size();
        result.Image = ReducedTo(shown, FittedThumbnailSize(result.PictureSize, longest));
        return result;
    }
    const QImage raster = RasterImageOf(*graphic);
    result.PictureSize = raster.isNull() ? QSize(graphic->Width(), graphic->Height()) : raster.size();
    const QSize thumbnail = FittedThumbnailSize(result.PictureSize, longest);
    if (thumbnail.isEmpty())
        throw EInvalidGraphic(raster.isNull() ? SInvalidMetafile() : SInvalidBitmap());
    result.Image = raster.isNull() ? DrawnPicture(*graphic, thumbnail) : ReducedTo(raster, thumbnail);
    return result;
}
