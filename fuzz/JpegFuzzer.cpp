// SPDX-License-Identifier: GPL-2.0-or-later
// The JPEG image on any bytes: load, decode under the options of the first byte with progress
// handlers that draw and cancel as the second byte says, then encode a copy that holds only the
// decoded bitmap, under the same handlers, and read that back. First the file without the
// scans a thumbnail's decode at 1/8 leaves out, decoded at 1/8; and the details the panel reads of
// the file (its markers, its EXIF block).
//
// Input: [options] [events] [file bytes...]
//   options: bits 0-1 scale, bit 2 8-bit, bit 3 grayscale, bit 4 fast method, bit 5 progressive
//            display, bit 6 encode progressive, bit 7 block smoothing off
//   events:  bits 0-4 cancel at this progress event (0: never), bit 5 draw the image from the
//            progress handler, bit 6 encode in grayscale, bit 7 encode at quality 10 (else 90)

#include "FuzzSupport.h"

#include "JPEGImage.h"
#include "details/JpegStructure.h"
#include "metadata/Metadata.h"
#include "ScanFilter.h"

#include <cmath>

namespace {

// Larger bitmaps are decoded but not encoded again: the encoder's paths are the same at any
// size, and a fuzz run should spend its time on many inputs.
constexpr int64_t MaxEncodedPixels = int64_t(1) << 20;

// Handlers for an image's progress events: they check the band of new rows, draw the image
// re-entrantly (which gives the partly decoded bitmap) and raise EAbort at the chosen event.
struct TProgressWatch {
    TProgressWatch(uint8_t events, TSmallCanvas& canvas)
        : CancelAt(events & 31)
        , Draw(events & 32)
        , Canvas(canvas)
    {
    }

    void Attach(TJPEGImage& image)
    {
        Count = 0;
        image.OnProgress = [this, &image](TObject*, TProgressStage stage, uint8_t percent, bool, const TRect& band,
                               const QString&) {
            Require(percent <= 100, "a percentage is at most 100");
            if (stage == prRunning && image.CachedBitmap()) {
                TBitmap& bitmap = *image.CachedBitmap();
                Require(band.Left == 0 && band.Right <= bitmap.Width() && band.Top >= 0 && band.Top <= band.Bottom
                        && band.Bottom <= bitmap.Height(),
                    "the band of new rows lies in the bitmap");
            }
            if (Draw && stage == prRunning)
                Canvas.Draw(image, 0);
            if (++Count == CancelAt) {
                Cancelled = true;
                throw EAbort();
            }
        };
    }

    const int CancelAt;
    const bool Draw;
    TSmallCanvas& Canvas;
    int Count = 0;
    bool Cancelled = false;
};

void EncodeAndReadBack(TBitmap& bitmap, uint8_t options, uint8_t events, TProgressWatch& watch)
{
    if (bitmap.IsEmpty() || int64_t(bitmap.Width()) * bitmap.Height() > MaxEncodedPixels)
        return;
    TJPEGImage copy;
    copy.CopyFrom(&bitmap);
    copy.SetProgressive(options & 64);
    copy.SetGrayscale(events & 64);
    copy.SetQuality(events & 128 ? 10 : 90);
    watch.Cancelled = false;
    watch.Attach(copy);
    TMemoryStream encoded;
    copy.WriteToStream(encoded);
    if (encoded.Size() == 0) {
        // Only a cancelled encode writes nothing (quietly), and it leaves the copy holding its
        // bitmap only: asked again, it encodes in full.
        Require(watch.Cancelled, "an encode writes nothing only when cancelled");
        copy.OnProgress = nullptr;
        copy.WriteToStream(encoded);
    }

    // What the encoder wrote is a JPEG of the bitmap's size.
    encoded.SetPosition(0);
    TJPEGImage back;
    back.ReadFromStream(encoded);
    Require(back.Width() == bitmap.Width() && back.Height() == bitmap.Height(), "the encoding reads back at its size");
    TBitmap* decoded = back.DecodedBitmap();
    Require(decoded->Width() == bitmap.Width() && decoded->Height() == bitmap.Height(),
        "the encoding decodes at its size");
}

// The file without the scans a decode at 1/8 does not read, as thumbnails are made: never longer
// than the file, and decodable (or refused) like any file.
void FilterScans(TMemoryStream& file)
{
    const std::optional<QByteArray> fewer
        = WithoutScansUnreadAtOneEighth(reinterpret_cast<const char*>(file.Memory()), size_t(file.Size()));
    if (!fewer)
        return;
    Require(fewer->size() < file.Size(), "leaving scans out makes the file shorter");
    try {
        TMemoryStream stream;
        stream.WriteBuffer(fewer->constData(), fewer->size());
        stream.SetPosition(0);
        TJPEGImage image;
        image.ReadFromStream(stream);
        image.SetScale(ScaleEighth);
        image.SetBlockSmoothing(false);
        image.DecodedBitmap();
    } catch (const Exception&) {
    }
}

// The details of the file: the walk over its markers stays inside the bytes, and its EXIF block
// is one segment of them.
void ReadDetails(TMemoryStream& file)
{
    const auto* bytes = static_cast<const uint8_t*>(file.Memory());
    const TJpegStructure structure = ReadJpegStructure(bytes, size_t(file.Size()));
    Require(structure.Scans <= file.Size() / 4, "each scan has a marker and a length of its own");
    Require(structure.ExifPayload.size() <= 0xFFFD, "the EXIF block is one segment's payload");
    const TExifFacts facts = ReadMetadata(TMetadataBlocks { structure.ExifPayload, {}, {} }).Exif;
    Require(!facts.Gps || (std::abs(facts.Gps->Latitude) <= 90 && std::abs(facts.Gps->Longitude) <= 180),
        "a position lies on the globe");
    structure.Quality();
    structure.Subsampling();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput input(data, size);
    const uint8_t options = input.Byte();
    const uint8_t events = input.Byte();
    TMemoryStream file;
    input.RestInto(file);
    ReadDetails(file);
    FilterScans(file);
    file.SetPosition(0);
    TSmallCanvas canvas;
    try {
        TJPEGImage image;
        image.ReadFromStream(file);
        image.SetScale(static_cast<TJPEGScale>(options & 3));
        image.SetPixelFormat(options & 4 ? Format8Bit : Format24Bit);
        image.SetGrayscale(options & 8);
        image.SetPerformance(options & 16 ? PreferSpeed : PreferQuality);
        image.ProgressiveDisplay = options & 32;
        image.SetBlockSmoothing(!(options & 128));
        TProgressWatch watch(events, canvas);
        watch.Attach(image);

        // The size known before decoding is the size of the decoded bitmap, unless the decode
        // was cancelled before the bitmap was sized (then it stays empty).
        const int32_t width = image.Width();
        const int32_t height = image.Height();
        TBitmap* bitmap = image.DecodedBitmap();
        Require((bitmap->Width() == width && bitmap->Height() == height) || (watch.Cancelled && bitmap->IsEmpty()),
            "the decode has the size told before it");
        // 8 bits when asked for, or for gray; 24 bits otherwise, unless the file itself is gray.
        const TPixelFormat format = bitmap->PixelFormat();
        Require(format == pf8bit || (format == pf24bit && !(options & 12)), "the decode has the chosen pixel format");
        canvas.Draw(image, options);
        image.OnProgress = nullptr;
        EncodeAndReadBack(*bitmap, options, events, watch);
    } catch (const Exception&) {
        // Refused input and cancellations are the expected outcomes of bad bytes.
    }
    return 0;
}
