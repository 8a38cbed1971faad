// SPDX-License-Identifier: GPL-2.0-or-later
// The platform's picture classes on any bytes: a bitmap, icon, metafile or picture of the other
// formats is loaded, drawn into a small canvas, written out and read back. Bad bytes may only be
// refused at the load, or (for the formats decoded a frame or page at a time) when a frame or
// page is decoded; those decode their first frames or pages in order, and step back once.
//
// Input: [format] [drawing] [file bytes...]
//   format:  0 BMP, 1 ICO, 2 EMF, 3 WMF, 4 PNG, 5 GIF, 6 WebP, 7 TIFF, 8 SVG, 9 HEIF, 10 AVIF,
//            11 JPEG XL, 12 TGA, 13 ICNS, 14 WBMP (modulo 15)
//   drawing: the rectangle on the canvas (see TSmallCanvas::Draw)

#include "FuzzSupport.h"

#include "Bitmap.h"
#include "RasterImage.h"
#include "RawImage.h"

#include <algorithm>

namespace {

const char* const Extensions[] = { "bmp", "ico", "emf", "wmf", "png", "gif", "webp", "tif", "svg", "heic", "avif", "jxl", "tga",
    "icns", "wbmp", "dng" };

// A camera RAW file's preview and its development at half size and whole: a development has
// the size the header announced. Whether all of them read.
bool DecodeRaw(const TRawImage& raw)
{
    try {
        raw.Preview();
        raw.Develop(rdHalf);
        const QImage whole = raw.Develop(rdFull);
        Require(whole.size() == raw.Facts().ImageSize, "a development has the size its header announced");
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// The first frames or pages, in order and then the first again, as a player or a reader of
// pages asks for them. Whether all of them decoded.
bool DecodeImages(TRasterImage& image)
{
    constexpr int Most = 6;
    try {
        const std::unique_ptr<TFrameReader> reader = image.NewFrameReader();
        const int count = std::min(image.Info().Count, Most);
        for (int i = 0; i < count; ++i) {
            const TImageFrame frame = reader->Read(i);
            Require(!frame.Image.isNull() && frame.Image.depth() <= 32, "a decoded frame has 8 bits a sample");
            Require(image.Info().Sequence != isAnimation || frame.Image.size() == image.Info().Size,
                "an animation's frames cover its canvas");
        }
        if (count > 1)
            reader->Read(0);
        if (image.Info().Sequence == isPages) {
            image.SetImageIndex(count - 1);
            image.Image();
            image.SetImageIndex(0);
        }
    } catch (const Exception&) {
        // Damaged pixels are refused when they are decoded.
        return false;
    }
    return true;
}

// Every pixel of an indexed image names an entry of its colour table: Qt looks colours up by
// index without a bound in places (QImage::operator== among them).
bool IndicesWithinColorTable(const QImage& image)
{
    const int colors = image.colorCount();
    if (image.format() == QImage::Format_Indexed8) {
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row = image.constScanLine(y);
            if (std::any_of(row, row + image.width(), [colors](uchar index) { return index >= colors; }))
                return false;
        }
    } else if (image.format() == QImage::Format_Mono && colors < 2) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelIndex(x, y) >= colors)
                    return false;
    }
    return true;
}

// What a picture writes reads back as the same picture: the same size, and for a bitmap the same
// pixels. The BMP writer stores 1, 4, 8 or 24 bits a pixel (4 for an 8-bit bitmap of at most 16
// colours); other formats come back at 24 bits.
void WriteAndReadBack(TGraphic& graphic, const QString& extension)
{
    TMemoryStream written;
    graphic.WriteToStream(written);
    written.SetPosition(0);
    std::unique_ptr<TGraphic> back = NewGraphic(extension);
    back->ReadFromStream(written);
    Require(back->Width() == graphic.Width() && back->Height() == graphic.Height(), "a written picture reads back at its size");
    auto* bitmap = dynamic_cast<TBitmap*>(&graphic);
    if (!bitmap)
        return;
    auto* again = static_cast<TBitmap*>(back.get());
    const TPixelFormat format = bitmap->PixelFormat();
    if (format == pf1bit || format == pf4bit || format == pf8bit || format == pf24bit) {
        const bool fewColors = format == pf8bit && bitmap->Image().colorCount() <= 16;
        Require(again->PixelFormat() == (fewColors ? pf4bit : format), "a written bitmap reads back in its pixel format");
        Require(again->Image() == bitmap->Image(), "a written bitmap reads back with its pixels");
    } else {
        Require(again->Image().convertToFormat(QImage::Format_RGB32) == bitmap->Image().convertToFormat(QImage::Format_RGB32),
            "a written bitmap reads back with its colours");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput input(data, size);
    const QString extension = QString::fromLatin1(Extensions[input.Byte() % std::size(Extensions)]);
    const uint8_t drawing = input.Byte();
    TMemoryStream file;
    input.RestInto(file);
    std::unique_ptr<TGraphic> graphic = NewGraphic(extension);
    try {
        graphic->ReadFromStream(file);
    } catch (const Exception&) {
        // Refused input is the expected outcome of bad bytes.
        return 0;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic.get()))
        Require(IndicesWithinColorTable(bitmap->Image()), "a bitmap's pixels lie within its colour table");
    if (const auto* raw = dynamic_cast<const TRawImage*>(graphic.get()); raw && !DecodeRaw(*raw))
        return 0;
    if (auto* image = dynamic_cast<TRasterImage*>(graphic.get())) {
        if (!DecodeImages(*image))
            return 0;
        Require(IndicesWithinColorTable(image->Image()), "a decoded image's pixels lie within its colour table");
    }
    // A picture that loaded draws and writes without an error: an exception from here on ends
    // the run as a finding.
    TSmallCanvas canvas;
    canvas.Draw(*graphic, drawing);
    WriteAndReadBack(*graphic, extension);
    return 0;
}
