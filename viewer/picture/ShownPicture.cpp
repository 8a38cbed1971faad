// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/ShownPicture.h"

#include "app/Errors.h"
#include "Exceptions.h"
#include "JPEGImage.h"
#include "Metafile.h"
#include "Bitmap.h"
#include "Streams.h"
#include "PixelMemory.h"
#include "RasterImage.h"
#include "SvgImage.h"
#include "picture/PictureKinds.h"

#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cmath>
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
    AbandonOpening();
    ResetTrack();
    FService = service;
}

// --- The file ---

void TShownPicture::Load(const QString& path)
{
    FError.clear();
    AbandonOpening();
    const TFileStamp stamp = TFileStamp::Of(path);
    try {
        // A picture decoded ahead is shown as it was loaded then, without reading the file again.
        const TDecodedPictureRef ahead
            = FService && stamp.IsValid() ? FService->Cache().Find({ path, stamp, TDecodeOptions {}, FDisplay }) : nullptr;
        if (ahead && ahead->Graphic) {
            FPicture.AssignGraphic(ahead->Graphic.get());
        } else if (FService && OpensOnWorker(path)) {
            OpenOnWorker(path, stamp);
            return;
        } else {
            FPicture.LoadFromFile(path);
        }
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

// The file's bytes are read here, as any file is; its header and first page come back together
// from the service's worker, and the graphic is installed then (Opened). Until then the picture
// has its path and no graphic, and is Loading.
void TShownPicture::OpenOnWorker(const QString& path, const TFileStamp& stamp)
{
    QByteArray bytes;
    {
        TFileStream stream(path, fmOpenRead);
        // The file's bytes are held whole: a file larger than the bitmap limit is refused as the
        // graphic refuses it.
        if (stream.Size() > TBitmap::MaxBytes())
            throw EOutOfMemory();
        bytes.resize(qsizetype(stream.Size()));
        stream.ReadBuffer(bytes.data(), stream.Size());
    }
    FPicture.SetGraphic(nullptr);
    FPath = path;
    FStamp = stamp;
    FFileBytes = bytes.size();
    FUnsavedName.clear();
    TDecodeRequest request;
    request.FileBytes = std::move(bytes);
    request.Key = { path, stamp, TDecodeOptions {}, FDisplay };
    request.View = FView;
    request.View.FinestDenominator = 1;
    FOpening = FService->Decode(
        std::move(request), [](const TProgressNote&) {}, [this](TDecodeOutcome& outcome) { Opened(outcome); });
    FState = TPictureState::Loading;
    emit Changed();
}

void TShownPicture::AbandonOpening()
{
    if (FService && FOpening)
        FService->Abandon(FOpening);
    FOpening = 0;
}

// The outcome of a picture opened on the worker: no graphic when its header could not be read
// (the picture failed, as a file refused at loading fails); else the graphic, installed, and its
// first page's decode taken as any decode's outcome.
void TShownPicture::Opened(TDecodeOutcome& outcome)
{
    FOpening = 0;
    // A decode ahead of the file that was taken over read the graphic for the cache.
    const TGraphic* graphic = outcome.Opened ? outcome.Opened.get() : outcome.Picture ? outcome.Picture->Graphic.get() : nullptr;
    if (!graphic) {
        FState = outcome.Result == TDecodeResult::Cancelled ? TPictureState::Cancelled : TPictureState::Failed;
        FError = outcome.Error ? DescribedMessage(outcome.Error) : QString();
        emit Changed();
        return;
    }
    FPicture.AssignGraphic(graphic);
    // Decoded for display options that have changed since: the picture is decoded anew.
    if (!FKind || outcome.Key != TDecodeKey { FPath, FStamp, FKind->Options(), FDisplay })
        return;
    Ended(outcome);
}

void TShownPicture::ShowUnsaved(std::unique_ptr<TGraphic> graphic, const QString& name)
{
    FError.clear();
    AbandonOpening();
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
    AbandonOpening();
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
    // Any graphic installed takes the place of a picture being opened.
    if (graphic)
        AbandonOpening();
    if (graphic != FTrack.Graphic) {
        FKind = graphic ? PictureKindOf(*graphic) : nullptr;
        FMetadata = FKind ? FKind->ReadMetadata() : TPictureMetadata {};
        if (FKind)
            FKind->SetAlwaysDevelop(FAlwaysDevelop);
        FTurn = orNormal;
        FCrop = QRect();
        FShowWhole = false;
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
    FState = !FTrack.Graphic ? (FOpening ? TPictureState::Loading : TPictureState::Empty)
        : decodes            ? TPictureState::Loading
                             : TPictureState::Shown;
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

QSize TShownPicture::WholeSize() const { return FKind ? OrientedSize(FKind->StoredSize(), Orientation()) : QSize(); }

QSize TShownPicture::FullSize() const
{
    const QRect crop = ShownCrop();
    return crop.isNull() ? WholeSize() : crop.size();
}

QRect TShownPicture::CropIn(QSize image) const
{
    const QSize whole = WholeSize();
    const QRect crop = ShownCrop();
    if (crop.isNull() || whole.isEmpty())
        return QRect(QPoint(), image);
    // The edges scaled outwards, so that a reduced image keeps every pixel of the crop.
    const double sx = double(image.width()) / whole.width();
    const double sy = double(image.height()) / whole.height();
    const QPoint from(int(std::floor(crop.left() * sx)), int(std::floor(crop.top() * sy)));
    const QPoint to(int(std::ceil((crop.right() + 1) * sx)), int(std::ceil((crop.bottom() + 1) * sy)));
    return QRect(from, QSize(std::max(1, to.x() - from.x()), std::max(1, to.y() - from.y()))).intersected(QRect(QPoint(), image));
}

void TShownPicture::SetCrop(const QRect& crop)
{
    if (crop == FCrop)
        return;
    FCrop = crop;
    FTurned = {};
    Prepare();
    emit Changed();
}

void TShownPicture::ShowWhole(bool on)
{
    if (on == FShowWhole)
        return;
    FShowWhole = on;
    FTurned = {};
    Prepare();
    emit Changed();
}

QRect TShownPicture::ShownCrop() const { return FShowWhole ? QRect() : FCrop; }

QSize TShownPicture::DecodedSize() const
{
    if (!FKind)
        return QSize();
    if (!FService || !FKind->Decodes())
        return CropIn(FKind->OwnSize(FTurn)).size();
    if (FState == TPictureState::Cancelled || !FTrack.Result)
        return QSize();
    return CropIn(OrientedSize(FTrack.Result->Display.size(), FTurn)).size();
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
    // The rows of a decode as stored are drawn whole: a cropped picture waits for the decode.
    if (drawing.Stored && !ShownCrop().isNull())
        return {};
    if (drawing.Stored || (FTurn == orNormal && ShownCrop().isNull()) || drawing.Image.isNull())
        return drawing;
    if (FTurned.From != drawing.Image.cacheKey() || FTurned.Turn != FTurn || FTurned.Crop != ShownCrop()) {
        FTurned.Image = AsShown(drawing.Image);
        FTurned.From = drawing.Image.cacheKey();
        FTurned.Turn = FTurn;
        FTurned.Crop = ShownCrop();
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

QImage TShownPicture::AsShown(const QImage& upright) const
{
    const QImage turned = OrientedImage(upright, FTurn);
    return ShownCrop().isNull() || turned.isNull() ? turned : turned.copy(CropIn(turned.size()));
}

// The shown size in device pixels of the whole picture (the crop shown at the view's size), the
// way round of the image drawn before the user's turn.
QSize TShownPicture::BaseShownSize() const
{
    QSize shown = EffectiveView().ShownDeviceSize(FullSize());
    if (const QRect crop = ShownCrop(); !crop.isEmpty()) {
        const QSize whole = WholeSize();
        shown = QSize(std::max(1, qRound(double(whole.width()) * shown.width() / crop.width())),
            std::max(1, qRound(double(whole.height()) * shown.height() / crop.height())));
    }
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
    if (FWorkPending || FOpening || FTrack.Ticket || FReduction.Ticket)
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
    request.Bands = FIncremental && ShownCrop().isNull();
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
    // The facts the window's reading of the picture left out, read whole with the decode.
    if (picture->Facts)
        FMetadata.Facts = *picture->Facts;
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
    if (FService && FOpening)
        FService->Cancel(FOpening);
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
