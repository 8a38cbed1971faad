// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/ShownPicture.h"

#include "app/Errors.h"
#include "Exceptions.h"
#include "JPEGImage.h"
#include "Metafile.h"
#include "PixelMemory.h"
#include "RasterImage.h"
#include "SvgImage.h"
#include "picture/PictureKinds.h"

#include <QFileInfo>
#include <QTimer>
#include <cstring>
#include <utility>

namespace {

// Copies the band's rows into the picture decoded so far, which it makes on the first band.
void PasteBand(QImage& partial, const TProgressNote& note)
{
    const QImage& band = note.Band;
    if (partial.size() != note.BitmapSize || partial.format() != band.format()) {
        partial = AllocateZeroedImage(note.BitmapSize.width(), note.BitmapSize.height(),
            (qsizetype(note.BitmapSize.width()) * band.depth() + 31) / 32 * 4, band.format());
        if (partial.isNull())
            return;
    }
    if (band.format() == QImage::Format_Indexed8)
        partial.setColorTable(band.colorTable());
    const int rows = std::min(band.height(), partial.height() - note.BandTop);
    const auto bytes = static_cast<size_t>(std::min(band.bytesPerLine(), partial.bytesPerLine()));
    for (int y = 0; y < rows; ++y)
        std::memcpy(partial.scanLine(note.BandTop + y), band.constScanLine(y), bytes);
}

} // namespace

TShownPicture::TShownPicture(QObject* parent)
    : QObject(parent)
{
    FPicture.OnChange = [this](TObject*) { PictureChanged(); };
}

TShownPicture::~TShownPicture()
{
    SetDecodeService(nullptr);
    FPicture.OnChange = nullptr;
    FPicture.OnProgress = nullptr;
}

TJPEGImage* TShownPicture::Jpeg() const { return dynamic_cast<TJPEGImage*>(FPicture.Graphic()); }

TRasterImage* TShownPicture::Raster() const { return dynamic_cast<TRasterImage*>(FPicture.Graphic()); }

bool TShownPicture::IsDecoded() const { return FKind && FKind->Decodes(); }

void TShownPicture::SetDecodeService(TDecodeService* service)
{
    if (service == FService)
        return;
    ResetTrack();
    FService = service;
}

// --- The file ---

void TShownPicture::Load(const QString& path)
{
    FError.clear();
    const TFileStamp stamp = TFileStamp::Of(path);
    try {
        // A bitmap or icon decoded ahead is shown as it was loaded then, without reading the file
        // again.
        const TDecodedPictureRef ahead
            = FService && stamp.IsValid() ? FService->Cache().Find({ path, stamp, TDecodeOptions {}, FDisplay }) : nullptr;
        if (ahead && ahead->Graphic)
            FPicture.AssignGraphic(ahead->Graphic.get());
        else
            FPicture.LoadFromFile(path);
    } catch (const Exception& e) {
        // A file that cannot be read keeps the picture shown; the error box will say why.
        if (!dynamic_cast<const EInvalidGraphic*>(&e) && !dynamic_cast<const EOutOfMemory*>(&e)) {
            FError = e.Message();
            emit Changed();
            throw;
        }
        FPicture.SetGraphic(nullptr);
        FPath = path;
        FStamp = stamp;
        FFileBytes = stamp.Size;
        FError = DescribedMessage(std::current_exception());
        FState = TPictureState::Failed;
        emit Changed();
        return;
    }
    FPath = path;
    FStamp = stamp;
    FFileBytes = stamp.IsValid() ? stamp.Size : QFileInfo(path).size();
    FUnsavedName.clear();
    emit Changed();
    AnnounceIfReady();
}

void TShownPicture::ShowUnsaved(std::unique_ptr<TGraphic> graphic, const QString& name)
{
    FError.clear();
    FPicture.SetGraphic(std::move(graphic));
    FPath.clear();
    FStamp = {};
    FFileBytes = -1;
    FUnsavedName = name;
    emit Changed();
    AnnounceIfReady();
}

void TShownPicture::SetPath(const QString& path)
{
    FPath = path;
    FStamp = TFileStamp::Of(path);
    emit Changed();
}

