// SPDX-License-Identifier: GPL-2.0-or-later
// Encoding the cached bitmap into new compressed bytes.

#include "JPEGCodec_p.h"

// One encoding of an image's cached bitmap into a new compressed stream of its holder, phase
// by phase: where the bytes go, the parameters, the rows the library reads, the compression
// between the start and end events.
class TJPEGEncoder {
public:
    explicit TJPEGEncoder(TJPEGImage& image)
        : FImage(image)
        , FCodec(ckCompress, &image)
        , c(FCodec.Compressor())
    {
    }

    void Run()
    {
        AttachNewStream();
        TBitmap* bitmap = FImage.FCachedBitmap.get();
        // Nothing to encode: the holder keeps its empty stream.
        if (!bitmap || bitmap->Width() == 0 || bitmap->Height() == 0)
            return;
        SetParameters(*bitmap);
        TakeRows(*bitmap);
        Compress();
    }

private:
    // Bytes shared with other images are never overwritten: a holder that has a stream
    // already is replaced by a new one.
    void AttachNewStream()
    {
        TJPEGData*& data = FImage.FSharedData;
        if (data->CompressedStream)
            FImage.NewCompressedData();
        data->CompressedStream = std::make_unique<TMemoryStream>();
        TMemoryStream& out = *data->CompressedStream;
        out.SetPosition(0);
        InLibrary(FCodec.Error(), [&] { AttachStreamDestination(&c, out); });
    }

    void SetParameters(TBitmap& bitmap)
    {
        FImage.FSharedData->ImageWidth = bitmap.Width();
        FImage.FSharedData->ImageHeight = bitmap.Height();
        c.image_width = static_cast<JDIMENSION>(bitmap.Width());
        c.image_height = static_cast<JDIMENSION>(bitmap.Height());
        c.input_components = 3;
        // Rows hold blue, green, red, as the 24-bit bitmap stores them.
        c.in_color_space = JCS_EXT_BGR;
    }

    // The library reads a 24-bit copy of the bitmap. The copy shares the cached bitmap's pixels
    // when that is 24-bit already; reading through the constant image keeps it so (libjpeg never
    // writes its input rows).
    void TakeRows(TBitmap& bitmap)
    {
        FRows = std::make_unique<TBitmap>();
        FRows->CopyFrom(&bitmap);
        FRows->SetPixelFormat(pf24bit);
        InLibrary(FCodec.Error(), [&] {
            jpeg_set_defaults(&c);
            jpeg_set_quality(&c, FImage.FQuality, TRUE);
            if (FImage.FGrayscale)
                jpeg_set_colorspace(&c, JCS_GRAYSCALE);
            else if (FImage.FChroma == jcFull)
                c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
            if (FImage.FProgressive)
                jpeg_simple_progression(&c);
        });
        const QImage& pixels = FRows->Image();
        FRow = const_cast<uint8_t*>(pixels.constScanLine(0));
        FDistance = pixels.height() > 1 ? pixels.constScanLine(1) - pixels.constScanLine(0) : pixels.bytesPerLine();
    }

    // Rows from the top of the picture to the bottom, between the start and end events.
    void Compress()
    {
        FImage.Progress(&FImage, prStarting, 0, false, TRect {}, QString());
        try {
            InLibrary(FCodec.Error(), [&] {
                jpeg_start_compress(&c, TRUE);
                while (c.next_scanline < c.image_height) {
                    JSAMPROW pointers[1] = { FRow };
                    const JDIMENSION written = jpeg_write_scanlines(&c, pointers, 1);
                    FRow += FDistance * static_cast<ptrdiff_t>(written);
                }
                jpeg_finish_compress(&c);
            });
        } catch (...) {
            FImage.Progress(&FImage, prEnding, 0, false, TRect {}, QString());
            throw;
        }
        FImage.Progress(&FImage, prEnding, 100, false, TRect {}, QString());
    }

    TJPEGImage& FImage;
    TCodec FCodec;
    jpeg_compress_struct& c;
    std::unique_ptr<TBitmap> FRows; // the 24-bit copy the library reads from
    uint8_t* FRow = nullptr;
    ptrdiff_t FDistance = 0;
};

// No partly written JPEG is left anywhere: images that share the holder would otherwise see
// it as their data, so the holder loses its stream before this image takes a new one.
void TJPEGImage::DropPartialData()
{
    FSharedData->CompressedStream.reset();
    NewCompressedData();
}

void TJPEGImage::EncodeBitmap()
{
    TJPEGEncoder encoder(*this);
    try {
        encoder.Run();
    } catch (const EAbort&) {
        // The quiet cancel: the image holds its bitmap only again.
        DropPartialData();
    } catch (...) {
        DropPartialData();
        throw;
    }
}
