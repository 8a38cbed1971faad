// SPDX-License-Identifier: GPL-2.0-or-later
#include "view/ImageWidget.h"

#include "app/Application.h"
#include "Canvas.h"
#include "JPEGImage.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// From this enlargement on, picture pixels are drawn as squares, so they can be told apart.
constexpr double SharpEnlargement = 3;

// Draws the image, which shows the whole picture, into the target rectangle (logical pixels),
// only where it is exposed: a sub-rectangle of the image into the visible part of the target.
// An enlargement is smooth below SharpEnlargement, or always when asked (a preview).
void DrawImage(QPainter& painter, const QImage& image, const QRectF& target, const QRect& exposed, double dpr, bool smooth)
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
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !unscaled && (smooth || enlargement < SharpEnlargement));
    painter.drawImage(visible, image, source);
}

} // namespace

TImage::TImage(QWidget* parent, TShownPicture& model)
    : QWidget(parent)
    , FModel(model)
{
    FModel.Picture().OnProgress = [this](TObject* sender, TProgressStage stage, uint8_t percent, bool redraw,
                                      const TRect& r, const QString& msg) { Progress(sender, stage, percent, redraw, r, msg); };
    QObject::connect(&FModel, &TShownPicture::Changed, this, [this] { ModelChanged(); });
    QObject::connect(&FModel, &TShownPicture::Progressed, this, [this] {
        if (OnStateChange)
            OnStateChange();
    });
    QObject::connect(&FModel, &TShownPicture::DecodeFailed, this, [](std::exception_ptr error) { HandleException(error); });
}

TImage::~TImage()
{
    QObject::disconnect(&FModel, nullptr, this, nullptr);
    FModel.Picture().OnProgress = nullptr;
}

void TImage::SetAutoSize(bool value)
{
    FAutoSize = value;
    if (FAutoSize)
        UpdateGeometry();
}

void TImage::SetBackdrop(TBackdrop backdrop)
{
    if (backdrop == FBackdrop)
        return;
    FBackdrop = backdrop;
    update();
}

void TImage::SetIncrementalDisplay(bool value)
{
    FIncrementalDisplay = value;
    FModel.SetIncremental(value);
}

QRectF TImage::TargetRect() const { return FModel.EffectiveView().TargetRect(FModel.FullSize(), size()); }

void TImage::ModelChanged()
{
    UpdateGeometry();
    update();
    if (OnStateChange)
        OnStateChange();
}

void TImage::UpdateGeometry()
{
    const TViewGeometry& view = FModel.View();
    if (view.Mode == vmNatural) {
        // The picture at its decoded size, upright, one pixel per device pixel.
        TPicture& picture = FModel.Picture();
        if (FAutoSize && picture.Width() > 0 && picture.Height() > 0) {
            const double dpr = view.DevicePixelRatio;
            const QSize shown = FModel.CropIn(OrientedSize(QSize(picture.Width(), picture.Height()), FModel.Orientation())).size();
            resize(int(std::ceil(shown.width() / dpr)), int(std::ceil(shown.height() / dpr)));
        }
        return;
    }
    const QSize full = FModel.FullSize();
    resize(full.isEmpty() ? view.Area : FModel.EffectiveView().WidgetSize(full, FScrollBarExtents));
}

void TImage::Progress(TObject* sender, TProgressStage stage, uint8_t percentDone, bool redrawNow, const TRect& r,
    const QString& msg)
{
    if (redrawNow && FIncrementalDisplay)
        repaint();
    if (OnProgress)
        OnProgress(sender, stage, percentDone, redrawNow, r, msg);
}

void TImage::paintEvent(QPaintEvent* event)
{
    TPaintScope scope;
    Guarded([&] {
        TGraphic* graphic = FModel.Graphic();
        if (!graphic)
            return;
        QPainter painter(this);
        // The clip tells what is exposed: only that part is converted and drawn.
        painter.setClipRegion(event->region());
        const QRectF target = TargetRect();
        const TPictureDrawing drawing = FModel.Drawing();
        if (drawing.Stored) {
            // The rows decoded so far, as stored: turned upright while they are drawn.
            const QSize stored = drawing.Image.size();
            const QSize shown = OrientedSize(stored, FModel.Orientation());
            painter.setTransform(OrientationTransform(stored, FModel.Orientation())
                * QTransform::fromScale(target.width() / shown.width(), target.height() / shown.height())
                * QTransform::fromTranslate(target.left(), target.top()));
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QPointF(0, 0), drawing.Image);
            return;
        }
        const QRectF exposed = target.intersected(QRectF(event->rect()));
        if (!drawing.Image.isNull()) {
            if (drawing.Image.hasAlphaChannel())
                PaintBackdrop(painter, exposed, FBackdrop);
            DrawImage(painter, drawing.Image, target, event->rect(), FModel.View().DevicePixelRatio, drawing.Preview);
            return;
        }
        if (!FModel.Jpeg()) {
            // A metafile or a drawing draws itself, at any size; a drawing is transparent
            // where it draws nothing.
            if (graphic->Transparent())
                PaintBackdrop(painter, exposed, FBackdrop);
            TCanvas canvas(painter);
            const QRect r = target.toAlignedRect();
            canvas.StretchDraw(Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), graphic);
        }
    });
}
