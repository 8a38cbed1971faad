// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/PagedRasterKind.h"

#include "RasterImage.h"

TPagedRasterKind::TPagedRasterKind(TRasterImage& raster)
    : TPictureKind(raster)
    , FRaster(raster)
{
}

TPictureMetadata TPagedRasterKind::ReadMetadata() const { return MetadataOf(FRaster); }

TOrientation TPagedRasterKind::Upright(const TPictureMetadata& metadata, const TDisplayOptions& display) const
{
    return OrientationFor(metadata, display);
}

TDecodeOptions TPagedRasterKind::Options() const
{
    TDecodeOptions options;
    options.Page = FRaster.ImageIndex();
    return options;
}

int TPagedRasterKind::PageCount() const { return FRaster.Info().Sequence == isPages ? FRaster.Info().Count : 0; }

int TPagedRasterKind::FrameCount() const { return FRaster.Info().Sequence == isAnimation ? FRaster.Info().Count : 0; }

int TPagedRasterKind::Page() const { return PageCount() > 0 ? FRaster.ImageIndex() : 0; }

// The graphic announces the change: the page is decoded anew.
void TPagedRasterKind::SetPage(int page) { FRaster.SetImageIndex(page); }

std::unique_ptr<TAnimator> TPagedRasterKind::NewAnimator(const TPictureMetadata& metadata, const TDisplayOptions& display,
    const TColorManager& colors, TAnimator::TScheduler scheduler) const
{
    if (FrameCount() < 2)
        return nullptr;
    return std::make_unique<TAnimator>(FRaster.NewFrameReader(), FRaster.Info(), metadata, display, colors, std::move(scheduler));
}

QImage TPagedRasterKind::OwnImage() const { return FRaster.Image(); }

TDecodeResult TPagedRasterKind::Decode(TDecodeWork& work, TDecodedPicture& picture)
{
    const TShownImage shown = ShownFrameOf(FRaster.DecodeImage(FRaster.ImageIndex()), work.Metadata(), work.Key().Display, work.Colors());
    if (work.CancelFlag())
        return TDecodeResult::Cancelled;
    return ShowDecoded(work, picture, shown);
}
