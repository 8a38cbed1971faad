// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TPagedRasterKind: a picture whose file a library decodes a page or a frame at a time (PNG, GIF,
// WebP, TIFF, HEIF, AVIF, JPEG XL, ...). The service decodes the page shown whole, turned upright
// by the file's orientation and coloured from its profile; an animation plays on from its first
// frame on a player of its own. Without a decode service the graphic decodes the page itself.
//
// Threads: as TPictureKind.

#include "picture/PictureKind.h"

class TRasterImage;

class TPagedRasterKind final : public TPictureKind {
public:
    explicit TPagedRasterKind(TRasterImage& raster);

    TPictureMetadata ReadMetadata() const override;
    TOrientation Upright(const TPictureMetadata& metadata, const TDisplayOptions& display) const override;
    // The page shown, the rest as by default.
    TDecodeOptions Options() const override;
    int PageCount() const override;
    int FrameCount() const override;
    int Page() const override;
    void SetPage(int page) override;

    bool Decodes() const override { return true; }
    std::unique_ptr<TAnimator> NewAnimator(const TPictureMetadata& metadata, const TDisplayOptions& display,
        const TColorManager& colors, TAnimator::TScheduler scheduler) const override;
    QImage OwnImage() const override;

    TDecodeResult Decode(TDecodeWork& work, TDecodedPicture& picture) override;

private:
    TRasterImage& FRaster;
};
