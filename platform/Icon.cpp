#include "Icon.h"

#include "Bitmap.h"
#include "Canvas.h"
#include "Consts.h"
#include "Exceptions.h"
#include "Streams.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>

DEFINE_CLASS_INFO(TIcon, TGraphic)

void TIcon::CopyFrom(const TPersistent* source)
{
    if (source && source->InheritsFrom(TIcon::StaticClassInfo())) {
        const auto* icon = static_cast<const TIcon*>(source);
        FData = icon->FData;
        FImage = icon->FImage;
        NotifyChange(this);
        return;
    }
    TGraphic::CopyFrom(source);
}

void TIcon::DrawInto(TCanvas& canvas, const TRect& rect)
{
    if (FImage.isNull())
        return;
    QPainter& painter = canvas.Painter();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect.ToQRect(), FImage);
    painter.restore();
}

void TIcon::SetWidth(int32_t)
{
    throw EInvalidGraphicOperation(QCoreApplication::translate("Consts", "Cannot change the size of an icon"));
}

void TIcon::SetHeight(int32_t value) { SetWidth(value); }

void TIcon::ReadFromStream(TStream& stream)
{
    const int64_t count = stream.Size() - stream.Position();
    if (count <= 6 || count > TBitmap::MaxBytes())
        throw EInvalidGraphic(SInvalidIcon());
    QByteArray data(static_cast<qsizetype>(count), Qt::Uninitialized);
    stream.ReadBuffer(data.data(), count);

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    if (!reader.canRead())
        throw EInvalidGraphic(SInvalidIcon());
    reader.setAllocationLimit(static_cast<int>(TBitmap::MaxBytes() >> 20));
    // The largest image of the file is the one shown.
    QImage best;
    const int images = std::max(reader.imageCount(), 1);
    for (int i = 0; i < images; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QSize size = reader.size();
        if (size.isValid() && TBitmap::BytesNeeded(size.width(), size.height(), pf32bit) > TBitmap::MaxBytes())
            continue;
        const QImage image = reader.read();
        if (!image.isNull() && int64_t(image.width()) * image.height() > int64_t(best.width()) * best.height())
            best = image;
    }
    if (best.isNull())
        throw EInvalidGraphic(SInvalidIcon());
    FData = data;
    FImage = best.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    NotifyChange(this);
}

void TIcon::WriteToStream(TStream& stream) { stream.WriteBuffer(FData.constData(), FData.size()); }

void TIcon::ReadClipboardData(uint16_t, THandle, HPALETTE)
{
    throw EInvalidGraphic(QCoreApplication::translate("Consts", "Clipboard does not support Icons"));
}

void TIcon::WriteClipboardData(uint16_t&, THandle&, HPALETTE&)
{
    throw EInvalidGraphic(QCoreApplication::translate("Consts", "Clipboard does not support Icons"));
}
