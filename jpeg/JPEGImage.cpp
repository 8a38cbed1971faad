// SPDX-License-Identifier: GPL-2.0-or-later
// The JPEG image object, its options and registration, and reading and writing its
// compressed bytes.

#include "JPEGCodec_p.h"

#include "Consts.h"
#include "Picture.h"
#include "jconsts.h"

#include <QtEndian>
#include <limits>

TJPEGDefaults DefaultOptions;

DEFINE_CLASS_INFO(TJPEGData, TSharedImage)
DEFINE_CLASS_INFO(TJPEGImage, TGraphic)

TJPEGImage::TJPEGImage()
{
    NewCompressedData();
    FQuality = DefaultOptions.Quality;
    FGrayscale = DefaultOptions.Grayscale;
    FPerformance = DefaultOptions.Performance;
    FPixelFormat = DefaultOptions.PixelFormat;
    ProgressiveDisplay = DefaultOptions.ProgressiveDisplay;
    FProgressive = DefaultOptions.Progressive;
    FScale = DefaultOptions.Scale;
    FBlockSmoothing = DefaultOptions.BlockSmoothing;
}

TJPEGImage::~TJPEGImage()
{
    if (FPalette)
        DeleteObject(FPalette);
    FCachedBitmap.reset();
    FSharedData->Release();
}

void TJPEGImage::NewCompressedData()
{
    if (FSharedData)
        FSharedData->Release();
    FSharedData = new TJPEGData;
    FSharedData->Reference();
}

std::unique_ptr<TJPEGImage> TJPEGImage::DetachedCopy() const
{
    auto copy = std::make_unique<TJPEGImage>();
    copy->FScale = FScale;
    copy->FPixelFormat = FPixelFormat;
    copy->FGrayscale = FGrayscale;
    copy->FPerformance = FPerformance;
    copy->FBlockSmoothing = FBlockSmoothing;
    copy->FQuality = FQuality;
    copy->FProgressive = FProgressive;
    copy->FOutputSizeStale = FOutputSizeStale;
    copy->ProgressiveDisplay = ProgressiveDisplay;
    copy->FPalette = CopyPalette(FPalette);
    copy->FPaletteModified = FPaletteModified;
    TJPEGData& data = *copy->FSharedData;
    data.ImageWidth = FSharedData->ImageWidth;
    data.ImageHeight = FSharedData->ImageHeight;
    if (TMemoryStream* bytes = FSharedData->CompressedStream.get()) {
        data.CompressedStream = std::make_unique<TMemoryStream>();
        data.CompressedStream->SetSize(bytes->Size());
        std::copy_n(bytes->Memory(), bytes->Size(), data.CompressedStream->Memory());
    }
    if (FCachedBitmap) {
        copy->NewCachedBitmap();
        copy->FCachedBitmap->CopyFrom(FCachedBitmap.get());
        copy->FDecodeWarnings = FDecodeWarnings;
    }
    return copy;
}

// The warnings of a decode go with the bitmap it made: a new bitmap, or none, has none.
void TJPEGImage::NewCachedBitmap()
{
    FCachedBitmap = std::make_unique<TBitmap>();
    FDecodeWarnings = {};
}

void TJPEGImage::ReleaseBitmap()
{
    FCachedBitmap.reset();
    FDecodeWarnings = {};
}

// A decode option drops the cached bitmap only when it can be decoded again: in an image that
// holds only a bitmap, that bitmap is the picture itself.
void TJPEGImage::ReleaseDecodedBitmap()
{
    if (FSharedData->CompressedStream)
        ReleaseBitmap();
}

void TJPEGImage::EnsureCompressedData()
{
    if (!FSharedData->CompressedStream)
        EncodeBitmap();
}

void TJPEGImage::CopyFrom(const TPersistent* source)
{
    if (source && source->InheritsFrom(TJPEGImage::StaticClassInfo())) {
        const auto* jpeg = static_cast<const TJPEGImage*>(source);
        if (jpeg == this)
            return;
        jpeg->FSharedData->Reference();
        FSharedData->Release();
        FSharedData = jpeg->FSharedData;
        // A cached bitmap of the old data would show the wrong picture: take the source's
        // bitmap, or none.
        if (jpeg->FCachedBitmap) {
            NewCachedBitmap();
            FCachedBitmap->CopyFrom(jpeg->FCachedBitmap.get());
            FDecodeWarnings = jpeg->FDecodeWarnings;
        } else {
            ReleaseBitmap();
        }
        return;
    }
    if (source && source->InheritsFrom(TBitmap::StaticClassInfo())) {
        NewCompressedData();
        NewCachedBitmap();
        FCachedBitmap->CopyFrom(source);
        return;
    }
    TGraphic::CopyFrom(source);
}

