// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TShownPicture: the picture the window shows, without a widget. It holds the shown file's path,
// stamp and size, the loaded graphic (in a TPicture, whose events the image control hears), the
// picture's metadata (read once, when the graphic comes), and what is shown of it for a view. The
// picture's kind (PictureKinds.h) says what showing it takes: a JPEG is decoded by the decode
// service at the scale the view needs; a picture of another format read a page at a time (PNG,
// HEIF, ...) is decoded by the service whole, a page at a time, and an animation plays once its
// first frame is shown; a camera RAW file shows its embedded preview, decoded as a JPEG is, until
// the view needs its development; others are shown as loaded. What is decoded comes turned and coloured for
// the display, and is reduced with area averaging to the shown size. One path asks for a decode
// and one takes its outcome, whatever the kind.
//
// It belongs to the window's thread. A decode runs on the service's worker; its progress reaches
// the graphic's progress event on this thread, as if the graphic decoded itself (so the window's
// caption counts a JPEG's, also for a decode ahead that the shown picture took over), and its
// outcome comes back here. Changes are announced through the signals.

#include "JPEGMetadata.h"
#include "Picture.h"
#include "color/ShownImage.h"
#include "picture/Animator.h"
#include "picture/DecodeOptions.h"
#include "picture/DecodeService.h"
#include "picture/PictureKind.h"
#include "view/ViewGeometry.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

class TJPEGImage;
class TRasterImage;

enum class TPictureState : uint8_t {
    Empty,     // no picture
    Loading,   // the picture is loaded; what the view needs of it is not asked for yet
    Decoding,  // a decode for the view runs
    Shown,     // shown as the view needs it (a reduction to the shown size may still come)
    Cancelled, // the decode was cancelled: nothing is shown until the picture is loaded again
    Failed,    // the picture could not be read, or its decode failed (what it decoded is shown)
};

// What to draw: the whole picture at some resolution, upright; or, while a JPEG decodes with
// incremental display, the rows decoded so far as stored, to be turned while drawn.
struct TPictureDrawing {
    QImage Image;
    bool Stored = false;
    // A preview while the decode runs (a thumbnail, or the first scan): drawn smoothly scaled,
    // however much it is enlarged.
    bool Preview = false;
};

class TShownPicture : public QObject {
    Q_OBJECT
public:
    explicit TShownPicture(QObject* parent = nullptr);
    ~TShownPicture() override;

    TPicture& Picture() { return FPicture; }
    TGraphic* Graphic() const { return FPicture.Graphic(); }
    TJPEGImage* Jpeg() const;
    TRasterImage* Raster() const;
    // Whether the picture is shown from a decode (a JPEG with compressed data, or a picture read
    // a page at a time), not drawn by its graphic.
    bool IsDecoded() const;

    // The service that decodes JPEG pictures; without one, a JPEG decodes on this thread when
    // the view first needs it.
    void SetDecodeService(TDecodeService* service);
    TDecodeService* DecodeService() const { return FService; }

    // Loads the picture file, from the cache when it was decoded ahead. A file that is no
    // picture of its kind (EInvalidGraphic), or a picture refused from its header for its size
    // (EOutOfMemory), leaves no picture and the state Failed; a file that cannot be read keeps
    // the picture shown before, says why in Error() and raises again. With a decode service, a
    // picture whose header a decoder helper reads (OpensOnWorker) is read here and opened on
    // the service's worker: it stays Loading, without a graphic, until its header and first page
    // come back together, and a header refused fails it then.
    void Load(const QString& path);
    // Shows a picture that is in no file (one pasted), under a name for the status line.
    void ShowUnsaved(std::unique_ptr<TGraphic> graphic, const QString& name);
    // The file shown has a new path (renamed, or moved to another folder); nothing is read again.
    void SetPath(const QString& path);
    // No picture.
    void Clear();
    // Says why something asked of the picture failed (a path that could not be opened); the
    // picture stays as it is.
    void ReportError(const QString& message);

    QString Path() const { return FPath; }
    // The file's name, or the name of a picture that is in no file.
    QString Name() const;
    qint64 FileBytes() const { return FFileBytes; }
    // What showing the picture takes, read when it is loaded; a JPEG's XMP and IPTC (its rating,
    // label and texts) come with its first decode, read on the service's worker.
    const TPictureMetadata& Metadata() const { return FMetadata; }
    TPictureState State() const { return FState; }
    // The percentage of the decode running, as its last event told.
    int Percent() const { return FPercent; }
    // Why the picture is not shown, or not whole: a file that could not be read, a failed decode
    // (the message, then the JPEG library's own words).
    QString Error() const { return FError; }
    // What the JPEG library warned of while decoding the picture shown (a file that ends early,
    // corrupt data), a metafile that draws nothing, a drawing that referred to what lies outside
    // its file (not drawn): the picture shows, but not all of it may be there. Empty for none.
    QString Warning() const;

