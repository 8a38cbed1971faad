// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TJPEGImage: the JPEG graphic class. It keeps a picture's compressed bytes unchanged in a
// shared, reference-counted TJPEGData, reads only the header at load, decodes lazily into a
// cached bitmap under its options, raises progress events and encodes a bitmap on demand.

#include "Bitmap.h"
#include "Exceptions.h"
#include "Graphic.h"
#include "Libraries.h"
#include "JPEGMessages.h"
#include "SharedImage.h"
#include "Streams.h"

#include <atomic>
#include <initializer_list>
#include <memory>

// Every failure reported by libjpeg: the message "JPEG error #%d" with the library's message
// code, and the library's message itself (JPEGMessageText gives it in the user's language).
class EJPEG : public EInvalidGraphic {
public:
    // A message of our own, not the library's: Code() is 0.
    using EInvalidGraphic::EInvalidGraphic;
    explicit EJPEG(TJPEGMessage message);
    // The library's message of the code, with the parameters of its text in order (0 for those
    // not given).
    static EJPEG WithCode(int code, std::initializer_list<int> params = {});

    // The library's message code; 0 when the error is not the library's.
    int Code() const { return FLibraryMessage.Code; }
    // The library's own English text with its parameters; empty when the error is not the library's.
    QString LibraryText() const { return FLibraryMessage.LibraryText; }
    const TJPEGMessage& LibraryMessage() const { return FLibraryMessage; }

private:
    TJPEGMessage FLibraryMessage;
};

enum TJPEGScale : uint8_t { ScaleFull, ScaleHalf, ScaleQuarter, ScaleEighth };
enum TJPEGPixelFormat : uint8_t { Format24Bit, Format8Bit };
enum TJPEGPerformance : uint8_t { PreferQuality, PreferSpeed };
// The threads a decode for showing may use: this one, or this one and one more.
enum TDecodeThreads : uint8_t { dtOne, dtTwo };
// How an encode samples the colour: half in both directions (4:2:0, the library's default) or
// every pixel (4:4:4).
enum TJPEGChroma : uint8_t { jcHalf, jcFull };

// The options every new image starts with.
struct TJPEGDefaults {
    uint8_t Quality = 90;
    bool Grayscale = false;
    TJPEGPerformance Performance = PreferQuality;
    TJPEGPixelFormat PixelFormat = Format24Bit; // replaced at start-up by ChooseDefaultPixelFormat
    bool ProgressiveDisplay = false;
    bool Progressive = false;
    TJPEGScale Scale = ScaleFull;
    bool BlockSmoothing = true;
};
extern TJPEGDefaults DefaultOptions;

// The compressed bytes of one picture, shared by reference count between images.
class TJPEGData : public TSharedImage {
    DECLARE_CLASS_INFO()
public:
    TJPEGData() = default;
    std::unique_ptr<TMemoryStream> CompressedStream; // absent in a new holder
    int32_t ImageHeight = 0;
    int32_t ImageWidth = 0;

protected:
    void FreeHandle() override { }
};

struct CodecContext;

class TJPEGImage : public TGraphic {
    DECLARE_CLASS_INFO()
public:
    TJPEGImage();
    ~TJPEGImage() override;

    void CopyFrom(const TPersistent* source) override;
    void DrawInto(TCanvas& canvas, const TRect& rect) override;
    bool IsSameAs(const TGraphic* graphic) override;
    bool IsEmpty() override;
    int32_t Height() override;
    HPALETTE Palette() override;
    int32_t Width() override;
    void ReadFormData(TStream& stream) override;
    // Raise EInvalidGraphicOperation "Cannot change the size of a JPEG image".
    void SetHeight(int32_t value) override;
    void SetPalette(HPALETTE value) override;
    void SetWidth(int32_t value) override;
    void WriteFormData(TStream& stream) override;
    void ReadFromStream(TStream& stream) override;
    void WriteToStream(TStream& stream) override;
    void ReadClipboardData(uint16_t format, THandle data, HPALETTE palette) override;
    void WriteClipboardData(uint16_t& format, THandle& data, HPALETTE& palette) override;

