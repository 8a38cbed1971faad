// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/PicturePreview.h"

#include "JPEGImage.h"
#include "Streams.h"
#include "picture/DecodeOptions.h"
#include "ScanFilter.h"
#include "thumbnails/ThumbnailCache.h"
#include "thumbnails/ThumbnailMaker.h"

#include <optional>

namespace {

// The desktop's thumbnail, made upright from the picture: it does not fit a view that shows the
// picture as stored when the picture has a turn.
QImage DesktopThumbnail(const QString& path, const TPictureMetadata& metadata, const TDisplayOptions& display)
{
    if (!display.Orientation && OrientationOf(metadata.Orientation) != orNormal)
        return QImage();
    const std::optional<TThumbnailSource> source = TThumbnailSource::Of(path);
    if (!source)
        return QImage();
    // The large one first: it reads in a quarter of the time (2 ms against 9 ms measured), and
    // the preview shows only until the decode is done.
    const TThumbnailCache cache;
    for (TThumbnailSize size : { tsLarge, tsXLarge }) {
        const QImage found = cache.Find(*source, size);
        if (!found.isNull())
            return found;
    }
    return QImage();
}

// The picture of the first scan alone, decoded at 1/8: each pixel the DC of its block, all the
// first scan brings. Block smoothing would only take time: at 1/8 there is no other coefficient
// for it to guess.
QImage FirstScanPicture(const TJPEGImage& jpeg, const TPictureMetadata& metadata, const TDisplayOptions& display,
    const TColorManager& colors, const std::atomic<bool>* stop)
{
    TMemoryStream& bytes = *jpeg.SharedData()->CompressedStream;
    const std::optional<QByteArray> first = FirstScanOnly(reinterpret_cast<const char*>(bytes.Memory()), size_t(bytes.Size()));
    if (!first)
        return QImage();
    const std::unique_ptr<TJPEGImage> quick = DecodedAtOneEighth(*first, stop);
    if (stop && stop->load(std::memory_order_relaxed))
        return QImage();
    return ShownImageOf(*quick, *quick->CachedBitmap(), metadata, display, colors).Image;
}

} // namespace

QImage PreviewOf(const TJPEGImage& jpeg, const QString& path, const TPictureMetadata& metadata,
    const TDisplayOptions& display, const TColorManager& colors, const std::atomic<bool>* stop)
{
    if (!jpeg.HasCompressedData())
        return QImage();
    // Ink pictures take their colours from their own samples, which only a decode has.
    if (metadata.ColorModel == cmCMYK || metadata.ColorModel == cmYCCK)
        return QImage();
    try {
        const QImage desktop = DesktopThumbnail(path, metadata, display);
        if (!desktop.isNull())
            return desktop;
        const QSize stored(jpeg.ImageWidth(), jpeg.ImageHeight());
        if (const std::optional<QImage> small = ExifPicture(metadata.Facts.ExifThumbnail, stored, QSize(1, 1))) {
            const QImage coloured = display.ColorManagement ? colors.ToDisplay(*small, metadata.IccProfile, display.DisplayProfile) : *small;
            return OrientedImage(coloured, OrientationFor(metadata, display));
        }
        if (jpeg.Progressive())
            return FirstScanPicture(jpeg, metadata, display, colors, stop);
    } catch (...) {
        // A preview that cannot be had is none: the decode says what is wrong with the file.
    }
    return QImage();
}
