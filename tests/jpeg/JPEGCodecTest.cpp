// SPDX-License-Identifier: GPL-2.0-or-later
// The libjpeg binding on a stream that is not in memory: 4096-byte blocks, one Read each,
// the end-of-image marker after the end, and closing that is always safe.

#include "JPEGCodec_p.h"
#include "JpegFixtures.h"

#include <gtest/gtest.h>

namespace {

// A stream that is not a memory stream (so the source reads it block by block) and records
// the size of every Read.
class TCountingStream : public TStream {
public:
    explicit TCountingStream(QByteArray bytes)
        : FBytes(std::move(bytes))
    {
    }
    int64_t Read(void* buffer, int64_t count) override
    {
        Reads.push_back(count);
        const int64_t n = std::clamp<int64_t>(FBytes.size() - FPosition, 0, count);
        std::memcpy(buffer, FBytes.constData() + FPosition, static_cast<size_t>(n));
        FPosition += n;
        return n;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override
    {
        FPosition = (origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FBytes.size()) + offset;
        return FPosition;
    }
    std::vector<int64_t> Reads;

private:
    QByteArray FBytes;
    int64_t FPosition = 0;
};

// Decodes the whole stream into a throwaway buffer; returns the output height.
int DecodeAll(TStream& stream)
{
    CodecContext context;
    OpenCodecContext(context, ckDecompress, nullptr);
    jpeg_decompress_struct& d = context.Decompressor;
    std::vector<JSAMPLE> row;
    try {
        InLibrary(context.Error, [&] {
            AttachStreamSource(&d, stream);
            jpeg_read_header(&d, TRUE);
            jpeg_start_decompress(&d);
        });
        row.resize(size_t(d.output_width) * d.output_components);
        InLibrary(context.Error, [&] {
            JSAMPROW rows[1] = { row.data() };
            while (d.output_scanline < d.output_height)
                jpeg_read_scanlines(&d, rows, 1);
            jpeg_finish_decompress(&d);
        });
    } catch (...) {
        CloseCodecContext(context);
        throw;
    }
    const int height = static_cast<int>(d.output_height);
    CloseCodecContext(context);
    CloseCodecContext(context); // a second close does nothing
    return height;
}

} // namespace

TEST(JPEGCodec, SourceReadsBlocksOf4096BytesAndEndsWithAMarker)
{
    const QByteArray jpeg = Cjpeg(TestPicture(300, 200), { "-quality", "95" });
    ASSERT_GT(jpeg.size(), 3 * 4096);
    for (const QByteArray& bytes : { jpeg, jpeg.left(jpeg.size() / 2) }) {
        TCountingStream stream(bytes);
        EXPECT_EQ(DecodeAll(stream), 200) << "data cut short still decodes to the full size";
        for (int64_t request : stream.Reads)
            EXPECT_EQ(request, 4096);
        EXPECT_GE(stream.Reads.size(), size_t(bytes.size() / 4096));
    }
}

TEST(JPEGCodec, EmptyStreamIsInputEmptyAndClosingIsAlwaysSafe)
{
    TCountingStream empty { QByteArray() };
    try {
        DecodeAll(empty);
        FAIL();
    } catch (const EJPEG& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("JPEG error #%1").arg(JERR_INPUT_EMPTY));
    }
    CodecContext zero;
    std::memset(static_cast<void*>(&zero), 0, sizeof zero);
    CloseCodecContext(zero); // never opened
}

// A stream that fails inside the library's call: the exception passes out unchanged.
TEST(JPEGCodec, StreamExceptionsPassThroughTheLibrary)
{
    class TFailingStream : public TCountingStream {
    public:
        using TCountingStream::TCountingStream;
        int64_t Read(void*, int64_t) override { throw EReadError(QStringLiteral("disk gone")); }
    };
    TFailingStream stream(QByteArray(100, 'x'));
    try {
        DecodeAll(stream);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "disk gone");
    }
}

// The destination writes whole 4096-byte blocks; a stream that takes fewer is JERR_FILE_WRITE.
TEST(JPEGCodec, DestinationWritesBlocksAndReportsRefusedBytes)
{
    class TLimitedStream : public TMemoryStream {
    public:
        int64_t Limit = INT64_MAX;
        std::vector<int64_t> Writes;
        int64_t Write(const void* buffer, int64_t count) override
        {
            Writes.push_back(count);
            const int64_t n = std::min(count, Limit - Size());
            return TMemoryStream::Write(buffer, std::max<int64_t>(n, 0));
        }
    };
    auto encode = [](TStream& out) {
        CodecContext context;
        OpenCodecContext(context, ckCompress, nullptr);
        jpeg_compress_struct& c = context.Compressor;
        std::vector<JSAMPLE> row(3 * 256, 128);
        try {
            InLibrary(context.Error, [&] {
                AttachStreamDestination(&c, out);
                c.image_width = 256;
                c.image_height = 256;
                c.input_components = 3;
                c.in_color_space = JCS_EXT_BGR;
                jpeg_set_defaults(&c);
                jpeg_set_quality(&c, 100, TRUE);
                jpeg_start_compress(&c, TRUE);
                for (JDIMENSION y = 0; y < 256; ++y) {
                    for (auto& v : row)
                        v = static_cast<JSAMPLE>(v * 31 + y); // busy pixels, so the file is long
                    JSAMPROW rows[1] = { row.data() };
                    jpeg_write_scanlines(&c, rows, 1);
                }
                jpeg_finish_compress(&c);
            });
        } catch (...) {
            CloseCodecContext(context);
            throw;
        }
        CloseCodecContext(context);
    };
    TLimitedStream whole;
    encode(whole);
    ASSERT_GT(whole.Size(), 2 * 4096);
    for (size_t i = 0; i + 1 < whole.Writes.size(); ++i)
        EXPECT_EQ(whole.Writes[i], 4096);
    EXPECT_EQ(whole.Writes.back(), whole.Size() % 4096 ? whole.Size() % 4096 : 4096);

    TLimitedStream refusing;
    refusing.Limit = 5000;
    try {
        encode(refusing);
        FAIL();
    } catch (const EJPEG& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("JPEG error #%1").arg(JERR_FILE_WRITE));
    }
}