    // Decode options: a new value drops the cached bitmap and announces a change.
    TJPEGScale Scale() const { return FScale; }
    void SetScale(TJPEGScale value);
    TJPEGPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TJPEGPixelFormat value);
    bool Grayscale() const { return FGrayscale; }
    void SetGrayscale(bool value);
    TJPEGPerformance Performance() const { return FPerformance; }
    void SetPerformance(TJPEGPerformance value);
    bool BlockSmoothing() const { return FBlockSmoothing; }
    void SetBlockSmoothing(bool value);
    // Show the passes of a progressive file while decoding; takes effect at the next decode.
    bool ProgressiveDisplay = false;
    // Whether the compressed data has more than one scan; when encoding, write a progressive JPEG.
    bool Progressive() const { return FProgressive; }
    void SetProgressive(bool value) { FProgressive = value; }
    // Encoding quality, 1 to 100 (the library takes values outside as the nearest end).
    uint8_t Quality() const { return FQuality; }
    void SetQuality(uint8_t value) { FQuality = value; }
    // How an encode samples the colour of a colour picture.
    TJPEGChroma ChromaSampling() const { return FChroma; }
    void SetChromaSampling(TJPEGChroma value) { FChroma = value; }

    // The cached bitmap, decoding first when there is none. Owned by the image.
    TBitmap* DecodedBitmap();
    // The library's warnings of the decode that made the cached bitmap (a file cut short, damaged
    // data): read after DecodedBitmap, or from the ending progress event. Empty when the bitmap
    // was not decoded here, or there is none; a decode that fails in the header keeps none. Like
    // the rest of the image, read it on the thread that decodes.
    const TJPEGWarnings& DecodeWarnings() const { return FDecodeWarnings; }
    // Decodes the compressed bytes at eighths/8 of the picture's size (1 to 16) into the bitmap,
    // with the image's other options, as DecodedBitmap decodes at the image's own scale: the same
    // pixels at the same scale, the same progress events and palette rules. The cached bitmap,
    // its warnings and the options stay as they are. With dtTwo a sequential picture decoded to
    // 24-bit colour is decoded in two bands on two threads (JPEGBands.cpp) into the same pixels;
    // any other on this thread. (A second thread pays only for large pictures: the caller judges.) Returns the library's warnings. A failure raises, the bitmap
    // keeping what was decoded before it; after the quiet cancel it holds what was decoded so
    // far. Without compressed bytes the bitmap stays as it is.
    TJPEGWarnings DecodeInto(TBitmap& bitmap, int eighths, TDecodeThreads threads = dtOne);
    void ReleaseBitmap();
    void NewCompressedData();
    void NewCachedBitmap();
    // Encodes the cached bitmap when the shared data holds no compressed stream.
    void EnsureCompressedData();
    // Loads count bytes of the stream as the image's compressed data and reads the header.
    void ReadCompressedBytes(int32_t count, TStream& stream);

    // A new image with this image's options, held palette and size, its own copy of the
    // compressed bytes and of its cached bitmap (the pixels shared until either is written):
    // the copy may be used on another thread while this one is used on its own.
    std::unique_ptr<TJPEGImage> DetachedCopy() const;
    // Whether the image holds compressed bytes (a load, or an encoding, gave it a stream).
    bool HasCompressedData() const { return FSharedData->CompressedStream != nullptr; }
    // The picture's full size, from the header (or from the bitmap it was encoded from).
    int32_t ImageWidth() const { return FSharedData->ImageWidth; }
    int32_t ImageHeight() const { return FSharedData->ImageHeight; }

    // A decode or an encode of this image stops at the library's next progress call once the
    // flag is set, as if a progress handler had raised EAbort: the quiet cancel. The flag may
    // be set from any thread; the image only reads it. Not owned; none by default.
    void SetCancelFlag(const std::atomic<bool>* flag) { FCancelFlag = flag; }
    bool CancelRequested() const { return FCancelFlag && FCancelFlag->load(std::memory_order_relaxed); }

    TJPEGData* SharedData() const { return FSharedData; }
    TBitmap* CachedBitmap() const { return FCachedBitmap.get(); }
    bool OutputSizeStale() const { return FOutputSizeStale; }

protected:
    void CopyTo(TPersistent* destination) const override;

private:
    void ComputeOutputSize();
    void EncodeBitmap();
    void DropPartialData();
    template <typename T>
    bool ChangeDecodeOption(T& field, T value);
    template <typename T>
    void SetColorOption(T& field, T value);
    void ReleaseDecodedBitmap();

    friend void PrepareDecompressor(TJPEGImage& image, CodecContext& context);
    friend bool DecodeInBands(TJPEGImage& image, TBitmap& bitmap, int eighths, TJPEGWarnings& warnings);
    friend class TJPEGDecoder;
    friend class TJPEGEncoder;

    TJPEGData* FSharedData = nullptr;
    std::unique_ptr<TBitmap> FCachedBitmap;
    TJPEGWarnings FDecodeWarnings; // of the decode that made FCachedBitmap
    int32_t FOutputWidth = 0;
    int32_t FOutputHeight = 0;
    HPALETTE FPalette = 0;
    bool FBlockSmoothing = true;
    bool FGrayscale = false;
    TJPEGPixelFormat FPixelFormat = Format24Bit;
    uint8_t FQuality = 90;
    bool FProgressive = false;
    TJPEGChroma FChroma = jcHalf;
    TJPEGPerformance FPerformance = PreferQuality;
    TJPEGScale FScale = ScaleFull;
    bool FOutputSizeStale = false;
    const std::atomic<bool>* FCancelFlag = nullptr;
};

// The JPEG unit's start-up (after the Qt application object exists, before any window):
// chooses the default pixel format from the screen and registers TJPEGImage for "jpeg" and
// "jpg". Its shutdown removes every registration of the class.
void ChooseDefaultPixelFormat();
void JPEGUnitStartup();
void JPEGUnitShutdown();

// The JPEG library every picture is coded with, by the version it was built with (the library
// tells none at run time).
TLibraryVersion JPEGLibrary();