void TJPEGImage::CopyTo(TPersistent* destination) const
{
    if (destination && destination->InheritsFrom(TBitmap::StaticClassInfo())) {
        static_cast<TBitmap*>(destination)->CopyFrom(const_cast<TJPEGImage*>(this)->DecodedBitmap());
        return;
    }
    TGraphic::CopyTo(destination);
}

bool TJPEGImage::IsSameAs(const TGraphic* graphic)
{
    return graphic && graphic->InheritsFrom(TJPEGImage::StaticClassInfo())
        && static_cast<const TJPEGImage*>(graphic)->FSharedData == FSharedData;
}

bool TJPEGImage::IsEmpty()
{
    if (FSharedData->CompressedStream)
        return false;
    return !FCachedBitmap || FCachedBitmap->IsEmpty();
}

int32_t TJPEGImage::Width()
{
    if (FCachedBitmap)
        return FCachedBitmap->Width();
    if (FScale == ScaleFull)
        return FSharedData->ImageWidth;
    ComputeOutputSize();
    return FOutputWidth;
}

int32_t TJPEGImage::Height()
{
    if (FCachedBitmap)
        return FCachedBitmap->Height();
    if (FScale == ScaleFull)
        return FSharedData->ImageHeight;
    ComputeOutputSize();
    return FOutputHeight;
}

void TJPEGImage::SetWidth(int32_t) { throw EInvalidGraphicOperation(sChangeJPEGSize()); }

void TJPEGImage::SetHeight(int32_t) { throw EInvalidGraphicOperation(sChangeJPEGSize()); }

// Stores a new value of a decode option, dropping the bitmap decoded with the old one;
// false when the value is unchanged.
template <typename T>
bool TJPEGImage::ChangeDecodeOption(T& field, T value)
{
    if (field == value)
        return false;
    ReleaseDecodedBitmap();
    field = value;
    return true;
}

// The options that change the bitmap's colours mark the palette as changed.
template <typename T>
void TJPEGImage::SetColorOption(T& field, T value)
{
    if (ChangeDecodeOption(field, value)) {
        FPaletteModified = true;
        NotifyChange(this);
    }
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat value) { SetColorOption(FPixelFormat, value); }

void TJPEGImage::SetGrayscale(bool value) { SetColorOption(FGrayscale, value); }

void TJPEGImage::SetPerformance(TJPEGPerformance value) { SetColorOption(FPerformance, value); }

void TJPEGImage::SetBlockSmoothing(bool value)
{
    if (ChangeDecodeOption(FBlockSmoothing, value))
        NotifyChange(this);
}

void TJPEGImage::SetScale(TJPEGScale value)
{
    if (ChangeDecodeOption(FScale, value)) {
        FOutputSizeStale = true;
        NotifyChange(this);
    }
}

// --- Reading and writing the compressed bytes ---

void TJPEGImage::ReadFromStream(TStream& stream)
{
    const int64_t count = stream.Size() - stream.Position();
    // The count is a 32-bit quantity; more than that is more than a memory stream may hold.
    if (count > std::numeric_limits<int32_t>::max()) {
        NewCompressedData();
        FSharedData->CompressedStream = std::make_unique<TMemoryStream>();
        throw EStreamError(SMemoryStreamError());
    }
    ReadCompressedBytes(static_cast<int32_t>(count), stream);
}

