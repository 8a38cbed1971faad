// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/PictureKind.h"

#include "FileFormats.h"

TOrientation TPictureKind::Upright(const TPictureMetadata&, const TDisplayOptions&) const { return orNormal; }

QSize TPictureKind::StoredSize() const { return QSize(FGraphic.Width(), FGraphic.Height()); }

void TPictureKind::SetPage(int) { }

int TPictureKind::EighthsToDecode(int, const TPictureMetadata&) const { return OwnEighths(); }

int TPictureKind::EighthsFor(const TViewGeometry& view, QSize fullSize, const TPictureMetadata& metadata) const
{
    return EighthsToDecode(view.Eighths(fullSize), metadata);
}

bool TPictureKind::Covers(int decoded, int wanted, TViewMode mode) const
{
    return mode == vmNatural ? decoded == wanted : decoded >= wanted;
}

TDecodeOptions TPictureKind::OptionsAt(int) const { return Options(); }

std::unique_ptr<TGraphic> TPictureKind::CopyToDecode(int) const
{
    for (const TFileFormat& format : TFileFormatsList::Instance().Formats())
        if (format.GraphicClass.Info == &FGraphic.ClassInfo()) {
            std::unique_ptr<TGraphic> copy = format.GraphicClass.Create();
            copy->CopyFrom(&FGraphic);
            return copy;
        }
    return nullptr;
}

void TPictureKind::Adopt(const TDecodedPicture&) { }

std::unique_ptr<TAnimator> TPictureKind::NewAnimator(const TPictureMetadata&, const TDisplayOptions&, const TColorManager&,
    TAnimator::TScheduler) const
{
    return nullptr;
}

QImage TPictureKind::OwnImage() const { return RasterImageOf(FGraphic); }

QSize TPictureKind::OwnSize(TOrientation turn) const { return OrientedSize(StoredSize(), turn); }

TDecodeResult ShowDecoded(TDecodeWork& work, TDecodedPicture& picture, const TShownImage& shown, std::exception_ptr error)
{
    picture.Display = shown.Image;
    picture.Orientation = shown.Orientation;
    picture.ProfileName = shown.ProfileName;
    if (!error)
        return TDecodeResult::Decoded;
    work.Fail(std::move(error));
    return TDecodeResult::Failed;
}

TDecodeOptions TPictureKind::ChooseOptions(const TDecodeOptions&, int, const TPictureMetadata&) { return Options(); }
