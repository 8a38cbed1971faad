#include "view/ImageWidget.h"

#include "app/Application.h"
#include "Canvas.h"
#include "color/ShownImage.h"
#include "Icon.h"
#include "JPEGImage.h"
#include "PixelMemory.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <bit>
#include <cstring>

namespace {

// From this enlargement on, picture pixels are drawn as squares, so they can be told apart.
constexpr double SharpEnlargement = 3;

int DenominatorOf(TJPEGScale scale) { return 1 << scale; }
TJPEGScale ScaleOf(int denominator) { return static_cast<TJPEGScale>(std::countr_zero(unsigned(denominator))); }

TDecodeOptions OptionsOf(const TJPEGImage& jpeg, int denominator)
{
    return { true, static_cast<uint8_t>(jpeg.PixelFormat()), jpeg.Grayscale(), static_cast<uint8_t>(jpeg.Performance()),
        jpeg.BlockSmoothing(), denominator };
}

// The raster image a graphic other than a JPEG shows; none for a metafile, which draws itself.
QImage RasterOf(TGraphic& graphic)
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(&graphic))
        return bitmap->Image();
    if (auto* icon = dynamic_cast<TIcon*>(&graphic))
        return icon->Image();
    return QImage();
}

// Draws the image, which shows the whole picture, into the target rectangle (logical pixels),
// only where it is exposed: a sub-rectangle of the image into the visible part of the target.
void DrawImage(QPainter& painter, const QImage& image, const QRectF& target, const QRect& exposed, double dpr)
{
    const QRectF visible = target.intersected(QRectF(exposed));
    if (visible.isEmpty() || image.isNull())
        return;
    const double sx = image.width() / target.width();
    const double sy = image.height() / target.height();
    const QRectF source((visible.x() - target.x()) * sx, (visible.y() - target.y()) * sy, visible.width() * sx,
        visible.height() * sy);
    const double enlargement = target.width() * dpr / image.width();
    const bool unscaled = std::abs(enlargement - 1) < 1e-9;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !unscaled && enlargement < SharpEnlargement);
    painter.drawImage(visible, image, source);
}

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

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
    FPicture.OnChange = [this](TObject*) { PictureChanged(); };
    FPicture.OnProgress = [this](TObject* sender, TProgressStage stage, uint8_t percent, bool redraw, const TRect& r,
                              const QString& msg) { Progress(sender, stage, percent, redraw, r, msg); };
}

TImage::~TImage()
{
    if (FService) {
        FService->Abandon(FTrack.Ticket);
        FService->Abandon(FReduceTicket);
    }
    FPicture.OnChange = nullptr;
    FPicture.OnProgress = nullptr;
}

void TImage::SetAutoSize(bool value)
{
    FAutoSize = value;
    if (FAutoSize)
        PictureChanged();
}

void TImage::SetDecodeService(TDecodeService* service)
{
    if (service == FService)
        return;
    ResetTrack();
    FService = service;
}

TJPEGImage* TImage::Jpeg() const { return dynamic_cast<TJPEGImage*>(FPicture.Graphic()); }

void TImage::SetDisplayOptions(const TDisplayOptions& options)
{
    if (options == FDisplay)
        return;
    FDisplay = options;
    // The picture is shown anew from its bitmap; a decode that runs goes on for it.
    const bool decoding = FTrack.Ticket != 0;
    if (!decoding)
        ResetTrack();
    else
        FTrack.Result = nullptr;
    if (const TJPEGImage* jpeg = Jpeg())
        FTrack.Orientation = ::ShownOrientation(*jpeg, FDisplay);
    UpdateGeometry();
    update();
    StateChanged();
}

void TImage::SetView(const TViewGeometry& view)
{
    if (view == FView)
        return;
    FView = view;
    UpdateGeometry();
    update();
    StateChanged();
}

// The view for the picture shown: a JPEG is never decoded finer than its own scale.
TViewGeometry TImage::EffectiveView()
{
    TViewGeometry view = FView;
    const TJPEGImage* jpeg = Jpeg();
    view.FinestDenominator = jpeg ? DenominatorOf(jpeg->Scale()) : 1;
    return view;
}

