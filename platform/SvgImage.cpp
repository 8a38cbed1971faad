// SPDX-License-Identifier: GPL-2.0-or-later
#include "SvgImage.h"

#include "Bitmap.h"
#include "Canvas.h"
#include "Consts.h"
#include "Exceptions.h"
#include "ImageMetadata_p.h"
#include "Streams.h"
#include "SvgReferences_p.h"
#include "sandbox/DecoderPool.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

DEFINE_CLASS_INFO(TSvgImage, TGraphic)

namespace {

QString Invalid() { return Format(SInvalidImage(), { QStringLiteral("SVG") }); }

bool IsGzip(const QByteArray& data) { return data.size() >= 2 && uchar(data[0]) == 0x1f && uchar(data[1]) == 0x8b; }

} // namespace

TSvgImage::TSvgImage() = default;
TSvgImage::~TSvgImage() = default;

int64_t TSvgImage::MaxSvgBytes() { return std::min<int64_t>(int64_t(64) << 20, TBitmap::MaxBytes()); }

QSvgRenderer& TSvgImage::Renderer()
{
    if (!FRenderer) {
        FRenderer = std::make_unique<QSvgRenderer>();
        FRenderer->load(FDocument);
    }
    return *FRenderer;
}

void TSvgImage::CopyFrom(const TPersistent* source)
{
    if (source && source->InheritsFrom(TSvgImage::StaticClassInfo())) {
        const auto* svg = static_cast<const TSvgImage*>(source);
        if (svg == this)
            return;
        FData = svg->FData;
        FDocument = svg->FDocument;
        FLeftOut = svg->FLeftOut;
        FRemote = svg->FRemote;
        FSize = svg->FSize;
        FRenderer.reset();
        NotifyChange(this);
        return;
    }
    TGraphic::CopyFrom(source);
}

void TSvgImage::DrawInto(TCanvas& canvas, const TRect& rect)
{
    if (FRemote) {
        FRemote->Draw(canvas.Painter(), QRectF(rect.ToQRect()));
        return;
    }
    if (FDocument.isEmpty())
        return;
    QPainter& painter = canvas.Painter();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    Renderer().render(&painter, QRectF(rect.ToQRect()));
    painter.restore();
}

void TSvgImage::SetWidth(int32_t) { throw EInvalidGraphicOperation(SChangeImageSize()); }

void TSvgImage::SetHeight(int32_t value) { SetWidth(value); }

void TSvgImage::ReadFromStream(TStream& stream)
{
    const int64_t count = stream.Size() - stream.Position();
    if (count <= 0)
        throw EInvalidGraphic(Invalid());
    if (count > MaxSvgBytes())
        throw EOutOfMemory();
    QByteArray data(static_cast<qsizetype>(count), Qt::Uninitialized);
    stream.ReadBuffer(data.data(), count);
    // Qt SVG would inflate a compressed document without a bound; it gets it inflated here.
    QByteArray document = data;
    if (IsGzip(data)) {
        bool tooLong = false;
        document = Inflated(data.constData(), data.size(), qsizetype(MaxSvgBytes()), dfGzip, &tooLong);
        if (tooLong)
            throw EOutOfMemory();
        if (document.isEmpty())
            throw EInvalidGraphic(Invalid());
    }
    // Drawn without what lies outside the file: Qt SVG would read any file an <image> names.
    TSelfContainedSvg own = SelfContainedSvg(document, MaxSvgBytes());
    if (own.LeftOut < 0)
        throw EOutOfMemory();
    // A helper draws the document as it is drawn here, without what lies outside the file.
    if (TDecoderPool::Running()) {
        std::shared_ptr<TRemoteDrawing> remote = TRemoteDrawing::Open(own.Document, ClassName());
        FData = data;
        FDocument.clear();
        FLeftOut = own.LeftOut;
        FSize = remote->Size();
        FRenderer.reset();
        FRemote = std::move(remote);
        FTransparent = true;
        NotifyChange(this);
        return;
    }
    auto renderer = std::make_unique<QSvgRenderer>();
    if (own.Document.isEmpty() || !renderer->load(own.Document) || !renderer->isValid())
        throw EInvalidGraphic(Invalid());
    // The document's size, in whole pixels (at least one).
    const QSizeF size = renderer->viewBoxF().isValid() && renderer->defaultSize().isEmpty() ? renderer->viewBoxF().size()
                                                                                            : QSizeF(renderer->defaultSize());
    if (!(size.width() > 0 && size.height() > 0) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        throw EInvalidGraphic(Invalid());
    const double width = std::max(1.0, std::ceil(size.width())), height = std::max(1.0, std::ceil(size.height()));
    if (width > INT_MAX / 4 || height > INT_MAX / 4
        || TBitmap::BytesNeeded(int64_t(width), int64_t(height), pf32bit) > TBitmap::MaxBytes())
        throw EOutOfMemory();
    FData = data;
    FDocument = own.Document;
    FLeftOut = own.LeftOut;
    FSize = QSize(int(width), int(height));
    FRenderer = std::move(renderer);
    FRemote.reset();
    FTransparent = true;
    NotifyChange(this);
}

void TSvgImage::WriteToStream(TStream& stream) { stream.WriteBuffer(FData.constData(), FData.size()); }

void TSvgImage::ReadClipboardData(uint16_t, THandle, HPALETTE) { throw EInvalidGraphic(SUnknownClipboardFormat()); }

void TSvgImage::WriteClipboardData(uint16_t& format, THandle& data, HPALETTE& palette)
{
    QImage image(FSize, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw EOutOfMemory();
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        TCanvas canvas(painter);
        DrawInto(canvas, Rect(0, 0, image.width(), image.height()));
    }
    TBitmap bitmap;
    bitmap.SetImage(image);
    bitmap.WriteClipboardData(format, data, palette);
}
