// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TScaledJpegKind: a JPEG, decoded by the service at the eighths of its size that the view needs
// (libjpeg-turbo's DCT scaling), never finer than the image's own scale. A decode at the image's
// own scale is its cached bitmap too, as if the image had decoded itself; a bitmap it has already
// is only turned and coloured. A foreground decode sends its progress and, when asked, a preview
// made on a thread of its own beside it; a large sequential picture for the window decodes in two
// bands. Without a decode service the image decodes itself on the window's thread.
//
// Threads: as TPictureKind; the preview's thread reads only the image's compressed bytes and
// header, and is joined before the decode returns.

#include "picture/PictureKind.h"

class TBitmap;
class TJPEGImage;
struct TJPEGWarnings;

class TScaledJpegKind final : public TPictureKind {
public:
    explicit TScaledJpegKind(TJPEGImage& jpeg);

    TPictureMetadata ReadMetadata() const override;
    TOrientation Upright(const TPictureMetadata& metadata, const TDisplayOptions& display) const override;
    QSize StoredSize() const override;
    TDecodeOptions Options() const override;

    bool Decodes() const override;
    int FinestDenominator() const override;
    // A picture of inks converts its colours from samples decoded at one of the image's own
    // scales, so it keeps to those.
    int EighthsToDecode(int eighths, const TPictureMetadata& metadata) const override;
    TDecodeOptions OptionsAt(int eighths) const override;
    bool HoldsWholeDecode() const override;
    // At one of the image's own scales the copy decodes itself; at another the service decodes
    // its bytes at that many eighths.
    std::unique_ptr<TGraphic> CopyToDecode(int eighths) const override;
    void Adopt(const TDecodedPicture& picture) override;
    QImage OwnImage() const override;
    // The size of the cached bitmap, as stored.
    QSize OwnSize(TOrientation turn) const override;
    bool NeedsDecodeHere() const override;
    void DecodeHere() override;

    // The options asked for at the eighths settled for the view, given to the image.
    TDecodeOptions ChooseOptions(const TDecodeOptions& asked, int eighths, const TPictureMetadata& metadata) override;
    TDecodeResult Decode(TDecodeWork& work, TDecodedPicture& picture) override;
    bool KeepsGraphic() const override { return false; }

private:
    std::unique_ptr<TBitmap> DecodeBitmap(TDecodeWork& work, int eighths, TJPEGWarnings& warnings, std::exception_ptr& error);

    TJPEGImage& FJpeg;
};