QSize TImage::FullSize()
{
    if (TJPEGImage* jpeg = Jpeg())
        return OrientedSize(QSize(jpeg->ImageWidth(), jpeg->ImageHeight()), FTrack.Orientation);
    TGraphic* graphic = FPicture.Graphic();
    return graphic ? QSize(graphic->Width(), graphic->Height()) : QSize();
}

QRectF TImage::TargetRect() { return EffectiveView().TargetRect(FullSize(), size()); }

double TImage::ShownScale() { return EffectiveView().Scale(FullSize()); }

TOrientation TImage::ShownOrientation() const { return FTrack.Result ? FTrack.Result->Orientation : orNormal; }

QString TImage::ShownProfileName() const { return FTrack.Result ? FTrack.Result->ProfileName : QString(); }

QSize TImage::DrawnSize() const
{
    if (Jpeg())
        return FTrack.Result ? FTrack.Result->Display.size() : QSize();
    TGraphic* graphic = FPicture.Graphic();
    return graphic ? QSize(graphic->Width(), graphic->Height()) : QSize();
}

void TImage::PictureChanged()
{
    // A new picture, or new decode options, make the decode for the old one worthless.
    const TJPEGImage* jpeg = Jpeg();
    const bool sameDecode = FTrack.Graphic == FPicture.Graphic()
        && (!jpeg || (FTrack.Options == OptionsOf(*jpeg, 1) && FTrack.Scale == jpeg->Scale()));
    if (!sameDecode)
        ResetTrack();
    UpdateGeometry();
    update();
    StateChanged();
}

void TImage::ResetTrack()
{
    if (FService) {
        FService->Abandon(FTrack.Ticket);
        FService->Abandon(FReduceTicket);
    }
    FReduceTicket = 0;
    FReduced = QImage();
    // Whoever saw the abandoned decode start sees it end.
    const bool started = FTrack.Started;
    FTrack = TDecodeTrack {};
    FTrack.Graphic = FPicture.Graphic();
    if (const TJPEGImage* jpeg = Jpeg()) {
        FTrack.Options = OptionsOf(*jpeg, 1);
        FTrack.Scale = jpeg->Scale();
        FTrack.Orientation = ::ShownOrientation(*jpeg, FDisplay);
    }
    if (started)
        Progress(&FPicture, prEnding, 0, false, TRect {}, QString());
}

void TImage::UpdateGeometry()
{
    if (FView.Mode == vmNatural) {
        // The picture at its decoded size, upright, one pixel per device pixel.
        if (FAutoSize && FPicture.Width() > 0 && FPicture.Height() > 0) {
            const double dpr = FView.DevicePixelRatio;
            const QSize shown = OrientedSize(QSize(FPicture.Width(), FPicture.Height()), FTrack.Orientation);
            resize(int(std::ceil(shown.width() / dpr)), int(std::ceil(shown.height() / dpr)));
        }
        return;
    }
    const QSize full = FullSize();
    resize(full.isEmpty() ? FView.Area : EffectiveView().WidgetSize(full, FScrollBarExtents));
}

void TImage::Progress(TObject* sender, TProgressStage stage, uint8_t percentDone, bool redrawNow, const TRect& r,
    const QString& msg)
{
    if (redrawNow && FIncrementalDisplay)
        repaint();
    if (OnProgress)
        OnProgress(sender, stage, percentDone, redrawNow, r, msg);
}

void TImage::StateChanged()
{
    if (OnStateChange)
        OnStateChange();
}

// --- Decoding a JPEG for the view ---

// Whether the JPEG shown lacks a picture fit for the view: at the image's own scale in natural
// view, at the scale the view needs or finer otherwise (zooming out decodes nothing).
bool TImage::NeedsDecode()
{
    TJPEGImage* jpeg = Jpeg();
    if (!jpeg || !jpeg->HasCompressedData())
        return false;
    if (FTrack.State == dsCancelled || FTrack.State == dsFailed)
        return false;
    if (!FService)
        return !jpeg->CachedBitmap();
    const int wanted = EffectiveView().Denominator(FullSize());
    if (FTrack.Ticket)
        return FTrack.TicketDenominator > wanted;
    const TDecodedPictureRef& result = FTrack.Result;
    return !(result && (FView.Mode == vmNatural ? result->Denominator == wanted : result->Denominator <= wanted));
}

