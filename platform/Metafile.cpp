// SPDX-License-Identifier: GPL-2.0-or-later
#include "Metafile.h"

#include "Bitmap.h"
#include "Canvas.h"
#include "Consts.h"
#include "Exceptions.h"
#include "Streams.h"
#include "metafile/MetafilePlayer_p.h"
#include "sandbox/DecoderPool.h"

#include <QImage>
#include <QPainter>

DEFINE_CLASS_INFO(TMetafile, TGraphic)

void TMetafile::CopyFrom(const TPersistent* source)
{
    if (source && source->InheritsFrom(TMetafile::StaticClassInfo())) {
        const auto* metafile = static_cast<const TMetafile*>(source);
        FData = metafile->FData;
        FRemote = metafile->FRemote;
        FDrawsNothing = metafile->FDrawsNothing;
        FWidth = metafile->FWidth;
        FHeight = metafile->FHeight;
        NotifyChange(this);
        return;
    }
    TGraphic::CopyFrom(source);
}

void TMetafile::DrawInto(TCanvas& canvas, const TRect& rect)
{
    if (FData.isEmpty())
        return;
    if (FRemote) {
        FRemote->Draw(canvas.Painter(), QRectF(rect.ToQRect()));
        return;
    }
    metafile::PlayMetafile(FData, canvas.Painter(), QRectF(rect.ToQRect()));
}

bool TMetafile::DrawsNothing() const
{
    if (FData.isEmpty())
        return false;
    if (FRemote)
        return FRemote->DrawsNothing();
    if (!FDrawsNothing) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        FDrawsNothing = !metafile::PlayMetafile(FData, painter, QRectF(0, 0, 32, 32));
    }
    return *FDrawsNothing;
}

void TMetafile::SetWidth(int32_t value)
{
    if (value != FWidth) {
        FWidth = value;
        NotifyChange(this);
    }
}

void TMetafile::SetHeight(int32_t value)
{
    if (value != FHeight) {
        FHeight = value;
        NotifyChange(this);
    }
}

// Reads every byte from the stream's position to its end. The whole file is checked here, so
// that a metafile that loads can be played; the natural size comes from its header:
// - EMF: the frame rectangle (hundredths of a millimetre) at 96 pixels per inch, or the bounds
//   rectangle when the frame is empty;
// - placeable WMF: the bounding box in its units per inch, at 96 pixels per inch;
// - plain WMF: the extent of its first SetWindowExt, one logical unit to the pixel, or when it
//   sets none the bounds of what it draws (1000 x 1000 when it draws nothing).
// Each side is kept between 1 and 32767 pixels.
void TMetafile::ReadFromStream(TStream& stream)
{
    const int64_t count = stream.Size() - stream.Position();
    if (count <= 0 || count > TBitmap::MaxBytes())
        throw EInvalidGraphic(SInvalidMetafile());
    QByteArray data(static_cast<qsizetype>(count), Qt::Uninitialized);
    stream.ReadBuffer(data.data(), count);
    if (TDecoderPool::Running()) {
        std::shared_ptr<TRemoteDrawing> remote = TRemoteDrawing::Open(data, ClassName());
        FData = data;
        FRemote = std::move(remote);
        FDrawsNothing.reset();
        FWidth = FRemote->Size().width();
        FHeight = FRemote->Size().height();
        NotifyChange(this);
        return;
    }
    metafile::TMetafileInfo info;
    if (!metafile::InspectMetafile(data, info))
        throw EInvalidGraphic(SInvalidMetafile());
    FData = data;
    FRemote.reset();
    FDrawsNothing.reset();
    FWidth = info.Width;
    FHeight = info.Height;
    NotifyChange(this);
}

void TMetafile::WriteToStream(TStream& stream) { stream.WriteBuffer(FData.constData(), FData.size()); }

void TMetafile::ReadClipboardData(uint16_t, THandle, HPALETTE) { throw EInvalidGraphic(SUnknownClipboardFormat()); }

void TMetafile::WriteClipboardData(uint16_t&, THandle&, HPALETTE&) { throw EInvalidGraphic(SUnknownClipboardFormat()); }
