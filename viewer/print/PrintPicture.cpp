#include "print/PrintPicture.h"

#include "app/Application.h"
#include "Canvas.h"
#include "JPEGImage.h"
#include "picture/ShownPicture.h"
#include "print/PrintFit.h"
#include "print/Printer.h"

#include <QPainter>
#include <QPointer>
#include <QPrinter>

namespace {

// The graphic itself, at the fitted rectangle of its own size.
void PrintGraphic(TPicture& picture, QPrinter& printer)
{
    TPrintDocument document(printer);
    const TRect target = PrintFitRect(printer.width(), printer.height(), picture.Width(), picture.Height());
    TCanvas canvas(document.Painter());
    canvas.StretchDraw(target, picture.Graphic());
}

// An image of the picture as shown, at the fitted rectangle of its own size.
void PrintImage(const QImage& image, QPrinter& printer)
{
    TPrintDocument document(printer);
    const TRect target = PrintFitRect(printer.width(), printer.height(), image.width(), image.height());
    QPainter& painter = document.Painter();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target.ToQRect(), image);
}

// The picture as shown, when turning or colouring changed it; the graphic otherwise.
void PrintWhole(TShownPicture& shown, const TDecodedPicture& whole, QPrinter& printer)
{
    const bool asDecoded = whole.Bitmap && whole.Display.cacheKey() == whole.Bitmap->Image().cacheKey();
    if ((asDecoded && shown.Turn() == orNormal) || whole.Display.isNull())
        PrintGraphic(shown.Picture(), printer);
    else
        PrintImage(shown.AsShown(whole.Display), printer);
}

} // namespace

void PrintPicture(TShownPicture& shown, QPrinter& printer)
{
    const TJPEGImage* jpeg = shown.Jpeg();
    if (!jpeg || !jpeg->HasCompressedData() || !shown.DecodeService()) {
        const QImage raster = shown.Graphic() ? RasterImageOf(*shown.Graphic()) : QImage();
        if (shown.Turn() != orNormal && !raster.isNull())
            PrintImage(shown.AsShown(raster), printer);
        else
            PrintGraphic(shown.Picture(), printer);
        return;
    }
    const QPointer<TShownPicture> guard(&shown);
    shown.RequestWhole([guard, &printer](const TDecodedPictureRef& whole) {
        if (guard && whole)
            Guarded([&] { PrintWhole(*guard, *whole, printer); });
    });
}