// A JPEG image decodes when it is first drawn, on the next turn of the event loop: its
// progress events repaint the control at once, which Qt can only do between paints.
void TImage::ScheduleDecode()
{
    if (FDecodePending)
        return;
    FDecodePending = true;
    QTimer::singleShot(0, this, [this] { Decode(); });
}

void TImage::Decode()
{
    FDecodePending = false;
    Guarded([this] {
        if (!NeedsDecode())
            return;
        TJPEGImage& jpeg = *Jpeg();
        if (!FService) {
            jpeg.DecodedBitmap();
            update();
            return;
        }
        if (FTrack.Ticket) {
            // A coarser decode runs than the view now needs: a finer one replaces it.
            FService->Abandon(FTrack.Ticket);
            FTrack.Ticket = 0;
        }
        // A bitmap the image has already (at its own scale, the finest) is only turned and
        // coloured, not decoded again.
        Request(jpeg, jpeg.CachedBitmap() ? DenominatorOf(jpeg.Scale()) : EffectiveView().Denominator(FullSize()));
    });
}

void TImage::Request(TJPEGImage& jpeg, int denominator)
{
    const TDecodeOptions options = OptionsOf(jpeg, denominator);
    const TFileStamp stamp = FSourcePath.isEmpty() ? TFileStamp {} : TFileStamp::Of(FSourcePath);
    if (stamp.IsValid())
        if (TDecodedPictureRef cached = FService->Cache().Find({ FSourcePath, stamp, options, FDisplay })) {
            Accept(jpeg, cached);
            Shown();
            return;
        }
    TDecodeRequest request;
    request.Image = jpeg.DetachedCopy();
    request.Image->SetScale(ScaleOf(denominator));
    request.Path = FSourcePath;
    request.Stamp = stamp;
    request.Options = options;
    request.Display = FDisplay;
    request.View = EffectiveView();
    request.Bands = FIncrementalDisplay;
    FTrack.TicketDenominator = denominator;
    FTrack.State = dsDecoding;
    FTrack.Percent = 0;
    FTrack.Error.clear();
    FTrack.Ticket = FService->Decode(
        std::move(request), [this](const TProgressNote& note) { Noted(note); },
        [this](TDecodeOutcome& outcome) { Ended(outcome); });
    StateChanged();
}

// Takes a decoded picture as what is shown. At the image's own scale it becomes the image's
// cached bitmap too, as if the image had decoded itself.
void TImage::Accept(TJPEGImage& jpeg, const TDecodedPictureRef& picture)
{
    FTrack.Result = picture;
    if (picture->Bitmap && picture->Denominator == DenominatorOf(jpeg.Scale()) && !jpeg.CachedBitmap()) {
        jpeg.NewCachedBitmap();
        jpeg.CachedBitmap()->CopyFrom(picture->Bitmap.get());
    }
    update();
    StateChanged();
}

void TImage::Noted(const TProgressNote& note)
{
    TJPEGImage* jpeg = Jpeg();
    if (!jpeg)
        return;
    if (note.Stage == prStarting)
        FTrack.Started = true;
    FTrack.Percent = note.PercentDone;
    if (!note.Band.isNull())
        PasteBand(FTrack.Partial, note);
    jpeg->Progress(jpeg, note.Stage, note.PercentDone, note.RedrawNow, note.R, QString());
    StateChanged();
}

void TImage::Ended(TDecodeOutcome& outcome)
{
    TJPEGImage* jpeg = Jpeg();
    FTrack.Ticket = 0;
    FTrack.Partial = QImage();
    if (!jpeg)
        return;
    if (outcome.Cancelled) {
        FTrack.State = dsCancelled;
    } else {
        if (outcome.Picture)
            Accept(*jpeg, outcome.Picture);
        FTrack.State = outcome.Error ? dsFailed : dsIdle;
        FTrack.Error = outcome.Error ? ExceptionMessage(outcome.Error) : QString();
        if (outcome.Picture && outcome.Picture->PaletteModified)
            jpeg->SetPaletteModified(true);
    }
    // The end steps of the decode, on the image shown: the end event, then a change notice
    // when the palette changed. (A picture only turned and coloured had no decode.)
    if (outcome.End) {
        if (FTrack.Started)
            jpeg->Progress(jpeg, prEnding, outcome.End->PercentDone, outcome.End->RedrawNow, TRect {}, QString());
        FTrack.Started = false;
        if (jpeg->PaletteModified())
            jpeg->NotifyChange(jpeg);
    }
    update();
    StateChanged();
    if (outcome.Error)
        HandleException(outcome.Error);
    else if (!outcome.Cancelled)
        Shown();
}

