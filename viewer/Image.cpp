#include "Image.h"

#include "Application.h"
#include "Canvas.h"
#include "JPEGImage.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
    FPicture.OnChange = [this](TObject*) { PictureChanged(); };
    FPicture.OnProgress = [this](TObject* sender, TProgressStage stage, uint8_t percent, bool redraw, const TRect& r,
                              const QString& msg) { Progress(sender, stage, percent, redraw, r, msg); };
}

TImage::~TImage()
{
    FPicture.OnChange = nullptr;
    FPicture.OnProgress = nullptr;
}

void TImage::SetAutoSize(bool value)
{
    FAutoSize = value;
    if (FAutoSize)
        PictureChanged();
}

void TImage::PictureChanged()
{
    if (FAutoSize && FPicture.Width() > 0 && FPicture.Height() > 0)
        resize(FPicture.Width(), FPicture.Height());
    update();
}

void TImage::Progress(TObject* sender, TProgressStage stage, uint8_t percentDone, bool redrawNow, const TRect& r,
    const QString& msg)
{
    if (redrawNow && FIncrementalDisplay)
        repaint();
    if (OnProgress)
        OnProgress(sender, stage, percentDone, redrawNow, r, msg);
}

// A JPEG image decodes when it is first drawn. That decode runs outside the paint event:
// its progress events repaint the control at once, which Qt can only do between paints.
bool TImage::NeedsDecode()
{
    auto* jpeg = dynamic_cast<TJPEGImage*>(FPicture.Graphic());
    return jpeg && !jpeg->CachedBitmap() && jpeg->SharedData()->CompressedStream;
}

void TImage::Decode()
{
    FDecodePending = false;
    Guarded([this] {
        if (!NeedsDecode())
            return;
        static_cast<TJPEGImage*>(FPicture.Graphic())->DecodedBitmap();
        update();
    });
}

void TImage::paintEvent(QPaintEvent* event)
{
    TPaintScope scope;
    Guarded([&] {
        TGraphic* graphic = FPicture.Graphic();
        if (!graphic)
            return;
        if (NeedsDecode()) {
            if (!FDecodePending) {
                FDecodePending = true;
                QTimer::singleShot(0, this, [this] { Decode(); });
            }
            return;
        }
        QPainter painter(this);
        // The clip tells the graphic which part is exposed: only that part is converted and drawn.
        painter.setClipRegion(event->region());
        TCanvas canvas(painter);
        canvas.Draw(0, 0, graphic);
    });
}