    // The user's choice of decode options and of how pictures are turned and coloured for the
    // screen. A change drops what the cache holds that no longer fits and cancels the decoding
    // ahead; new display options show the picture anew.
    void SetChoice(const TDecodeOptions& choice);
    const TDecodeOptions& Choice() const { return FChoice; }
    const TDisplayOptions& DisplayOptions() const { return FDisplay; }
    void SetDisplayOptions(const TDisplayOptions& options);

    // The view the picture is shown in. What the view needs that is not there yet (a finer
    // decode, a reduction) is asked for on the next turn of the event loop.
    const TViewGeometry& View() const { return FView; }
    void SetView(const TViewGeometry& view);
    // The view for this picture: a JPEG is never decoded finer than its own scale.
    TViewGeometry EffectiveView() const;
    // Whether the picture is shown as it will stay for the view, or there is none: nothing is
    // decoded, reduced or waiting to be. Decoding ahead does not count.
    bool IsReady() const;
    // Cancels the running decode quietly; the picture is decoded again only when loaded anew.
    void Cancel();
    // The whole picture as shown, at the image's own scale, for printing: at once when it is
    // there, else once the service has decoded it (the decode serves the view too, and raises its
    // progress events as the image's own). `done` gets none after a failure or a cancel, and is
    // forgotten when another picture comes. A JPEG with a decode service only.
    using TWholeSink = std::function<void(const TDecodedPictureRef& whole)>;
    void RequestWhole(TWholeSink done);
    // Whether a decode for the view hands over the rows decoded so far, to be drawn meanwhile.
    void SetIncremental(bool on) { FIncremental = on; }
    // Decodes those of the files that are worth it ahead, with the user's choices, for the view.
    void DecodeAhead(const QStringList& paths);
    // The request that decodes the file for the view as it would be shown, into the cache; none
    // for a file not worth decoding ahead or that cannot be read.
    std::optional<TDecodeRequest> RequestFor(const QString& path) const;

    // The pages of a picture of pages (a multi-page TIFF, a HEIF collection): how many (0 for a
    // picture of none), the one shown from 0, and showing another (an index out of range changes
    // nothing). Printing and copying take the page shown.
    int PageCount() const;
    int Page() const;
    void SetPage(int page);
    // The frames of an animation: how many (0 for a picture that is none), the one shown from 0,
    // and whether it plays; it starts playing once its first frame is shown. Printing and
    // copying take the frame shown.
    int FrameCount() const;
    int Frame() const;
    bool Playing() const;
    void SetPlaying(bool on);
    // What the animations' frames are timed with (tests replace it); none for the real clock.
    void SetAnimationScheduler(TAnimator::TScheduler scheduler) { FScheduler = std::move(scheduler); }

    // The file as it was when the picture was loaded from it.
    const TFileStamp& Stamp() const { return FStamp; }
    // The picture's size at full scale, upright; empty without a picture.
    QSize FullSize() const;
    // The whole picture's size at full scale as shown, before the user's crop.
    QSize WholeSize() const;
    // The size of what is drawn now (for a JPEG, at the scale decoded); empty when nothing is.
    QSize DecodedSize() const;
    // Device pixels per picture pixel of the full-size picture, in the view.
    double ShownScale() const { return EffectiveView().Scale(FullSize()); }
    // How the stored picture is turned to be shown (upright, then the user's turn), and the colour
    // profile converted from (empty for none), as shown now.
    TOrientation Orientation() const { return FTrack.Orientation.Then(FTurn); }
    QString ProfileName() const;
    // The size of the stand-in shown for the picture (a RAW's embedded preview), upright; empty
    // when the picture itself is shown.
    QSize StandInSize() const;
    // A picture shown from a stand-in made from its own data (a RAW developed from its sensor's
    // data, on the service's worker, the stand-in staying until it is done): whether it can be,
    // asking for it, and the setting that does it for every such picture.
    bool CanDevelop() const;
    void Develop();
    void SetAlwaysDevelop(bool on);
    bool AlwaysDevelop() const { return FAlwaysDevelop; }
    // The JPEG's decode shown now, with its histogram; none before it comes.
    TDecodedPictureRef Decoded() const { return FTrack.Result; }
    // What to draw for the view; a null image for none (a metafile draws itself).
    TPictureDrawing Drawing() const;

