// SPDX-License-Identifier: GPL-2.0-or-later
#include "RawImage.h"

#include "Bitmap.h"
#include "Canvas.h"
#include "Consts.h"
#include "Exceptions.h"
#include "LibRawFile_p.h"
#include "Streams.h"
#include "sandbox/DecoderPool.h"

#include <QPainter>

DEFINE_CLASS_INFO(TRawImage, TGraphic)
DEFINE_CLASS_INFO(TDngImage, TRawImage)
DEFINE_CLASS_INFO(TCanonRawImage, TRawImage)
DEFINE_CLASS_INFO(TNikonRawImage, TRawImage)
DEFINE_CLASS_INFO(TSonyRawImage, TRawImage)
DEFINE_CLASS_INFO(TOlympusRawImage, TRawImage)
DEFINE_CLASS_INFO(TPanasonicRawImage, TRawImage)
DEFINE_CLASS_INFO(TFujifilmRawImage, TRawImage)
DEFINE_CLASS_INFO(TPentaxRawImage, TRawImage)
DEFINE_CLASS_INFO(TSamsungRawImage, TRawImage)
DEFINE_CLASS_INFO(THasselbladRawImage, TRawImage)
DEFINE_CLASS_INFO(TPhaseOneRawImage, TRawImage)
DEFINE_CLASS_INFO(TEpsonRawImage, TRawImage)
DEFINE_CLASS_INFO(TKodakRawImage, TRawImage)
DEFINE_CLASS_INFO(TMinoltaRawImage, TRawImage)
DEFINE_CLASS_INFO(TLeafRawImage, TRawImage)
DEFINE_CLASS_INFO(TSigmaRawImage, TRawImage)
DEFINE_CLASS_INFO(TMamiyaRawImage, TRawImage)
DEFINE_CLASS_INFO(TLeicaRawImage, TRawImage)
DEFINE_CLASS_INFO(TOtherRawImage, TRawImage)

TGraphicClass RawGraphicClass(TRawFamily family)
{
    switch (family) {
    case rfAdobe: return GraphicClassOf<TDngImage>();
    case rfCanon: return GraphicClassOf<TCanonRawImage>();
    case rfNikon: return GraphicClassOf<TNikonRawImage>();
    case rfSony: return GraphicClassOf<TSonyRawImage>();
    case rfOlympus: return GraphicClassOf<TOlympusRawImage>();
    case rfPanasonic: return GraphicClassOf<TPanasonicRawImage>();
    case rfFujifilm: return GraphicClassOf<TFujifilmRawImage>();
    case rfPentax: return GraphicClassOf<TPentaxRawImage>();
    case rfSamsung: return GraphicClassOf<TSamsungRawImage>();
    case rfHasselblad: return GraphicClassOf<THasselbladRawImage>();
    case rfPhaseOne: return GraphicClassOf<TPhaseOneRawImage>();
    case rfEpson: return GraphicClassOf<TEpsonRawImage>();
    case rfKodak: return GraphicClassOf<TKodakRawImage>();
    case rfMinolta: return GraphicClassOf<TMinoltaRawImage>();
    case rfLeaf: return GraphicClassOf<TLeafRawImage>();
    case rfSigma: return GraphicClassOf<TSigmaRawImage>();
    case rfMamiya: return GraphicClassOf<TMamiyaRawImage>();
    case rfLeica: return GraphicClassOf<TLeicaRawImage>();
    case rfOther: break;
    }
    return GraphicClassOf<TOtherRawImage>();
}

QString RawDescription(TRawFamily family)
{
    static constexpr const char* Makers[] = { "Adobe", "Canon", "Nikon", "Sony", "Olympus", "Panasonic", "Fujifilm",
        "Pentax", "Samsung", "Hasselblad", "Phase One", "Epson", "Kodak", "Minolta", "Leaf", "Sigma", "Mamiya",
        "Leica", "Camera" };
    if (family == rfAdobe)
        return SVDngImages();
    return Format(SVRawImages(), { QString::fromLatin1(Makers[std::min<size_t>(family, std::size(Makers) - 1)]) });
}

