// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the fuzz programs share: the start-up that the program does before any picture is
// handled, a reader for the leading control bytes of an input, and the small canvas the
// pictures are drawn on.

#include "Canvas.h"
#include "Exceptions.h"
#include "Graphic.h"
#include "Streams.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

// Every fuzz program starts (in LLVMFuzzerInitialize) with a Qt application on the offscreen
// platform and the JPEG unit's start-up. Progress throttling sees a clock that moves 500 ms at
// every reading, so that every progress call of the library reaches the event handlers; bitmaps
// are limited to 16 MiB.

// The input: control bytes taken from the front (zero once the input is used up), then the rest
// as the file's bytes.
class TFuzzInput {
public:
    TFuzzInput(const uint8_t* data, size_t size)
        : FData(data)
        , FSize(size)
    {
    }
    uint8_t Byte() { return FPosition < FSize ? FData[FPosition++] : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    const uint8_t* Rest() const { return FData + FPosition; }
    size_t RestSize() const { return FSize - FPosition; }
    // The rest in a memory stream, at position 0.
    void RestInto(TMemoryStream& stream) const;

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPosition = 0;
};

// A new, empty graphic of the class registered for the extension ("bmp", "ico", "emf", "wmf",
// "jpg").
std::unique_ptr<TGraphic> NewGraphic(const QString& extension);

// A 64 × 64 picture to draw on, through the platform's canvas.
class TSmallCanvas {
public:
    static constexpr int Side = 64;
    TSmallCanvas();
    TCanvas& Canvas() { return FCanvas; }
    // Draws the graphic in one of several rectangles chosen by the byte: the whole canvas,
    // natural size, 1 × 1, empty, mirrored, far larger than the canvas, or off it.
    void Draw(TGraphic& graphic, uint8_t choice);

private:
    QImage FImage;
    QPainter FPainter;
    TCanvas FCanvas;
};

// Ends the run as a finding when a property that must hold does not (libFuzzer saves the input).
void Require(bool condition, const char* what);
