// SPDX-License-Identifier: GPL-2.0-or-later
// Loading and saving through a stream that fails at any point: after a chosen number of bytes it
// moves fewer bytes than asked, or raises a stream error, a cancellation or an exception foreign
// to the platform. Reads may also come in small pieces. Whatever happens, the operation either
// succeeds with every byte moved or raises, and the objects stay usable.
//
// Input: [mode] [budget low] [budget high] [failure] [piece] [file bytes...]
//   mode:    what is done (see TMode, modulo its count)
//   budget:  bytes the stream moves before it fails (65535: never)
//   failure: 0 short count, 1 EReadError / EWriteError, 2 EAbort, 3 a foreign exception (modulo 4)
//   piece:   at most this many bytes a Read (0: no limit)

#include "FuzzSupport.h"

#include "Bitmap.h"
#include "JPEGCodec_p.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

enum TMode : uint8_t {
    mdJpegLoad,      // TJPEGImage::ReadFromStream, then a decode
    mdJpegFormData,  // TJPEGImage::ReadFormData (a 4-byte count, then the bytes)
    mdJpegSave,      // a decoded image and a bitmap-only copy written: WriteToStream, WriteFormData
    mdBitmap,        // TBitmap read, then written
    mdIcon,          // TIcon read, then written
    mdMetafile,      // TMetafile read, then written
    mdLibrarySource, // libjpeg reading the stream block by block (it is not a memory stream)
    mdLibraryDest,   // libjpeg writing a small gray picture of the bytes into the stream
    mdMemoryStream,  // TMemoryStream::LoadFromStream, CopyFrom, SaveToStream
    mdCount
};

// Larger pictures are decoded or encoded only as far as the stream's part goes: the rest of the
// work is the same at any size, and a fuzz run should spend its time on many inputs.
constexpr int64_t MaxPixels = int64_t(1) << 20;

enum TFailure : uint8_t { fkShort, fkStreamError, fkAbort, fkForeign };

class TForeignError : public std::runtime_error {
public:
    TForeignError()
        : std::runtime_error("a failure the platform does not know")
    {
    }
};

// A stream over bytes in memory that is not a TMemoryStream. It moves Budget bytes in all, then
// fails each transfer that asks for more.
class TFailingStream : public TStream {
public:
    TFailingStream(QByteArray bytes, int64_t budget, TFailure failure, int64_t piece)
        : FBytes(std::move(bytes))
        , FBudget(budget)
        , FFailure(failure)
        , FPiece(piece)
    {
    }

    int64_t Read(void* buffer, int64_t count) override
    {
        int64_t n = std::clamp<int64_t>(FBytes.size() - FPosition, 0, std::max<int64_t>(count, 0));
        if (FPiece > 0)
            n = std::min(n, FPiece);
        n = Allow(n, true);
        std::memcpy(buffer, FBytes.constData() + FPosition, static_cast<size_t>(n));
        FPosition += n;
        return n;
    }

    int64_t Write(const void* buffer, int64_t count) override
    {
        const int64_t n = Allow(std::max<int64_t>(count, 0), false);
        if (FPosition + n > FBytes.size())
            FBytes.resize(FPosition + n);
        std::memcpy(FBytes.data() + FPosition, buffer, static_cast<size_t>(n));
        FPosition += n;
        return n;
    }

    int64_t Seek(int64_t offset, TSeekOrigin origin) override
    {
        const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FBytes.size();
        FPosition = std::max<int64_t>(base + offset, 0);
        return FPosition;
    }

    bool Failed() const { return FFailed; }
    const QByteArray& Bytes() const { return FBytes; }

private:
    // How many of n bytes may move; raises when the failure is an exception and n is cut.
    int64_t Allow(int64_t n, bool reading)
    {
        const int64_t left = std::max<int64_t>(FBudget - FMoved, 0);
        if (n > left) {
            FFailed = true;
            switch (FFailure) {
            case fkShort:
                n = left;
                break;
            case fkStreamError:
                if (reading)
                    throw EReadError(QStringLiteral("the stream failed while reading"));
                throw EWriteError(QStringLiteral("the stream failed while writing"));
            case fkAbort:
                throw EAbort();
            case fkForeign:
                throw TForeignError();
            }
        }
        FMoved += n;
        return n;
    }

