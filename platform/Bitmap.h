// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TBitmap: a device-independent bitmap over QImage. Rows lie top-down with a stride that is
// a multiple of 4 bytes; 24-bit pixels are blue, green, red in memory (QImage::Format_BGR888).

#include "Graphic.h"

#include <QImage>

enum TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

constexpr uint16_t CF_BITMAP = 2;

class TBitmap : public TGraphic {
    DECLARE_CLASS_INFO()
public:
    TBitmap() = default;
    ~TBitmap() override;

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    // Converts the pixels held to the new format.
    void SetPixelFormat(TPixelFormat value);

    void CopyFrom(const TPersistent* source) override;
    void DrawInto(TCanvas& canvas, const TRect& rect) override;
    bool IsEmpty() override { return FWidth == 0 || FHeight == 0; }
    int32_t Width() override { return FWidth; }
    int32_t Height() override { return FHeight; }
    // Sizes keep the pixels that still fit; new pixels are zero (black, or palette entry 0). A
    // new bitmap's memory comes zeroed from the system, without a pass that clears it.
    void SetWidth(int32_t value) override;
    void SetHeight(int32_t value) override;
    void SetSize(int32_t width, int32_t height);
    // The palette of an 8-, 4- or 1-bit bitmap; the bitmap owns it and deletes it.
    HPALETTE Palette() override;
    // Takes over the handle and deletes the one it owned; an indexed bitmap takes its colours.
    void SetPalette(HPALETTE value) override;
    void ReadFromStream(TStream& stream) override;
    void WriteToStream(TStream& stream) override;
    void ReadClipboardData(uint16_t format, THandle data, HPALETTE palette) override;
    void WriteClipboardData(uint16_t& format, THandle& data, HPALETTE& palette) override;

    // Address of the first byte of a row; row 0 is the top. Raises for a row out of range.
    uint8_t* ScanLine(int32_t row);
    qsizetype BytesPerLine() const { return FImage.bytesPerLine(); }
    const QImage& Image() const { return FImage; }
    // Replaces the pixels; the pixel format follows the image's format.
    void SetImage(const QImage& image);

    // A bitmap whose pixels would need more bytes than this is refused with EOutOfMemory
    // before anything is allocated (2 GiB unless lowered, for tests).
    static int64_t MaxBytes();
    static void SetMaxBytes(int64_t bytes);
    static int64_t BytesNeeded(int64_t width, int64_t height, TPixelFormat format);

private:
    void Reallocate(int32_t width, int32_t height);
    void DropPalette();

    QImage FImage;
    TPixelFormat FPixelFormat = pf24bit;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    HPALETTE FPalette = 0;
};

QImage::Format ImageFormatOf(TPixelFormat format);