TRawPreview TRawImage::Preview() const
{
    if (FData.isEmpty() || FFacts.PreviewFormat == rpNone)
        return {};
    // A plain part of the file needs no decoder: what a helper said of its place is checked
    // against the file's size, and the JPEG class checks what it holds.
    if (FFacts.PreviewFormat == rpJpeg && FFacts.PreviewOffset >= 0 && FFacts.PreviewLength > 0
        && FFacts.PreviewOffset <= FData.size() - FFacts.PreviewLength) {
        // A copy: the file's bytes may be a mapping that the preview outlives.
        TRawPreview preview;
        preview.Jpeg = QByteArray(FData.constData() + FFacts.PreviewOffset, qsizetype(FFacts.PreviewLength));
        return preview;
    }
    if (FRemote)
        return RemoteRawPreview(*FRemote, ClassName());
    return rawfile::ReadPreview(FData);
}

QImage TRawImage::Develop(TRawDevelopment how, const TRawProgress& progress) const
{
    if (FData.isEmpty())
        throw EInvalidGraphic(Format(SRawError(), { SRawEmptyFile() }));
    if (how == rdHalf && !FFacts.HalfSize)
        how = rdFull;
    if (FRemote)
        return DevelopRemote(*FRemote, ClassName(), how, progress);
    return rawfile::Develop(FData, how, progress);
}

void TRawImage::CopyFrom(const TPersistent* source)
{
    if (source && &source->ClassInfo() == &ClassInfo()) {
        const auto* image = static_cast<const TRawImage*>(source);
        if (image == this)
            return;
        FData = image->FData;
        FRemote = image->FRemote;
        FFacts = image->FFacts;
        FDrawn = image->FDrawn;
        NotifyChange(this);
        return;
    }
    TGraphic::CopyFrom(source);
}

void TRawImage::DrawInto(TCanvas& canvas, const TRect& rect)
{
    if (FDrawn.isNull() && !FData.isEmpty()) {
        // The embedded preview where there is one: a drawing must not wait for a development.
        const TRawPreview preview = Preview();
        FDrawn = !preview.Jpeg.isEmpty() ? QImage::fromData(preview.Jpeg, "JPEG") : preview.Bitmap;
        if (FDrawn.isNull())
            FDrawn = Develop(rdFull);
    }
    if (FDrawn.isNull())
        return;
    QPainter& painter = canvas.Painter();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect.ToQRect(), FDrawn);
    painter.restore();
}

void TRawImage::SetWidth(int32_t) { throw EInvalidGraphicOperation(SChangeImageSize()); }

void TRawImage::SetHeight(int32_t value) { SetWidth(value); }

void TRawImage::ReadFromStream(TStream& stream)
{
    const int64_t count = stream.Size() - stream.Position();
    if (count <= 0)
        throw EInvalidGraphic(Format(SRawError(), { SRawEmptyFile() }));
    // The file's bytes are held whole: a file larger than the bitmap limit is refused as well.
    if (count > TBitmap::MaxBytes())
        throw EOutOfMemory();
    if (!TDecoderPool::Running()) {
        QByteArray data(static_cast<qsizetype>(count), Qt::Uninitialized);
        stream.ReadBuffer(data.data(), count);
        LoadBytes(data);
        return;
    }
    // The file goes straight into the memfd the helpers read, which this process maps for its
    // own reading (the preview's bytes are cut from it): one copy of a file of sensor data.
    std::shared_ptr<const TRemoteFile> remote = TRemoteFile::Read(stream, count);
    TRawFacts facts = OpenRemote(*remote, ClassName()).Raw;
    FData = remote->Bytes();
    FRemote = std::move(remote);
    FFacts = std::move(facts);
    FDrawn = QImage();
    NotifyChange(this);
}

void TRawImage::LoadBytes(const QByteArray& data)
{
    if (data.isEmpty())
        throw EInvalidGraphic(Format(SRawError(), { SRawEmptyFile() }));
    TRawFacts facts = rawfile::ReadFacts(data);
    FData = data;
    FRemote = nullptr;
    FFacts = std::move(facts);
    FDrawn = QImage();
    NotifyChange(this);
}

void TRawImage::WriteToStream(TStream& stream) { stream.WriteBuffer(FData.constData(), FData.size()); }

void TRawImage::ReadClipboardData(uint16_t, THandle, HPALETTE) { throw EInvalidGraphic(SUnknownClipboardFormat()); }

void TRawImage::WriteClipboardData(uint16_t& format, THandle& data, HPALETTE& palette)
{
    if (FDrawn.isNull())
        FDrawn = Develop(rdFull);
    TBitmap bitmap;
    bitmap.SetImage(FDrawn);
    bitmap.WriteClipboardData(format, data, palette);
}
