// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TPictureKind: how one kind of picture is shown, as a strategy bound to the picture's graphic.
// The shown picture's model asks its kind what the picture is (its metadata, its size, how it
// stands upright, its pages) and what showing it takes (whether it is decoded, at which scale,
// from which copy of the graphic); the decode service asks the kind of its own copy to decode it.
// So one path of the model requests a decode and one takes its outcome, and the service runs one
// path for every picture. The kinds:
//
// - a JPEG, decoded at a DCT scale (ScaledJpegKind.h);
// - a picture read a page or a frame at a time by a library (PNG, HEIF, ...), decoded a page at a
//   time, an animation played from its first frame (PagedRasterKind.h);
// - a picture shown as loaded, drawn by its graphic: a metafile or an SVG drawing at any size, a
//   bitmap or an icon as its pixels (SelfDrawnKind.h);
// - a camera RAW file, shown from its embedded preview and developed when the view needs more
//   (RawKind.h).
//
// PictureKinds.h chooses the kind of a graphic. A kind belongs to the thread of its graphic: the
// window's thread for the picture shown, the service's worker for the copy it decodes. The graphic
// outlives its kind.

#include "color/ShownImage.h"
#include "JPEGMetadata.h"
#include "picture/Animator.h"
#include "picture/DecodeRequest.h"

#include <QImage>
#include <QSize>
#include <atomic>
#include <exception>
#include <memory>

class TColorManager;
class TGraphic;

// A decode on the service's worker, as a kind's Decode sees it: what to decode and the ways back
// to the window. The worker's thread only.
class TDecodeWork {
public:
    // The request; its key holds the options settled for the decode.
    virtual const TDecodeRequest& Request() const = 0;
    virtual const TDecodeKey& Key() const = 0;
    virtual const TPictureMetadata& Metadata() const = 0;
    virtual const TColorManager& Colors() const = 0;
    // Whether the decode runs ahead of the window's asking: it sends no notes and takes no second
    // core. The window may take it over while it runs, and then it no longer is.
    virtual bool Ahead() const = 0;
    // Set once the decode is asked to stop.
    virtual std::atomic<bool>& CancelFlag() = 0;
    // A progress note of the decode for the window (dropped while the decode is ahead by the
    // kind itself).
    virtual void Note(const TProgressNote& note) = 0;
    // A preview for the window; nothing once the preview is closed, which the decode does when it
    // is done, so that no preview comes after the picture. The flag tells a preview being made
    // that it is no longer wanted.
    virtual void Preview(QImage preview) = 0;
    virtual void ClosePreview() = 0;
    virtual const std::atomic<bool>& PreviewClosed() const = 0;
    // The decode failed after it decoded part of the picture, which the outcome keeps.
    virtual void Fail(std::exception_ptr error) = 0;
    // The decode's end event, which reaches the window with the outcome.
    virtual void Ended(const TProgressNote& note) = 0;

protected:
    ~TDecodeWork() = default;
};

class TPictureKind {
public:
    explicit TPictureKind(TGraphic& graphic)
        : FGraphic(graphic)
    {
    }
    virtual ~TPictureKind() = default;
    TPictureKind(const TPictureKind&) = delete;
    TPictureKind& operator=(const TPictureKind&) = delete;

    TGraphic& Graphic() const { return FGraphic; }

    // --- What the picture is ---

    // Its metadata, read from the graphic.
    virtual TPictureMetadata ReadMetadata() const { return {}; }
    // How its stored pixels are turned to stand upright under the display options.
    virtual TOrientation Upright(const TPictureMetadata& metadata, const TDisplayOptions& display) const;
    // Its size at full scale, as stored.
    virtual QSize StoredSize() const;
    // The options that decide its decode as it is now (a JPEG's at its own scale, the page shown).
    virtual TDecodeOptions Options() const { return {}; }
    // The pages of a document, the frames of an animation: how many (0 for a picture of none),
    // and the one to show (an index out of range changes nothing).
    virtual int PageCount() const { return 0; }
    virtual int FrameCount() const { return 0; }
    virtual int Page() const { return 0; }
    virtual void SetPage(int page);

