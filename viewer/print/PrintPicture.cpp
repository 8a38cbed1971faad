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

// The picture as shown, when turning or colouring changed it; the graphic otherwise.
void PrintWhole(TShownPicture& shown, const TDecodedPicture& whole, QPrinter& printer)
{
    const bool asDecoded = whole.Bitmap && whole.Display.cacheKey() == whole.Bitmap->Image().cacheKey();
    if (asDecoded || whole.Display.isNull()) {
        PrintGraphic(shown.Picture(), printer);
        return;
    }
    TPrintDocument document(printer);
    const QImage& image = whole.Display;
    const TRect target = PrintFitRect(printer.width(), printer.height(), image.width(), image.height());
    QPainter& painter = document.Painter();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target.ToQRect(), image);
}

} // namespace

void PrintPicture(TShownPicture& shown, QPrinter& printer)
{
    if (!shown.IsDecoded() || !shown.DecodeService()) {
        PrintGraphic(shown.Picture(), printer);
        return;
    }
    const QPointer<TShownPicture> guard(&shown);
    shown.RequestWhole([guard, &printer](const TDecodedPictureRef& whole) {
        if (guard && whole)
            Guarded([&] { PrintWhole(*guard, *whole, printer); });
    });
}