    QByteArray FBytes;
    int64_t FPosition = 0;
    int64_t FMoved = 0;
    const int64_t FBudget;
    const TFailure FFailure;
    const int64_t FPiece;
    bool FFailed = false;
};

struct TStreamFault {
    int64_t Budget;
    TFailure Failure;
    int64_t Piece;
    TFailingStream Source(const uint8_t* data, size_t size) const
    {
        return TFailingStream(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), Budget,
            Failure, Piece);
    }
    TFailingStream Sink() const { return TFailingStream(QByteArray(), Budget, Failure, Piece); }
};

QByteArray BytesOf(TMemoryStream& stream)
{
    return QByteArray(reinterpret_cast<const char*>(stream.Memory()), static_cast<qsizetype>(stream.Size()));
}

// A load from a failing stream that succeeds has read every byte it wanted.
template <typename Load>
bool LoadFrom(TFailingStream& source, Load&& load)
{
    load(source);
    Require(!source.Failed(), "a load succeeds only when the stream gave every byte");
    return true;
}

// A write into a failing stream either raises or writes what an intact stream receives.
template <typename Save>
void SaveAndCompare(const TStreamFault& fault, Save&& save)
{
    TMemoryStream intact;
    save(intact);
    TFailingStream sink = fault.Sink();
    try {
        save(sink);
    } catch (...) {
        Require(sink.Failed(), "a write raises only when the stream failed");
        throw;
    }
    Require(!sink.Failed(), "a write succeeds only when the stream took every byte");
    Require(sink.Bytes() == BytesOf(intact), "a write gives the bytes an intact stream gets");
}

void JpegSave(const TStreamFault& fault, const uint8_t* data, size_t size)
{
    TMemoryStream file;
    file.WriteBuffer(data, static_cast<int64_t>(size));
    file.SetPosition(0);
    TJPEGImage image;
    image.ReadFromStream(file);
    image.SetScale(ScaleEighth);
    SaveAndCompare(fault, [&](TStream& s) { image.WriteToStream(s); });
    SaveAndCompare(fault, [&](TStream& s) { image.WriteFormData(s); });
    TBitmap* bitmap = image.DecodedBitmap();
    if (int64_t(bitmap->Width()) * bitmap->Height() > MaxPixels)
        return;
    TJPEGImage copy;
    copy.CopyFrom(bitmap);
    SaveAndCompare(fault, [&](TStream& s) { copy.WriteFormData(s); });
}

void GraphicLoadSave(const TStreamFault& fault, const uint8_t* data, size_t size, const char* extension)
{
    std::unique_ptr<TGraphic> graphic = NewGraphic(QString::fromLatin1(extension));
    TFailingStream source = fault.Source(data, size);
    LoadFrom(source, [&](TStream& s) { graphic->ReadFromStream(s); });
    SaveAndCompare(fault, [&](TStream& s) { graphic->WriteToStream(s); });
}

// The library's own decode loop over the stream, row by row into a throwaway buffer.
void LibrarySource(TFailingStream& source)
{
    TCodec codec(ckDecompress, nullptr);
    jpeg_decompress_struct& d = codec.Decompressor();
    std::vector<JSAMPLE> row;
    InLibrary(codec.Error(), [&] {
        AttachStreamSource(&d, source);
        jpeg_read_header(&d, TRUE);
        d.scale_denom = 8;
        jpeg_start_decompress(&d);
    });
    // Only small pictures are decoded through; the header and the start are the stream's part.
    if (int64_t(d.output_width) * d.output_height > MaxPixels)
        return;
    row.resize(size_t(d.output_width) * size_t(d.output_components));
    InLibrary(codec.Error(), [&] {
        JSAMPROW rows[1] = { row.data() };
        while (d.output_scanline < d.output_height)
            jpeg_read_scanlines(&d, rows, 1);
        jpeg_finish_decompress(&d);
    });
}