QString TShownPicture::Name() const { return FPath.isEmpty() ? FUnsavedName : QFileInfo(FPath).fileName(); }

void TShownPicture::Clear()
{
    FPicture.SetGraphic(nullptr);
    FUnsavedName.clear();
    FPath.clear();
    FStamp = {};
    FFileBytes = -1;
    FError.clear();
    emit Changed();
}

void TShownPicture::ReportError(const QString& message)
{
    FError = message;
    emit Changed();
}

// A new picture, or new decode options, make the decode for the old one worthless.
void TShownPicture::PictureChanged()
{
    TGraphic* graphic = FPicture.Graphic();
    if (graphic != FTrack.Graphic) {
        FKind = graphic ? PictureKindOf(*graphic) : nullptr;
        FMetadata = FKind ? FKind->ReadMetadata() : TPictureMetadata {};
        if (FKind)
            FKind->SetAlwaysDevelop(FAlwaysDevelop);
        FTurn = orNormal;
        FTurned = {};
    }
    const bool sameDecode = FTrack.Graphic == graphic && (!FKind || FTrack.Options == FKind->Options());
    if (!sameDecode)
        ResetTrack();
    Prepare();
    emit Changed();
}

void TShownPicture::ResetTrack()
{
    if (FService) {
        FService->Abandon(FTrack.Ticket);
        FService->Abandon(FReduction.Ticket);
    }
    FReduction = TReduction {};
    FWholeSinks.clear();
    FAnimator.reset();
    // Whoever saw the abandoned decode start sees it end.
    const bool started = FTrack.Started;
    FTrack = TTrack {};
    FTrack.Graphic = FPicture.Graphic();
    if (FKind) {
        FKind->Forget();
        FTrack.Options = FKind->Options();
        FTrack.Orientation = FKind->Upright(FMetadata, FDisplay);
    }
    FPercent = 0;
    FReadyAnnounced = false;
    const bool decodes = IsDecoded();
    FState = !FTrack.Graphic ? TPictureState::Empty : decodes ? TPictureState::Loading : TPictureState::Shown;
    if (started && FPicture.OnProgress)
        FPicture.OnProgress(&FPicture, prEnding, 0, false, TRect {}, QString());
}

// --- The user's choices and the view ---

void TShownPicture::SetChoice(const TDecodeOptions& choice)
{
    FChoice = choice;
    if (FService) {
        FService->Cache().DropUnfit(FChoice, FDisplay);
        FService->CancelAhead();
    }
}

void TShownPicture::SetDisplayOptions(const TDisplayOptions& options)
{
    if (options == FDisplay)
        return;
    FDisplay = options;
    if (FService) {
        FService->Cache().DropUnfit(FChoice, FDisplay);
        FService->CancelAhead();
    }
    // Shown anew from the image's bitmap when it has one, turned and coloured the new way.
    ResetTrack();
    Prepare();
    emit Changed();
}

void TShownPicture::SetView(const TViewGeometry& view)
{
    if (view == FView)
        return;
    FView = view;
    Prepare();
    emit Changed();
}

TViewGeometry TShownPicture::EffectiveView() const
{
    TViewGeometry view = FView;
    view.FinestDenominator = FKind ? FKind->FinestDenominator() : 1;
    return view;
}

void TShownPicture::DecodeAhead(const QStringList& paths)
{
    if (!FService || FService->Cache().Budget() == 0)
        return;
    std::vector<TDecodeRequest> requests;
    for (const QString& path : paths)
        if (std::optional<TDecodeRequest> request = RequestFor(path))
            requests.push_back(std::move(*request));
    FService->DecodeAhead(std::move(requests));
}

std::optional<TDecodeRequest> TShownPicture::RequestFor(const QString& path) const
{
    if (!WorthDecodingAhead(path))
        return std::nullopt;
    TDecodeRequest request;
    request.Key = { path, TFileStamp::Of(path), FChoice, FDisplay };
    request.View = FView;
    request.View.FinestDenominator = FChoice.Denominator;
    if (!request.Key.Stamp.IsValid())
        return std::nullopt;
    return request;
}

// --- What is shown ---