    // --- Showing it on the window's thread ---

    // Whether it is shown from decodes of its data, not as loaded.
    virtual bool Decodes() const { return false; }
    // The finest DCT denominator a view decodes it at (its own scale), and that scale in eighths.
    virtual int FinestDenominator() const { return 1; }
    int OwnEighths() const { return 8 / FinestDenominator(); }
    // The eighths to decode at for a view that needs `eighths`.
    virtual int EighthsToDecode(int eighths, const TPictureMetadata& metadata) const;
    // The eighths to decode at for the view of the picture of this full size (upright, with the
    // user's turn): by default those the view needs, as EighthsToDecode settles them.
    virtual int EighthsFor(const TViewGeometry& view, QSize fullSize, const TPictureMetadata& metadata) const;
    // Whether a decode at `decoded` eighths serves a view that wants `wanted`: in natural view
    // the very scale, in the others that scale or a finer one.
    virtual bool Covers(int decoded, int wanted, TViewMode mode) const;
    // The options of a decode at the eighths.
    virtual TDecodeOptions OptionsAt(int eighths) const;
    // Whether the graphic holds a whole decode of its own, which only needs turning and colouring.
    virtual bool HoldsWholeDecode() const { return false; }
    // A copy of the graphic for the worker to decode at the eighths; it shares the file's bytes.
    virtual std::unique_ptr<TGraphic> CopyToDecode(int eighths) const;
    // Takes a decode of the service as what is shown.
    virtual void Adopt(const TDecodedPicture& picture);
    // Nothing adopted is shown any more (the display options changed): the picture starts over.
    virtual void Forget() { }
    // When the decode shows a stand-in for the picture (a RAW's embedded preview), the stand-in's
    // size as stored; empty otherwise.
    virtual QSize StandInSize(const TDecodedPicture&) const { return QSize(); }
    // A picture shown from a stand-in can be made from its own data (a RAW developed from its
    // sensor's): whether it can be now, and asking for it (false: nothing changes). The setting
    // that makes it so for every picture of the kind.
    virtual bool CanDevelop() const { return false; }
    virtual bool Develop() { return false; }
    virtual void SetAlwaysDevelop(bool) { }
    // A decode for the view was cancelled: whether what is shown stays (the kind then asks for no
    // finer decode until asked again); else nothing is shown until the picture is loaded again.
    virtual bool KeepsShownOnCancel() { return false; }
    // The player of its frames, from the first; none for a picture of one frame.
    virtual std::unique_ptr<TAnimator> NewAnimator(const TPictureMetadata& metadata, const TDisplayOptions& display,
        const TColorManager& colors, TAnimator::TScheduler scheduler) const;
    // Without a decode service: the image that shows it (null when the graphic draws itself), the
    // size of what is drawn with the user's turn, and whether it must be decoded here first.
    virtual QImage OwnImage() const;
    virtual QSize OwnSize(TOrientation turn) const;
    virtual bool NeedsDecodeHere() const { return false; }
    virtual void DecodeHere() { }

    // --- Decoding it on the worker ---

    // The options of a decode of a file loaded on the worker, which takes the options asked for
    // and the eighths EighthsFor settled for its view.
    virtual TDecodeOptions ChooseOptions(const TDecodeOptions& asked, int eighths, const TPictureMetadata& metadata);
    // Decodes the graphic into the picture, turned and coloured for the display: Decoded, or
    // Failed after work.Fail, or Cancelled (nothing of it is kept). Raises when nothing of the
    // picture could be decoded.
    virtual TDecodeResult Decode(TDecodeWork& work, TDecodedPicture& picture) = 0;
    // Whether the decoded picture keeps the graphic as loaded, so that a file decoded ahead is
    // shown without reading it again.
    virtual bool KeepsGraphic() const { return true; }

private:
    TGraphic& FGraphic;
};

// Takes what is shown as the decoded picture; a decode that failed after it decoded part of the
// picture (`error`) goes to the work as failed. Decoded or Failed, for a kind's Decode to return.
TDecodeResult ShowDecoded(TDecodeWork& work, TDecodedPicture& picture, const TShownImage& shown, std::exception_ptr error = nullptr);
