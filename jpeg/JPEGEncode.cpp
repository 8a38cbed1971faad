// Encoding the cached bitmap into new compressed bytes.

#include "JPEGCodec_p.h"

// No partly written JPEG is left anywhere: images that share the holder would otherwise see
// it as their data, so the holder loses its stream before this image takes a new one.
void TJPEGImage::DropPartialData()
{
    FSharedData->CompressedStream.reset();
    NewCompressedData();
}

void TJPEGImage::EncodeBitmap()
{
    CodecContext context;
    OpenCodecContext(context, ckCompress, this);
    jpeg_compress_struct& c = context.Compressor;
    std::unique_ptr<TBitmap> rows; // the 24-bit copy the library reads from
    bool started = false;
    try {
        try {
            if (FSharedData->CompressedStream)
                NewCompressedData();
            FSharedData->CompressedStream = std::make_unique<TMemoryStream>();
            TMemoryStream& out = *FSharedData->CompressedStream;
            out.SetPosition(0);
            Guarded(context.Error, [&] { AttachStreamDestination(&c, out); });
            if (!FCachedBitmap || FCachedBitmap->Width() == 0 || FCachedBitmap->Height() == 0) {
                CloseCodecContext(context);
                return;
            }
            FSharedData->ImageWidth = FCachedBitmap->Width();
            FSharedData->ImageHeight = FCachedBitmap->Height();
            c.image_width = static_cast<JDIMENSION>(FCachedBitmap->Width());
            c.image_height = static_cast<JDIMENSION>(FCachedBitmap->Height());
            c.input_components = 3;
            // Rows hold blue, green, red, as the 24-bit bitmap stores them.
            c.in_color_space = JCS_EXT_BGR;

            rows = std::make_unique<TBitmap>();
            rows->CopyFrom(FCachedBitmap.get());
            rows->SetPixelFormat(pf24bit);
            Guarded(context.Error, [&] {
                jpeg_set_defaults(&c);
                jpeg_set_quality(&c, FQuality, TRUE);
                if (FGrayscale)
                    jpeg_set_colorspace(&c, JCS_GRAYSCALE);
                if (FProgressive)
                    jpeg_simple_progression(&c);
            });
            // The copy shares the cached bitmap's pixels when that is 24-bit already; reading
            // through the constant image keeps it so (libjpeg never writes its input rows).
            const QImage& pixels = rows->Image();
            auto* row = const_cast<uint8_t*>(pixels.constScanLine(0));
            const ptrdiff_t distance = pixels.height() > 1 ? pixels.constScanLine(1) - pixels.constScanLine(0) : pixels.bytesPerLine();

            Progress(this, prStarting, 0, false, TRect {}, QString());
            started = true;
            Guarded(context.Error, [&] {
                jpeg_start_compress(&c, TRUE);
                while (c.next_scanline < c.image_height) {
                    JSAMPROW pointers[1] = { row };
                    const JDIMENSION written = jpeg_write_scanlines(&c, pointers, 1);
                    row += distance * static_cast<ptrdiff_t>(written);
                }
                jpeg_finish_compress(&c);
            });
        } catch (...) {
            if (started)
                Progress(this, prEnding, 0, false, TRect {}, QString());
            throw;
        }
        Progress(this, prEnding, 100, false, TRect {}, QString());
    } catch (const EAbort&) {
        // The quiet cancel: the image holds its bitmap only again.
        rows.reset();
        CloseCodecContext(context);
        DropPartialData();
        return;
    } catch (...) {
        rows.reset();
        CloseCodecContext(context);
        DropPartialData();
        throw;
    }
    rows.reset();
    CloseCodecContext(context);
}