QSize TShownPicture::FullSize() const { return FKind ? OrientedSize(FKind->StoredSize(), Orientation()) : QSize(); }

QSize TShownPicture::DecodedSize() const
{
    if (!FKind)
        return QSize();
    if (!FService || !FKind->Decodes())
        return FKind->OwnSize(FTurn);
    if (FState == TPictureState::Cancelled || !FTrack.Result)
        return QSize();
    return OrientedSize(FTrack.Result->Display.size(), FTurn);
}

QString TShownPicture::Warning() const
{
    if (const auto* metafile = dynamic_cast<const TMetafile*>(FPicture.Graphic());
        metafile && FState == TPictureState::Shown && metafile->DrawsNothing())
        return tr("The metafile draws nothing: every record was skipped");
    if (const auto* svg = dynamic_cast<const TSvgImage*>(FPicture.Graphic()); svg && svg->LeftOut() > 0)
        return tr("The drawing refers to %n thing(s) outside its file, which are not drawn", nullptr, svg->LeftOut());
    if (FAnimator && !FAnimator->Error().isEmpty())
        return tr("Damaged file: %1").arg(FAnimator->Error());
    if (FState != TPictureState::Shown || !FTrack.Result || FTrack.Result->Warnings.Count == 0)
        return QString();
    return tr("Damaged file: %1").arg(JPEGMessageText(FTrack.Result->Warnings.First));
}

QSize TShownPicture::StandInSize() const
{
    if (!FKind || !FTrack.Result || FState == TPictureState::Cancelled)
        return QSize();
    const QSize stored = FKind->StandInSize(*FTrack.Result);
    return stored.isEmpty() ? QSize() : OrientedSize(stored, Orientation());
}

bool TShownPicture::CanDevelop() const { return FKind && FKind->CanDevelop(); }

void TShownPicture::Develop()
{
    if (!FKind || !FKind->Develop())
        return;
    Prepare();
    emit Changed();
}

void TShownPicture::SetAlwaysDevelop(bool on)
{
    if (on == FAlwaysDevelop)
        return;
    FAlwaysDevelop = on;
    if (FKind) {
        FKind->SetAlwaysDevelop(on);
        Prepare();
    }
    emit Changed();
}

QString TShownPicture::ProfileName() const { return FTrack.Result ? FTrack.Result->ProfileName : QString(); }

// The image that shows the whole picture now, at whatever resolution it was decoded.
QImage TShownPicture::BaseImage() const
{
    if (!FKind)
        return QImage();
    // Without a service a picture is shown as its graphic has it, decoded here.
    if (!FService || !FKind->Decodes())
        return FKind->OwnImage();
    if (FState == TPictureState::Cancelled)
        return QImage();
    if (FAnimator && !FAnimator->Image().isNull())
        return FAnimator->Image();
    const TDecodedPictureRef& result = FTrack.Result;
    if (result && (FView.Mode != vmNatural || result->Eighths == OwnEighths()))
        return result->Display;
    if (!FTrack.Partial.isNull())
        return FTrack.Partial;
    // While a finer decode runs, the coarser picture enlarged.
    return result ? result->Display : QImage();
}

TPictureDrawing TShownPicture::Drawing() const
{
    TPictureDrawing drawing = UnturnedDrawing();
    if (drawing.Stored || FTurn == orNormal || drawing.Image.isNull())
        return drawing;
    if (FTurned.From != drawing.Image.cacheKey() || FTurned.Turn != FTurn) {
        FTurned.Image = OrientedImage(drawing.Image, FTurn);
        FTurned.From = drawing.Image.cacheKey();
        FTurned.Turn = FTurn;
    }
    drawing.Image = FTurned.Image;
    return drawing;
}

void TShownPicture::SetTurn(TOrientation turn)
{
    if (turn == FTurn)
        return;
    FTurn = turn;
    FTurned = {};
    Prepare();
    emit Changed();
}

QImage TShownPicture::AsShown(const QImage& upright) const { return OrientedImage(upright, FTurn); }

// The shown size in device pixels, the way round of the image drawn before the user's turn.
QSize TShownPicture::BaseShownSize() const
{
    const QSize shown = EffectiveView().ShownDeviceSize(FullSize());
    return FTurn.SwapsSides() ? shown.transposed() : shown;
}