namespace {

// The header probe: a bare decompressor that only reads the header, with no progress events.
struct HeaderProbe {
    ErrorManager Error;
    jpeg_decompress_struct Decompressor;
};

void ReadHeader(TJPEGData& data, bool& progressive)
{
    HeaderProbe probe;
    static_cast<jpeg_error_mgr&>(probe.Error) = ErrorManagerTemplate;
    probe.Decompressor.err = &probe.Error;
    InLibrary(probe.Error, [&] { jpeg_create_decompress(&probe.Decompressor); });
    try {
        data.CompressedStream->SetPosition(0);
        AttachStreamSource(&probe.Decompressor, *data.CompressedStream);
        bool multipleScans = false;
        InLibrary(probe.Error, [&] {
            jpeg_read_header(&probe.Decompressor, TRUE);
            multipleScans = jpeg_has_multiple_scans(&probe.Decompressor);
        });
        data.ImageWidth = static_cast<int32_t>(probe.Decompressor.image_width);
        data.ImageHeight = static_cast<int32_t>(probe.Decompressor.image_height);
        progressive = multipleScans;
    } catch (...) {
        jpeg_destroy_decompress(&probe.Decompressor);
        throw;
    }
    jpeg_destroy_decompress(&probe.Decompressor);
}

} // namespace

void TJPEGImage::ReadCompressedBytes(int32_t count, TStream& stream)
{
    NewCompressedData();
    // A cached bitmap of the data before would show the wrong picture from now on.
    ReleaseBitmap();
    FSharedData->CompressedStream = std::make_unique<TMemoryStream>();
    TMemoryStream& bytes = *FSharedData->CompressedStream;
    // A count beyond the stream's end (a form's length field, say) fails as the short read it
    // would be, before memory for it is taken.
    if (count > 0 && count > stream.Size() - stream.Position()) {
        FSharedData->CompressedStream.reset();
        throw EReadError(SReadError());
    }
    bytes.SetSize(count);
    try {
        stream.ReadBuffer(bytes.Memory(), count);
    } catch (...) {
        FSharedData->CompressedStream.reset();
        throw;
    }
    if (count > 0)
        ReadHeader(*FSharedData, FProgressive);
    bytes.SetPosition(0);
    FPaletteModified = true;
    NotifyChange(this);
}

void TJPEGImage::WriteToStream(TStream& stream)
{
    EnsureCompressedData();
    if (TMemoryStream* bytes = FSharedData->CompressedStream.get())
        stream.WriteBuffer(bytes->Memory(), bytes->Size());
}

void TJPEGImage::WriteFormData(TStream& stream)
{
    // An image that holds only a bitmap is encoded first, so that its picture is kept.
    EnsureCompressedData();
    TMemoryStream* bytes = FSharedData->CompressedStream.get();
    const int32_t count = bytes ? static_cast<int32_t>(bytes->Size()) : 0;
    uchar size[4];
    qToLittleEndian<qint32>(count, size);
    stream.WriteBuffer(size, 4);
    if (count > 0)
        stream.WriteBuffer(bytes->Memory(), count);
}

void TJPEGImage::ReadFormData(TStream& stream)
{
    uchar size[4];
    stream.ReadBuffer(size, 4);
    ReadCompressedBytes(qFromLittleEndian<qint32>(size), stream);
}

void TJPEGImage::WriteClipboardData(uint16_t& format, THandle& data, HPALETTE& palette)
{
    DecodedBitmap()->WriteClipboardData(format, data, palette);
}

void TJPEGImage::ReadClipboardData(uint16_t format, THandle data, HPALETTE palette)
{
    // Without a cached bitmap the clipboard's picture goes into a new one.
    if (!FCachedBitmap)
        NewCachedBitmap();
    FCachedBitmap->ReadClipboardData(format, data, palette);
    FDecodeWarnings = {};
}

// --- Unit start-up and shutdown ---

void ChooseDefaultPixelFormat()
{
    const HDC dc = GetDC(0);
    const int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    ReleaseDC(0, dc);
    DefaultOptions.PixelFormat = bits <= 8 ? Format8Bit : Format24Bit;
}

void JPEGUnitStartup()
{
    ChooseDefaultPixelFormat();
    TPicture::RegisterFileFormat(QStringLiteral("jpeg"), sJPEGImageFile(), GraphicClassOf<TJPEGImage>());
    TPicture::RegisterFileFormat(QStringLiteral("jpg"), sJPEGImageFile(), GraphicClassOf<TJPEGImage>());
}

void JPEGUnitShutdown() { TPicture::UnregisterGraphicClass(TJPEGImage::StaticClassInfo()); }
