// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TRawKind: a camera RAW file, shown from its largest embedded preview at once and developed from
// its sensor's data when the view needs more pixels than the preview has, when the user asks for
// it, or always when the user chose so. The preview, a JPEG as most cameras write it, is decoded by
// the JPEG class at the DCT scale the view needs, as a JPEG file is; it and the development are
// turned by the RAW's orientation (not the preview's own, which cameras seldom set) and the
// preview is coloured from its own profile (a development is sRGB). A file without a preview is
// developed at once, at half size first where the library offers it. A development runs on the
// service's worker with its progress; the preview stays shown until it is done, and a cancelled
// development leaves the preview shown and asks for none until the user does.
//
// Its scales on the eighths axis of the decode options are levels, finer as they rise: 1 to 5 the
// preview at that many eighths of its size, 6 the whole preview (its 6 and 7 eighths decode slower
// than the whole), 7 the half-size development, 8 the full one (the picture's own scale, which
// actual size and printing ask for where the preview does not cover them).
//
// Threads: as TPictureKind.

#include "picture/PictureKind.h"

class TRawImage;

class TRawKind final : public TPictureKind {
public:
    explicit TRawKind(TRawImage& raw);

    // The levels.
    static constexpr int HalfDevelopment = 7;
    static constexpr int FullDevelopment = 8;
    static constexpr int WholePreview = 6;
    // A preview this much smaller than the shown size still covers it: previews are often a few
    // pixels narrower than the sensor's picture, which an enlargement of 2 % does not show.
    static constexpr double PreviewSlack = 1.02;

    TPictureMetadata ReadMetadata() const override;
    TOrientation Upright(const TPictureMetadata& metadata, const TDisplayOptions& display) const override;

    bool Decodes() const override;
    int EighthsFor(const TViewGeometry& view, QSize fullSize, const TPictureMetadata& metadata) const override;
    bool Covers(int decoded, int wanted, TViewMode mode) const override;
    TDecodeOptions OptionsAt(int eighths) const override;
    void Adopt(const TDecodedPicture& picture) override;
    void Forget() override { FShownLevel = 0; }
    QSize StandInSize(const TDecodedPicture& picture) const override;
    bool CanDevelop() const override;
    bool Develop() override;
    void SetAlwaysDevelop(bool on) override { FAlways = on; }
    bool KeepsShownOnCancel() override;
    // Without a decode service: the whole preview (else the half-size development), upright.
    QImage OwnImage() const override { return FOwn; }
    QSize OwnSize(TOrientation turn) const override { return OrientedSize(FOwn.size(), turn); }
    bool NeedsDecodeHere() const override { return FOwn.isNull() && Decodes(); }
    void DecodeHere() override;

    TDecodeOptions ChooseOptions(const TDecodeOptions& asked, int eighths, const TPictureMetadata& metadata) override;
    TDecodeResult Decode(TDecodeWork& work, TDecodedPicture& picture) override;
    bool KeepsGraphic() const override { return false; }

private:
    QSize PreviewSize() const;
    TDecodeResult DecodePreview(TDecodeWork& work, TDecodedPicture& picture, int eighths);
    TDecodeResult DecodeDevelopment(TDecodeWork& work, TDecodedPicture& picture, int level);

    TRawImage& FRaw;
    bool FAlways = false;    // the user's setting: every RAW developed
    bool FAsked = false;     // the user asked for this one's development
    bool FStopped = false;   // a development was cancelled: none until asked for again
    int FShownLevel = 0;     // the finest level adopted; 0 before any
    QImage FOwn;
    mutable QSize FPreviewSize; // read from the preview's own header when the file's facts lack it
};