// What to draw, before the user's turn.
TPictureDrawing TShownPicture::UnturnedDrawing() const
{
    const QImage base = BaseImage();
    if (base.isNull()) {
        if (FState == TPictureState::Decoding && !FTrack.Preview.isNull())
            return { FTrack.Preview, false, true };
        return {};
    }
    if (base.cacheKey() == FTrack.Partial.cacheKey())
        return { base, true };
    const QSize shown = BaseShownSize();
    if (base.width() <= shown.width() && base.height() <= shown.height())
        return { base };
    const TDecodedPictureRef& result = FTrack.Result;
    if (result && result->Display.cacheKey() == base.cacheKey() && result->Reduced.size() == shown)
        return { result->Reduced };
    if (FReduction.From == base.cacheKey() && FReduction.Image.size() == shown)
        return { FReduction.Image };
    // Drawn with plain filtering until the reduction comes.
    return { base };
}

// --- Getting what the view needs ---

bool TShownPicture::IsReady() const
{
    if (FWorkPending || FTrack.Ticket || FReduction.Ticket)
        return false;
    return !NeedsDecode() && !NeedsReduction();
}

// Whether the picture shown lacks a decode fit for the view: at the picture's own scale in natural
// view, at the scale the view needs or finer otherwise (zooming out decodes nothing).
bool TShownPicture::NeedsDecode() const
{
    if (!IsDecoded() || FState == TPictureState::Cancelled || FState == TPictureState::Failed)
        return false;
    if (!FService)
        return FKind->NeedsDecodeHere();
    const int wanted = FWholeSinks.empty() ? ViewEighths() : OwnEighths();
    if (FTrack.Ticket)
        return FTrack.TicketEighths < wanted;
    const TDecodedPictureRef& result = FTrack.Result;
    return !(result && FKind->Covers(result->Eighths, wanted, FView.Mode));
}

// Whether the picture is drawn larger than the shown size and no reduction of it is there or
// on its way.
bool TShownPicture::NeedsReduction() const
{
    // The frames of an animation go by too fast for a reduction to catch up: they are drawn
    // filtered.
    if (!FService || (FAnimator && !FAnimator->Image().isNull()))
        return false;
    const TPictureDrawing drawing = UnturnedDrawing();
    const QImage base = BaseImage();
    if (drawing.Stored || drawing.Image.cacheKey() != base.cacheKey() || base.isNull())
        return false;
    const QSize shown = BaseShownSize();
    if (base.width() <= shown.width() && base.height() <= shown.height())
        return false;
    return !(FReduction.Ticket && FReduction.Asked == base.cacheKey() && FReduction.AskedSize == shown);
}

// The work goes on the next turn of the event loop: a decode's progress events repaint the
// control at once, which Qt can only do between paints.
void TShownPicture::Prepare()
{
    if (FWorkPending || !(NeedsDecode() || NeedsReduction()))
        return;
    FWorkPending = true;
    FReadyAnnounced = false;
    QTimer::singleShot(0, this, [this] { Work(); });
}

void TShownPicture::Work()
{
    FWorkPending = false;
    try {
        if (NeedsDecode()) {
            if (!FService) {
                FKind->DecodeHere();
                FState = TPictureState::Shown;
                emit Changed();
                return;
            }
            if (FTrack.Ticket) {
                // A coarser decode runs than the view now needs: a finer one replaces it.
                FService->Abandon(FTrack.Ticket);
                FTrack.Ticket = 0;
                FTrack.Partial = QImage();
                if (FTrack.Started)
                    RaiseEnd(TProgressNote { prEnding, 0, false, {}, {}, 0, {}, {} });
            }
            // A bitmap the image has already (at its own scale, the finest) is only turned and
            // coloured, not decoded again; a print waiting asks for that scale too.
            const bool whole = FKind->HoldsWholeDecode() || !FWholeSinks.empty();
            Request(whole ? OwnEighths() : ViewEighths());
            return;
        }
        if (NeedsReduction())
            Reduce();
        AnnounceIfReady();
    } catch (...) {
        emit DecodeFailed(std::current_exception());
    }
}

