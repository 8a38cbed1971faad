// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Camera RAW files, read with LibRaw: TRawImage keeps the file's bytes and what LibRaw reads of
// its header (TRawFacts: the sensor's and the developed picture's size, the bit depth, the
// orientation, the camera, the embedded preview), hands out the largest embedded preview as
// LibRaw finds it (a JPEG's bytes, which the viewer decodes with its own JPEG class at the
// scale it needs, or a small bitmap), and develops the sensor's data on demand through LibRaw's
// own pipeline: the camera's white balance, its colour matrix to sRGB, 8 bits a sample, at full
// or half size. A development is not turned: Facts().Orientation says how the picture stands.
// Each family of formats is a class of its own (TDngImage, TCanonRawImage, ...) in the format
// registry, with the extensions of RawExtensions.h.
//
// Every size the file declares is checked before LibRaw allocates for it: the sensor's data
// and the development against the bitmap limit (TBitmap::MaxBytes), the preview against the
// file. A file LibRaw refuses raises EInvalidGraphic with LibRaw's reason ("RAW: ...").
//
// While the decoder helpers run (sandbox/DecoderPool.h), LibRaw reads the file only in a
// helper process: the facts, the preview's bytes and the developed pixels come back from it.
// The file is then read straight into the helpers' sealed memfd, which the image maps read-only
// as its bytes; a JPEG preview that lies in the file as it is gets cut from them here.
//
// Threads: an object belongs to one thread at a time. Preview and Develop only read what
// ReadFromStream set, and copies (CopyFrom) share the file's bytes, so a copy develops on
// another thread while the original stays where it is.

#include "Graphic.h"
#include "RawExtensions.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class TRemoteFile;

enum TRawDevelopment : uint8_t {
    rdFull, // every pixel the sensor has
    rdHalf, // one pixel for each 2 x 2 cell of the colour filter: a quarter of the work
};

enum TRawPreviewFormat : uint8_t { rpNone, rpJpeg, rpBitmap };

// What LibRaw reads of a RAW file without decoding its image data.
struct TRawFacts {
    QSize RawSize;                  // the sensor's samples as stored, margins included
    QSize ImageSize;                // the developed picture, before it is turned
    int BitsPerSample = 0;          // of the sensor's data
    uint8_t Orientation = 1;        // the EXIF orientation the picture is shown at, 1 to 8
    QString Make;                   // LibRaw's names for the camera
    QString Model;
    TRawPreviewFormat PreviewFormat = rpNone; // the largest embedded preview LibRaw finds
    QSize PreviewSize { 0, 0 };     // as LibRaw reads it from the file; none: 0 x 0
    // Where a JPEG preview lies in the file when it is a plain part of it (as in most formats):
    // its bytes are taken from the file's own without asking LibRaw again. -1: it is not.
    int64_t PreviewOffset = -1;
    int64_t PreviewLength = 0;
    bool HalfSize = false;          // whether a half-size development is offered (a colour filter array)
};

// The embedded preview: a JPEG's bytes as the file holds them, or a bitmap.
struct TRawPreview {
    QByteArray Jpeg;
    QImage Bitmap;
    bool IsEmpty() const { return Jpeg.isEmpty() && Bitmap.isNull(); }
};

// Called as a development goes, with how far it is (0 to 100); false cancels it (EAbort).
using TRawProgress = std::function<bool(int percent)>;

class TRawImage : public TGraphic {
    DECLARE_CLASS_INFO()
public:
    const TRawFacts& Facts() const { return FFacts; }
    // The largest embedded preview; empty when the file has none. Raises EInvalidGraphic when
    // the file's preview cannot be read.
    TRawPreview Preview() const;
    // The picture developed from the sensor's data, in Format_RGB888 (Format_Grayscale8 for a
    // monochrome sensor), sRGB, not turned. Raises EInvalidGraphic, EOutOfMemory, or EAbort
    // when the progress handler cancels it.
    QImage Develop(TRawDevelopment how, const TRawProgress& progress = {}) const;

    void CopyFrom(const TPersistent* source) override;
    // Draws the embedded preview (a JPEG through Qt's reader), else the full development, made
    // on first use and kept; not turned.
    void DrawInto(TCanvas& canvas, const TRect& rect) override;
    bool IsEmpty() override { return FData.isEmpty(); }
    int32_t Width() override { return FFacts.ImageSize.width(); }
    int32_t Height() override { return FFacts.ImageSize.height(); }
    void SetWidth(int32_t value) override;
    void SetHeight(int32_t value) override;
    void ReadFromStream(TStream& stream) override;
    // Takes the file's bytes as they are, as ReadFromStream would read them.
    void LoadBytes(const QByteArray& data);
    // The file's bytes, unchanged.
    void WriteToStream(TStream& stream) override;
    void ReadClipboardData(uint16_t format, THandle data, HPALETTE palette) override;
    void WriteClipboardData(uint16_t& format, THandle& data, HPALETTE& palette) override;

private:
    QByteArray FData;
    std::shared_ptr<const TRemoteFile> FRemote; // the file as the helpers read it, while they run
    TRawFacts FFacts;
    QImage FDrawn; // what DrawInto and the clipboard show
};

// One class for each family of formats, so that the registry names them apart.
#define ZARVENKO_RAW_CLASS(Name)               \
    class Name : public TRawImage {             \
        DECLARE_CLASS_INFO()                    \
    };
ZARVENKO_RAW_CLASS(TDngImage)
ZARVENKO_RAW_CLASS(TCanonRawImage)
ZARVENKO_RAW_CLASS(TNikonRawImage)
ZARVENKO_RAW_CLASS(TSonyRawImage)
ZARVENKO_RAW_CLASS(TOlympusRawImage)
ZARVENKO_RAW_CLASS(TPanasonicRawImage)
ZARVENKO_RAW_CLASS(TFujifilmRawImage)
ZARVENKO_RAW_CLASS(TPentaxRawImage)
ZARVENKO_RAW_CLASS(TSamsungRawImage)
ZARVENKO_RAW_CLASS(THasselbladRawImage)
ZARVENKO_RAW_CLASS(TPhaseOneRawImage)
ZARVENKO_RAW_CLASS(TEpsonRawImage)
ZARVENKO_RAW_CLASS(TKodakRawImage)
ZARVENKO_RAW_CLASS(TMinoltaRawImage)
ZARVENKO_RAW_CLASS(TLeafRawImage)
ZARVENKO_RAW_CLASS(TSigmaRawImage)
ZARVENKO_RAW_CLASS(TMamiyaRawImage)
ZARVENKO_RAW_CLASS(TLeicaRawImage)
ZARVENKO_RAW_CLASS(TOtherRawImage)
#undef ZARVENKO_RAW_CLASS

// The graphic class and the open dialog's description of a family's files.
TGraphicClass RawGraphicClass(TRawFamily family);
QString RawDescription(TRawFamily family);