// A gray picture 64 pixels wide, of the bytes as its pixels, compressed into the stream.
void LibraryDestination(TStream& sink, const uint8_t* data, size_t size)
{
    constexpr size_t Width = 64;
    const size_t height = std::max<size_t>((size + Width - 1) / Width, 1);
    std::vector<JSAMPLE> pixels(Width * height, 0);
    std::copy(data, data + size, pixels.begin());
    TCodec codec(ckCompress, nullptr);
    jpeg_compress_struct& c = codec.Compressor();
    InLibrary(codec.Error(), [&] {
        AttachStreamDestination(&c, sink);
        c.image_width = Width;
        c.image_height = static_cast<JDIMENSION>(height);
        c.input_components = 1;
        c.in_color_space = JCS_GRAYSCALE;
        jpeg_set_defaults(&c);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            JSAMPROW rows[1] = { pixels.data() + size_t(c.next_scanline) * Width };
            jpeg_write_scanlines(&c, rows, 1);
        }
        jpeg_finish_compress(&c);
    });
}

void MemoryStreams(const TStreamFault& fault, const uint8_t* data, size_t size)
{
    TMemoryStream loaded;
    TFailingStream source = fault.Source(data, size);
    LoadFrom(source, [&](TStream& s) { loaded.LoadFromStream(s); });
    Require(BytesOf(loaded) == QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
        "a memory stream loads every byte");
    TFailingStream again = fault.Source(data, size);
    TMemoryStream copied;
    LoadFrom(again, [&](TStream& s) { Require(copied.CopyFrom(s, 0) == int64_t(size), "CopyFrom counts every byte"); });
    SaveAndCompare(fault, [&](TStream& s) { loaded.SaveToStream(s); });
}

void Run(TMode mode, const TStreamFault& fault, const uint8_t* data, size_t size)
{
    switch (mode) {
    case mdJpegLoad: {
        TJPEGImage image;
        TFailingStream source = fault.Source(data, size);
        LoadFrom(source, [&](TStream& s) { image.ReadFromStream(s); });
        image.SetScale(ScaleEighth);
        image.DecodedBitmap();
        break;
    }
    case mdJpegFormData: {
        TJPEGImage image;
        TFailingStream source = fault.Source(data, size);
        try {
            image.ReadFormData(source);
        } catch (...) {
            // A failed load leaves an image that can still be asked about and destroyed.
            image.Width();
            image.IsEmpty();
            throw;
        }
        break;
    }
    case mdJpegSave:
        JpegSave(fault, data, size);
        break;
    case mdBitmap:
        GraphicLoadSave(fault, data, size, "bmp");
        break;
    case mdIcon:
        GraphicLoadSave(fault, data, size, "ico");
        break;
    case mdMetafile:
        GraphicLoadSave(fault, data, size, "emf");
        break;
    case mdLibrarySource: {
        TFailingStream source = fault.Source(data, size);
        try {
            LibrarySource(source);
        } catch (const EJPEG&) {
            // Bad bytes, or a short read at the very start (an empty input).
        }
        break;
    }
    case mdLibraryDest:
        SaveAndCompare(fault, [&](TStream& s) { LibraryDestination(s, data, std::min<size_t>(size, 64 * 256)); });
        break;
    case mdMemoryStream:
        MemoryStreams(fault, data, size);
        break;
    case mdCount:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput input(data, size);
    const auto mode = static_cast<TMode>(input.Byte() % mdCount);
    const uint16_t budget = input.Word();
    TStreamFault fault;
    fault.Budget = budget == 0xFFFF ? INT64_MAX : budget;
    fault.Failure = static_cast<TFailure>(input.Byte() % 4);
    fault.Piece = input.Byte();
    try {
        Run(mode, fault, input.Rest(), input.RestSize());
    } catch (const EAbort&) {
        Require(fault.Failure == fkAbort, "a cancellation comes only from the stream");
    } catch (const TForeignError&) {
        // A foreign exception passes through unchanged, and only when the stream raised it.
        Require(fault.Failure == fkForeign, "a foreign exception comes only from the stream");
    } catch (const Exception&) {
        // A platform exception: bad bytes, or the stream's failure reported.
    }
    return 0;
}