int TShownPicture::OwnEighths() const { return FKind ? FKind->OwnEighths() : 8; }

int TShownPicture::ViewEighths() const { return FKind->EighthsFor(EffectiveView(), FullSize(), FMetadata); }

// The one way a decode is asked for: from the cache when it holds one for the key, else from the
// service, on a copy of the graphic that the kind makes for it.
void TShownPicture::Request(int eighths)
{
    const TDecodeKey key { FPath, FStamp, FKind->OptionsAt(eighths), FDisplay };
    if (FStamp.IsValid())
        if (TDecodedPictureRef cached = FService->Cache().Find(key)) {
            Accept(cached);
            FState = TPictureState::Shown;
            FinishShowing();
            return;
        }
    TDecodeRequest request;
    request.Graphic = FKind->CopyToDecode(eighths);
    request.Key = key;
    request.Metadata = FMetadata;
    request.View = EffectiveView();
    request.Bands = FIncremental;
    // Something is shown at once while nothing of the picture is there yet.
    request.Preview = !FTrack.Result && FTrack.Partial.isNull();
    FTrack.TicketEighths = eighths;
    FState = TPictureState::Decoding;
    FPercent = 0;
    FError.clear();
    FTrack.Ticket = FService->Decode(
        std::move(request), [this](const TProgressNote& note) { Noted(note); },
        [this](TDecodeOutcome& outcome) { Ended(outcome); });
    emit Changed();
}

// Takes a decoded picture as what is shown; its kind may keep it too (a JPEG's at its own scale
// becomes the image's cached bitmap, as if the image had decoded itself).
void TShownPicture::Accept(const TDecodedPictureRef& picture)
{
    FTrack.Result = picture;
    FKind->Adopt(*picture);
}

// What follows a decode taken as shown, from the cache or the service.
void TShownPicture::FinishShowing()
{
    StartAnimation();
    DeliverWhole();
    Prepare();
    emit Changed();
    AnnounceIfReady();
}

void TShownPicture::Noted(const TProgressNote& note)
{
    if (!FKind)
        return;
    TGraphic& graphic = FKind->Graphic();
    if (!note.Preview.isNull()) {
        FTrack.Preview = note.Preview;
        emit Changed();
        return;
    }
    if (!FTrack.Started && note.Stage != prStarting)
        // A decode ahead that was taken over: its start is told with its first event here.
        graphic.Progress(&graphic, prStarting, 0, false, TRect {}, QString());
    FTrack.Started = true;
    FPercent = note.PercentDone;
    if (!note.Band.isNull())
        PasteBand(FTrack.Partial, note);
    graphic.Progress(&graphic, note.Stage, note.PercentDone, note.RedrawNow, note.R, QString());
    emit Progressed();
}

void TShownPicture::RaiseEnd(const TProgressNote& note)
{
    FTrack.Started = false;
    if (FKind)
        FKind->Graphic().Progress(&FKind->Graphic(), prEnding, note.PercentDone, note.RedrawNow, TRect {}, QString());
}

// The one way a decode's outcome is taken, whatever the kind.
void TShownPicture::Ended(TDecodeOutcome& outcome)
{
    FTrack.Ticket = 0;
    FTrack.Partial = QImage();
    FTrack.Preview = QImage();
    if (!FKind)
        return;
    TGraphic& graphic = FKind->Graphic();
    switch (outcome.Result) {
    case TDecodeResult::Cancelled:
        // A cancelled development of a RAW leaves its preview shown.
        FState = FTrack.Result && FKind->KeepsShownOnCancel() ? TPictureState::Shown : TPictureState::Cancelled;
        break;
    case TDecodeResult::Failed:
    case TDecodeResult::Decoded:
        if (outcome.Picture)
            Accept(outcome.Picture);
        FState = outcome.Error || !outcome.Picture ? TPictureState::Failed : TPictureState::Shown;
        FError = outcome.Error ? DescribedMessage(outcome.Error) : QString();
        if (outcome.Picture && outcome.Picture->PaletteModified)
            graphic.SetPaletteModified(true);
        break;
    }
    // The end steps of the decode, on the graphic shown: the end event, then a change notice when
    // the palette changed. (A picture only turned and coloured had no decode.)
    if (FTrack.Started)
        RaiseEnd(outcome.End.value_or(TProgressNote { prEnding, 0, false, {}, {}, 0, {}, {} }));
    if (outcome.End && graphic.PaletteModified())
        graphic.NotifyChange(&graphic);
    StartAnimation();
    DeliverWhole();
    Prepare();
    emit Changed();
    if (outcome.Error)
        emit DecodeFailed(outcome.Error);
    else
        AnnounceIfReady();
}