void TImage::Shown()
{
    if (OnShown)
        OnShown();
}

bool TImage::IsComplete() const
{
    if (FTrack.Ticket || FReduceTicket || FDecodePending)
        return false;
    return !Jpeg() || FTrack.Result || FTrack.State != dsIdle;
}

void TImage::CancelDecode()
{
    if (FService && FTrack.Ticket)
        FService->Cancel(FTrack.Ticket);
}

// --- Painting ---

// The image that shows the whole picture now, at whatever resolution it was decoded.
QImage TImage::BaseImage()
{
    TGraphic* graphic = FPicture.Graphic();
    TJPEGImage* jpeg = Jpeg();
    if (!jpeg)
        return graphic ? RasterOf(*graphic) : QImage();
    if (!FService)
        return jpeg->CachedBitmap() ? jpeg->CachedBitmap()->Image() : QImage();
    const TDecodedPictureRef& result = FTrack.Result;
    if (result && (FView.Mode != vmNatural || result->Denominator == DenominatorOf(jpeg->Scale())))
        return result->Display;
    if (!FTrack.Partial.isNull())
        return FTrack.Partial;
    // While a finer decode runs, the coarser picture enlarged.
    return result ? result->Display : QImage();
}

// The base image, or a reduction of it to the shown size made by area averaging: the one the
// decode made, or one asked of the service (drawn with plain filtering until it comes).
QImage TImage::ImageToDraw(const QImage& base, QSize shown)
{
    if (base.width() <= shown.width() && base.height() <= shown.height())
        return base;
    const TDecodedPictureRef& result = FTrack.Result;
    if (result && result->Display.cacheKey() == base.cacheKey() && result->Reduced.size() == shown)
        return result->Reduced;
    if (FReducedFrom == base.cacheKey() && FReduced.size() == shown)
        return FReduced;
    if (FService && !(FReduceTicket && FReducingFrom == base.cacheKey() && FReducingTo == shown)) {
        FService->Abandon(FReduceTicket);
        FReducingFrom = base.cacheKey();
        FReducingTo = shown;
        FReduceTicket = FService->Reduce(base, shown, [this, from = base.cacheKey()](const QImage& reduced) {
            FReduceTicket = 0;
            FReduced = reduced;
            FReducedFrom = from;
            update();
        });
    }
    return base;
}

void TImage::paintEvent(QPaintEvent* event)
{
    TPaintScope scope;
    Guarded([&] {
        TGraphic* graphic = FPicture.Graphic();
        if (!graphic)
            return;
        if (NeedsDecode())
            ScheduleDecode();
        QPainter painter(this);
        // The clip tells what is exposed: only that part is converted and drawn.
        painter.setClipRegion(event->region());
        const TViewGeometry view = EffectiveView();
        const QSize full = FullSize();
        const QRectF target = view.TargetRect(full, size());
        const QImage base = BaseImage();
        if (!base.isNull() && base.cacheKey() == FTrack.Partial.cacheKey() && FTrack.Orientation != orNormal) {
            // The rows decoded so far, as stored: turned upright while they are drawn.
            const QSize shown = OrientedSize(base.size(), FTrack.Orientation);
            painter.setTransform(OrientationTransform(base.size(), FTrack.Orientation)
                * QTransform::fromScale(target.width() / shown.width(), target.height() / shown.height())
                * QTransform::fromTranslate(target.left(), target.top()));
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QPointF(0, 0), base);
            return;
        }
        if (!base.isNull()) {
            DrawImage(painter, ImageToDraw(base, view.ShownDeviceSize(full)), target, event->rect(), view.DevicePixelRatio);
            return;
        }
        if (!Jpeg()) {
            // A metafile draws itself, at any size.
            TCanvas canvas(painter);
            const QRect r = target.toAlignedRect();
            canvas.StretchDraw(Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), graphic);
        }
    });
}