    // The turn the user gave the picture, not in its file yet: how what is shown is turned and
    // mirrored further, as an EXIF orientation says it. Shown at once, from what is decoded; a
    // new picture comes unturned. Orientation() and FullSize() include it.
    void SetTurn(TOrientation turn);
    TOrientation Turn() const { return FTurn; }
    // An upright image of the whole picture (a whole decode, the pixels of a bitmap) as shown:
    // with the user's turn and crop.
    QImage AsShown(const QImage& upright) const;

    // The part of the picture the user keeps, not in its file yet: a rectangle of the whole
    // picture at full scale, as shown with the user's turn; a null rectangle for all of it.
    // Shown at once, from what is decoded; a new picture comes uncropped. FullSize(), Drawing()
    // and AsShown() include it; the turn does not move it (the editor does).
    void SetCrop(const QRect& crop);
    QRect Crop() const { return FCrop; }
    // Shows the whole picture for the while, the crop kept (while the crop is chosen anew).
    void ShowWhole(bool on);
    bool ShowsWhole() const { return FShowWhole; }
    // The crop shown in an image of the whole picture as shown, of that size: the whole image
    // without one.
    QRect CropIn(QSize image) const;

signals:
    // What is shown of the picture changed: the picture, the state, what is drawn.
    void Changed();
    // A decode of the picture went on: its percentage, and with incremental display its rows.
    void Progressed();
    // The picture is shown as it will stay: the moment to decode its neighbours ahead.
    void Ready();
    // A decode of the shown picture failed.
    void DecodeFailed(std::exception_ptr error);

private:
    // The decode of the picture shown, and what it gave.
    struct TTrack {
        const TGraphic* Graphic = nullptr;
        TDecodeOptions Options; // the kind's own, at the picture's own scale (the finest the view decodes)
        TOrientation Orientation = orNormal;
        TDecodedPictureRef Result;
        TDecodeService::TTicket Ticket = 0;
        int TicketEighths = 0;
        bool Started = false; // a start event went out and no end event yet
        QImage Partial;       // the rows decoded so far, for incremental display
        QImage Preview;       // shown while the decode runs and nothing else is there
    };
    // A reduction of the drawn image to the shown size, made by the service.
    struct TReduction {
        QImage Image;
        qint64 From = 0; // the cache key of the image reduced
        TDecodeService::TTicket Ticket = 0;
        qint64 Asked = 0;
        QSize AskedSize;
    };

    void OpenOnWorker(const QString& path, const TFileStamp& stamp);
    void AbandonOpening();
    void Opened(TDecodeOutcome& outcome);
    void PictureChanged();
    void ResetTrack();
    void SetState(TPictureState state);
    void Prepare();
    void Work();
    QSize BaseShownSize() const;
    QRect ShownCrop() const;
    TPictureDrawing UnturnedDrawing() const;
    bool NeedsDecode() const;
    bool NeedsReduction() const;
    void Request(int eighths);
    int OwnEighths() const;
    int ViewEighths() const;
    void FinishShowing();
    void StartAnimation();
    void Accept(const TDecodedPictureRef& picture);
    void Noted(const TProgressNote& note);
    void Ended(TDecodeOutcome& outcome);
    void Reduce();
    void RaiseEnd(const TProgressNote& note);
    QImage BaseImage() const;
    void AnnounceIfReady();
    bool HasWhole() const;
    void DeliverWhole();

    TPicture FPicture;
    // The kind of the picture's graphic; none without a graphic.
    std::unique_ptr<TPictureKind> FKind;
    TDecodeService* FService = nullptr;
    // The decode that opens the picture on the service's worker, while it runs.
    TDecodeService::TTicket FOpening = 0;
    QString FPath;
    TFileStamp FStamp;
    qint64 FFileBytes = -1;
    TPictureMetadata FMetadata;
    TPictureState FState = TPictureState::Empty;
    int FPercent = 0;
    QString FError;
    TDecodeOptions FChoice;
    TDisplayOptions FDisplay;
    TViewGeometry FView;
    TTrack FTrack;
    TReduction FReduction;
    TOrientation FTurn = orNormal;
    // The last image turned for drawing, so that a paint does not turn it again.
    QRect FCrop;
    bool FShowWhole = false;
    mutable struct {
        qint64 From = 0;
        TOrientation Turn = orNormal;
        QRect Crop;
        QImage Image;
    } FTurned;
    QString FUnsavedName;
    std::vector<TWholeSink> FWholeSinks;
    std::unique_ptr<TAnimator> FAnimator;
    TAnimator::TScheduler FScheduler;
    bool FIncremental = false;
    bool FAlwaysDevelop = false;
    bool FWorkPending = false;
    bool FReadyAnnounced = false;
};