void TShownPicture::Reduce()
{
    const QImage base = BaseImage();
    const QSize shown = BaseShownSize();
    FService->Abandon(FReduction.Ticket);
    FReduction.Asked = base.cacheKey();
    FReduction.AskedSize = shown;
    FReduction.Ticket = FService->Reduce(base, shown, [this, from = base.cacheKey()](const QImage& reduced) {
        FReduction.Ticket = 0;
        FReduction.Image = reduced;
        FReduction.From = from;
        emit Changed();
        AnnounceIfReady();
    });
}

void TShownPicture::AnnounceIfReady()
{
    if (FReadyAnnounced || FState != TPictureState::Shown || !IsReady())
        return;
    FReadyAnnounced = true;
    emit Ready();
}

void TShownPicture::Cancel()
{
    if (FService && FTrack.Ticket)
        FService->Cancel(FTrack.Ticket);
}

// --- The whole picture, for printing ---

bool TShownPicture::HasWhole() const { return FKind && FTrack.Result && FTrack.Result->Eighths == OwnEighths(); }

void TShownPicture::RequestWhole(TWholeSink done)
{
    if (FAnimator && !FAnimator->Image().isNull() && FTrack.Result) {
        // The frame shown.
        auto frame = std::make_shared<TDecodedPicture>();
        frame->Display = FAnimator->Image();
        frame->FullSize = FTrack.Result->FullSize;
        frame->Orientation = FTrack.Result->Orientation;
        frame->ProfileName = FTrack.Result->ProfileName;
        done(frame);
        return;
    }
    if (HasWhole() && FState != TPictureState::Cancelled) {
        done(FTrack.Result);
        return;
    }
    if (!FService || !IsDecoded() || FState == TPictureState::Failed) {
        done(nullptr);
        return;
    }
    FWholeSinks.push_back(std::move(done));
    // Asked for anew, also after a cancelled decode.
    if (FState == TPictureState::Cancelled)
        FState = TPictureState::Loading;
    Prepare();
}

// Hands the whole picture, or none when the decode did not give it, to the prints waiting.
void TShownPicture::DeliverWhole()
{
    if (FWholeSinks.empty() || (FState == TPictureState::Shown && !HasWhole()))
        return;
    const TDecodedPictureRef whole = FState == TPictureState::Shown ? FTrack.Result : nullptr;
    for (const TWholeSink& sink : std::exchange(FWholeSinks, {}))
        sink(whole);
}

// --- Pages and animations ---

// An animation plays on from its first frame, which the service has shown.
void TShownPicture::StartAnimation()
{
    if (FAnimator || !FKind || !FService || FState != TPictureState::Shown)
        return;
    FAnimator = FKind->NewAnimator(FMetadata, FDisplay, FService->Colors(), FScheduler);
    if (FAnimator)
        connect(FAnimator.get(), &TAnimator::Changed, this, [this] { emit Changed(); });
}

int TShownPicture::PageCount() const { return FKind ? FKind->PageCount() : 0; }

int TShownPicture::Page() const { return FKind ? FKind->Page() : 0; }

void TShownPicture::SetPage(int page)
{
    if (page >= 0 && page < PageCount())
        FKind->SetPage(page);
}

int TShownPicture::FrameCount() const { return FKind ? FKind->FrameCount() : 0; }

int TShownPicture::Frame() const { return FAnimator ? FAnimator->Frame() : 0; }

bool TShownPicture::Playing() const { return FAnimator && FAnimator->Playing(); }

void TShownPicture::SetPlaying(bool on)
{
    if (FAnimator)
        FAnimator->SetPlaying(on);
}
