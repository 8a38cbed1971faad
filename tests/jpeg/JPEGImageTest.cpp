// SPDX-License-Identifier: GPL-2.0-or-later
// The JPEG image object: options, copying, equality, size, and reading and writing its
// compressed bytes.

#include "JPEGImage.h"
#include "JpegFixtures.h"
#include "PlatformGuards.h"

#include "Consts.h"
#include "FileFormats.h"
#include "Icon.h"
#include "Picture.h"
#include "TestSetup.h"

#include <QDir>
#include <map>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <jerror.h>

namespace {

// Builds the message expected from EJPEG, which carries the library's numeric error code and not
// its message text.
QString JpegError(int code) { return QStringLiteral("JPEG error #%1").arg(code); }

// Each sample is a function-local static: cjpeg runs once, on first use and not at program start,
// and the returned reference stays valid for later tests.
const QByteArray& Baseline()
{
    static const QByteArray bytes = Cjpeg(TestPicture(64, 48), { "-quality", "85" });
    return bytes;
}

// Same size as the baseline sample, so differences between the two come from the coding and not
// from the dimensions.
const QByteArray& Progressive()
{
    static const QByteArray bytes = Cjpeg(TestPicture(64, 48), { "-progressive" });
    return bytes;
}

const QByteArray& Gray()
{
    static const QByteArray bytes = Cjpeg(TestPicture(40, 30), { "-grayscale" });
    return bytes;
}

// Counts change notifications of an image.
struct ChangeCounter {
    int Count = 0;
    void Attach(TJPEGImage& image)
    {
        // The handler keeps a pointer to this counter, so the counter must stay in place for as
        // long as changes to the image are being made.
        image.OnChange = [this](TObject*) { ++Count; };
    }
};

// The stream dies on return, so the image must have taken its own copy of the bytes. A rejected
// header throws out of here as EJPEG.
std::unique_ptr<TJPEGImage> Loaded(const QByteArray& bytes)
{
    auto image = std::make_unique<TJPEGImage>();
    auto stream = StreamOf(bytes);
    image->ReadFromStream(*stream);
    return image;
}

// A stream that accepts at most a few bytes, for refused writes.
class TShortStream : public TMemoryStream {
public:
    // Reports the reduced count as the bytes written, so a writer notices the refusal only by
    // comparing the result with what it asked for.
    int64_t Write(const void* buffer, int64_t count) override { return TMemoryStream::Write(buffer, std::min<int64_t>(count, 3)); }
};

} // namespace

// A new image already owns a holder with one reference, but the holder has no stream. That null
// pointer is what separates a new image from one loaded with zero bytes.
TEST(JPEGImage, NewImageHasTheDefaults)
{
    TJPEGImage image;
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_EQ(image.Quality(), 90);
    EXPECT_TRUE(image.BlockSmoothing());
    EXPECT_FALSE(image.Grayscale());
    EXPECT_FALSE(image.ProgressiveDisplay);
    EXPECT_FALSE(image.Progressive());
    EXPECT_EQ(image.Scale(), ScaleFull);
    EXPECT_EQ(image.Performance(), PreferQuality);
    EXPECT_EQ(image.PixelFormat(), Format24Bit);
    EXPECT_EQ(image.SharedData()->CompressedStream, nullptr);
    EXPECT_EQ(image.SharedData()->RefCount(), 1);
}

TEST(JPEGImage, DefaultPixelFormatFollowsTheScreenAtStartUp)
{
    // DefaultOptions is global and read by each new image, so it is saved here and put back at the
    // end. Otherwise the last depth tried would decide what NewImageHasTheDefaults sees.
    const TJPEGDefaults saved = DefaultOptions;
    for (auto [bits, expected] : { std::pair { 8, Format8Bit }, { 4, Format8Bit }, { 16, Format24Bit }, { 32, Format24Bit } }) {
        SCOPED_TRACE(bits);
        ScreenDepthGuard screen(bits);
        // Called again by hand for each depth. Depths 4 and 8 select the 8-bit format, 16 and 32
        // the 24-bit one.
        ChooseDefaultPixelFormat();
        EXPECT_EQ(TJPEGImage().PixelFormat(), expected);
    }
    DefaultOptions = saved;
}

TEST(JPEGImage, DecodeOptionSettersNotifyOnlyOnChange)
{
    struct Case {
        const char* Name;
        std::function<void(TJPEGImage&)> Set;
        // Whether the setter also raises PaletteModified. A change of scale does not, as it leaves
        // the colours alone.
        bool SetsPaletteFlag;
    };
    const Case cases[] = {
        { "PixelFormat", [](TJPEGImage& i) { i.SetPixelFormat(Format8Bit); }, true },
        { "Grayscale", [](TJPEGImage& i) { i.SetGrayscale(true); }, true },
        { "Performance", [](TJPEGImage& i) { i.SetPerformance(PreferSpeed); }, true },
        { "Scale", [](TJPEGImage& i) { i.SetScale(ScaleHalf); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto image = Loaded(Baseline());
        // Loading raised this flag, so it is cleared to show what the setter alone does to it.
        image->SetPaletteModified(false);
        // Decoding first gives the setter a cached bitmap to drop; without it the null check below
        // would pass for nothing.
        image->DecodedBitmap();
        ChangeCounter changes;
        changes.Attach(*image);
        c.Set(*image);
        EXPECT_EQ(changes.Count, 1);
        EXPECT_EQ(image->CachedBitmap(), nullptr) << "a new value drops the decoded bitmap";
        EXPECT_EQ(image->PaletteModified(), c.SetsPaletteFlag);
        // Decodes again and resets the count, so that the repeated value can be seen to keep the
        // bitmap and send no notification.
        image->DecodedBitmap();
        changes.Count = 0;
        c.Set(*image);
        EXPECT_EQ(changes.Count, 0) << "the same value again does nothing";
        EXPECT_NE(image->CachedBitmap(), nullptr);
    }
}

TEST(JPEGImage, ScaleChangesSizeAndMarksTheOutputSizeStale)
{
    auto image = Loaded(Cjpeg(TestPicture(101, 75)));
    EXPECT_FALSE(image->OutputSizeStale());
    EXPECT_EQ(image->Width(), 101);
    image->SetScale(ScaleEighth);
    EXPECT_TRUE(image->OutputSizeStale());
    // Scaled sizes round up: 101 / 8 = 12.6 gives 13, 75 / 8 = 9.4 gives 10, and 101 / 2 = 50.5
    // gives 51.
    EXPECT_EQ(image->Width(), 13);
    EXPECT_EQ(image->Height(), 10);
    image->SetScale(ScaleHalf);
    EXPECT_EQ(image->Width(), 51);
    image->SetScale(ScaleFull);
    // The flag tells that the scale was changed at some time, not that the present size differs
    // from the full one.
    EXPECT_TRUE(image->OutputSizeStale()) << "never cleared";
    EXPECT_EQ(image->Width(), 101);
}

TEST(JPEGImage, SizeCannotBeWritten)
{
    auto image = Loaded(Baseline());
    // Both setters have the same signature, so one loop covers them. SetWidth is given the width
    // the image already has, which shows that even an unchanged value is refused.
    for (auto write : { &TJPEGImage::SetWidth, &TJPEGImage::SetHeight }) {
        try {
            (image.get()->*write)(image->Width());
            FAIL();
        } catch (const EInvalidGraphicOperation& e) {
            EXPECT_EQ(e.Message(), "Cannot change the size of a JPEG image");
        }
    }
    EXPECT_EQ(image->Width(), 64);
}

TEST(JPEGImage, CopyFromAJPEGImageSharesTheBytesAndTheDecodedBitmap)
{
    auto source = Loaded(Baseline());
    TBitmap* decoded = source->DecodedBitmap();
    TJPEGImage copy;
    copy.CopyFrom(source.get());
    // Equality means sharing one holder, not having equal bytes. That is why it holds in both
    // directions here and fails below for a second load of the same data.
    EXPECT_TRUE(copy.IsSameAs(source.get()));
    EXPECT_TRUE(source->IsSameAs(&copy));
    EXPECT_EQ(copy.SharedData(), source->SharedData());
    EXPECT_EQ(source->SharedData()->RefCount(), 2);
    ASSERT_NE(copy.CachedBitmap(), nullptr) << "draws without decoding";
    // The holder is shared, but the decoded bitmap is duplicated: a different object with the same
    // pixels, so each image can drop its own when an option changes.
    EXPECT_NE(copy.CachedBitmap(), decoded);
    EXPECT_EQ(copy.CachedBitmap()->Image(), decoded->Image());

    auto again = Loaded(Baseline());
    EXPECT_FALSE(again->IsSameAs(source.get())) << "separate loads of the same bytes are not equal";
    EXPECT_FALSE(again->IsSameAs(nullptr));
    EXPECT_TRUE(again->IsSameAs(again.get()));
}

TEST(JPEGImage, CopyFromABitmapHoldsTheBitmapOnly)
{
    TBitmap bitmap;
    bitmap.SetSize(30, 20);
    TJPEGImage image;
    image.CopyFrom(&bitmap);
    EXPECT_FALSE(image.IsEmpty());
    EXPECT_EQ(image.Width(), 30);
    EXPECT_EQ(image.Height(), 20);
    // With no compressed stream there is nothing to decode again, so the cached bitmap is the only
    // copy of the picture.
    EXPECT_EQ(image.SharedData()->CompressedStream, nullptr);

    // The bitmap is the picture itself here: a decode option must not throw it away.
    image.SetGrayscale(true);
    image.SetScale(ScaleHalf);
    ASSERT_NE(image.CachedBitmap(), nullptr);
    // The scale applies to decoding only; an image that holds just a bitmap keeps its width of 30
    // and does not report 15.
    EXPECT_EQ(image.Width(), 30);
}

TEST(JPEGImage, UnsupportedCopiesRaiseConvertError)
{
    TJPEGImage image;
    TIcon icon;
    try {
        icon.CopyFrom(&image); // asks the JPEG image to copy itself into an icon
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TJPEGImage to a TIcon");
    }
    try {
        // A null source has no class to name, so the message says "nil" in its place.
        image.CopyFrom(nullptr);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a nil to a TJPEGImage");
    }
}

TEST(JPEGImage, CopyToABitmapDecodes)
{
    auto image = Loaded(Baseline());
    TBitmap bitmap;
    // The bitmap does not know JPEG images and leaves the copying to the source, which decodes.
    // The 24-bit result follows from the image's default pixel format.
    bitmap.CopyFrom(image.get());
    EXPECT_EQ(bitmap.Width(), 64);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
}

TEST(JPEGImage, LoadsTheHeaderOfEachKind)
{
    struct Case {
        const char* Name;
        QByteArray Bytes;
        int Width, Height;
        bool Progressive;
    };
    const Case cases[] = {
        { "baseline", Baseline(), 64, 48, false },
        { "progressive", Progressive(), 64, 48, true },
        { "grayscale", Gray(), 40, 30, false },
        { "bytes after the end-of-image marker", Baseline() + QByteArray(5000, 'x'), 64, 48, false },
        { "cut inside the entropy-coded data", Progressive().left(Progressive().size() * 2 / 3), 64, 48, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TJPEGImage image;
        ChangeCounter changes;
        changes.Attach(image);
        // Starting from the opposite value proves that loading sets the flag from the header in
        // both directions, and does not merely leave it alone.
        image.SetProgressive(!c.Progressive);
        auto stream = StreamOf(c.Bytes);
        image.ReadFromStream(*stream);
        EXPECT_EQ(image.Width(), c.Width);
        EXPECT_EQ(image.Height(), c.Height);
        EXPECT_EQ(image.Progressive(), c.Progressive);
        // One load gives one notification, sent for the whole operation and not for each property
        // it updates.
        EXPECT_EQ(changes.Count, 1);
        EXPECT_TRUE(image.PaletteModified());
        // The stored stream is the input itself, including bytes after the end marker and data cut
        // short. Nothing is trimmed or encoded again.
        EXPECT_EQ(BytesOf(*image.SharedData()->CompressedStream), c.Bytes) << "kept byte for byte";
        EXPECT_EQ(image.SharedData()->CompressedStream->Position(), 0);
        // For the cut file the library fills in what is missing, so the bitmap still has the full
        // width.
        EXPECT_EQ(image.DecodedBitmap()->Width(), c.Width) << "decodes to the full size";
    }
}

TEST(JPEGImage, RejectedHeadersRaiseEJPEGAndKeepTheBytes)
{
    QByteArray sofOnly = Baseline();
    // FF DA is the start-of-scan marker. Cutting just before it keeps the frame header with the
    // dimensions but leaves no scan to decode.
    sofOnly.truncate(sofOnly.indexOf(QByteArray("\xFF\xDA", 2))); // cut before the first scan
    struct Case {
        const char* Name;
        QByteArray Bytes;
        int Code;
    };
    const Case cases[] = {
        { "not a JPEG", QByteArray("BM this is not a JPEG at all"), JERR_NO_SOI },
        { "only the start-of-image marker", QByteArray("\xFF\xD8", 2), JERR_NO_IMAGE },
        { "ends after the frame header", sofOnly, JERR_SOF_NO_SOS },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TJPEGImage image;
        // Set beforehand because none of these inputs is progressive: a failed load that still
        // wrote the flag would turn it off.
        image.SetProgressive(true);
        ChangeCounter changes;
        changes.Attach(image);
        auto stream = StreamOf(c.Bytes);
        try {
            image.ReadFromStream(*stream);
            FAIL();
        } catch (const EJPEG& e) {
            EXPECT_EQ(e.Message(), JpegError(c.Code));
        }
        EXPECT_EQ(changes.Count, 0);
        // The bytes are stored before the header is parsed, so they remain after the failure,
        // while the size stays 0 and no change is announced.
        ASSERT_NE(image.SharedData()->CompressedStream, nullptr);
        EXPECT_EQ(BytesOf(*image.SharedData()->CompressedStream), c.Bytes);
        EXPECT_EQ(image.SharedData()->ImageWidth, 0);
        EXPECT_TRUE(image.Progressive()) << "the old flag stays";
    }
}

TEST(JPEGImage, EmptyInputAtDecodeIsInputEmpty)
{
    TJPEGImage image;
    TMemoryStream empty;
    // Zero bytes are accepted without parsing a header, so no error comes up at this point.
    image.ReadFromStream(empty);
    EXPECT_FALSE(image.IsEmpty()) << "a zero-length stream is data";
    EXPECT_EQ(image.Width(), 0);
    // Changing the scale marks the output size as stale. The next Width call must then read the
    // header, and only there does the empty data raise an error.
    image.SetScale(ScaleHalf);
    try {
        image.Width(); // the header is read only now
        FAIL();
    } catch (const EJPEG& e) {
        EXPECT_EQ(e.Message(), JpegError(JERR_INPUT_EMPTY));
    }
}

TEST(JPEGImage, LoadTakesTheBytesFromTheCurrentPosition)
{
    const QByteArray tail = Baseline() + QByteArray("trailing");
    auto stream = StreamOf(QByteArray("prefix-") + tail);
    // Skips the seven bytes of "prefix-". Loading must begin here and not rewind, or the header
    // would be rejected.
    stream->SetPosition(7);
    TJPEGImage image;
    image.ReadFromStream(*stream);
    TMemoryStream out;
    // The two bytes already in the output show that WriteToStream continues at the current
    // position and does not clear the stream or start over.
    out.WriteBuffer("ab", 2);
    image.WriteToStream(out);
    EXPECT_EQ(BytesOf(out), QByteArray("ab") + tail);
}

TEST(JPEGImage, CompressedDataOfExactlyOneBlockDecodes)
{
    const QByteArray big = Cjpeg(TestPicture(200, 160), { "-quality", "95" });
    // Makes sure the next line really cuts the file; a smaller one would be passed on whole.
    ASSERT_GT(big.size(), 4096);
    // The input ends exactly on a 4096-byte boundary, so there is no partial block at the end to
    // signal that the data is over. The decoder has to notice the end by itself and still deliver
    // all 160 rows.
    auto image = Loaded(big.left(4096));
    EXPECT_EQ(image->DecodedBitmap()->Height(), 160);
}

TEST(JPEGImage, ReadCompressedBytesFailures)
{
    {
        SCOPED_TRACE("fewer bytes than the count");
        TJPEGImage image;
        auto stream = StreamOf(Baseline());
        // Asking for one byte more than the source has is a short read. The holder ends up without
        // a stream, so the image counts as empty.
        EXPECT_THROW(image.ReadCompressedBytes(Baseline().size() + 1, *stream), EReadError);
        EXPECT_EQ(image.SharedData()->CompressedStream, nullptr);
        EXPECT_TRUE(image.IsEmpty());
    }
    {
        SCOPED_TRACE("a negative count");
        TJPEGImage image;
        ChangeCounter changes;
        changes.Attach(image);
        auto stream = StreamOf(Baseline());
        try {
            // A negative count fails while the stream is being sized, before anything is read. The
            // new zero-length stream is already in the holder by then, unlike after a short read.
            image.ReadCompressedBytes(-1, *stream);
            FAIL();
        } catch (const EStreamError& e) {
            EXPECT_EQ(e.Message(), "Out of memory while expanding memory stream");
        }
        ASSERT_NE(image.SharedData()->CompressedStream, nullptr);
        EXPECT_EQ(image.SharedData()->CompressedStream->Size(), 0);
        EXPECT_EQ(changes.Count, 0);
    }
}

TEST(JPEGImage, FormDataRoundTrips)
{
    auto source = Loaded(Progressive());
    TMemoryStream record;
    source->WriteFormData(record);
    // The record is a four-byte length followed by the compressed bytes, with no field for size or
    // options; those come from the header on reading.
    EXPECT_EQ(record.Size(), 4 + Progressive().size());
    // Writing left the position at the end, and ReadFormData reads from the current position.
    record.SetPosition(0);
    TJPEGImage copy;
    copy.ReadFormData(record);
    EXPECT_EQ(BytesOf(*copy.SharedData()->CompressedStream), Progressive());
    EXPECT_EQ(copy.Width(), 64);
    EXPECT_EQ(copy.Height(), 48);
    EXPECT_TRUE(copy.Progressive());

    TJPEGImage zero;
    TMemoryStream empty, zeroRecord;
    zero.ReadFromStream(empty);
    zero.WriteFormData(zeroRecord);
    // A zero-length image is written as a length of 0 with nothing behind it.
    EXPECT_EQ(BytesOf(zeroRecord), QByteArray(4, '\0'));

    // Only two of the four length bytes are there, so reading fails before the holder is replaced
    // and the old picture survives.
    auto shortRecord = StreamOf(QByteArray("\x01\x00", 2));
    TJPEGData* before = copy.SharedData();
    EXPECT_THROW(copy.ReadFormData(*shortRecord), EReadError);
    EXPECT_EQ(copy.SharedData(), before) << "nothing changes";

    // A length field claiming 2 GiB with two bytes behind it: a short read, refused before
    // memory for the claim is taken.
    auto claimingRecord = StreamOf(QByteArray("\xFF\xFF\xFF\x7F\xFF\xD8", 6));
    // The length is little-endian: FF FF FF 7F is 0x7FFFFFFF, or 2147483647 bytes.
    EXPECT_THROW(copy.ReadFormData(*claimingRecord), EReadError);
    // Here the length itself was complete, so the old holder had already been let go when the data
    // proved short. This failure loses the former picture, unlike the one above.
    EXPECT_EQ(copy.SharedData()->CompressedStream, nullptr);
}

TEST(JPEGImage, WritingANewImageLeavesAZeroLengthStream)
{
    TJPEGImage image;
    TMemoryStream out;
    // With neither stream nor bitmap there is nothing to encode, yet writing does not fail: it
    // creates a zero-length stream, and from then on the image no longer counts as empty.
    image.WriteToStream(out);
    EXPECT_EQ(out.Size(), 0);
    ASSERT_NE(image.SharedData()->CompressedStream, nullptr);
    EXPECT_EQ(image.SharedData()->CompressedStream->Size(), 0);
    EXPECT_FALSE(image.IsEmpty());
}

TEST(JPEGImage, RefusedWritesRaiseStreamWriteError)
{
    auto image = Loaded(Baseline());
    for (auto write : { &TJPEGImage::WriteToStream, &TJPEGImage::WriteFormData }) {
        // A fresh stream for each writer, so the second does not start behind bytes the first one
        // left.
        TShortStream out;
        try {
            (image.get()->*write)(out);
            FAIL();
        } catch (const EWriteError& e) {
            EXPECT_EQ(e.Message(), "Stream write error");
        }
    }
}

TEST(JPEGImage, ClipboardExchangesABitmap)
{
    auto image = Loaded(Baseline());
    uint16_t format = 0;
    THandle data = 0;
    HPALETTE palette = 0;
    // The picture goes out as a decoded bitmap and palette, not as JPEG bytes, so the handles can
    // be read back by a plain TBitmap.
    image->WriteClipboardData(format, data, palette);
    EXPECT_EQ(format, CF_BITMAP);
    TBitmap pasted;
    pasted.ReadClipboardData(format, data, palette);
    EXPECT_EQ(pasted.Width(), 64);
    // The handles were given to the caller, so the test deletes them, and only after the paste has
    // used them.
    DeleteObject(data);
    DeleteObject(palette);
}

TEST(JPEGImage, RegistersForJpegAndJpgAndBuildsTheFilterTexts)
{
    // Asking for the base class lists every registered format, the JPEG extensions first; asking
    // for TJPEGImage below gives just its own two.
    EXPECT_EQ(GraphicFileMask(TGraphic::StaticClassInfo()), "*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf");
    EXPECT_EQ(GraphicFilter(TGraphic::StaticClassInfo()),
        "All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf|"
        "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
        "Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
    EXPECT_EQ(GraphicFileMask(TJPEGImage::StaticClassInfo()), "*.jpg;*.jpeg");

    // Shutting the unit down removes both JPEG extensions and leaves the other formats in their
    // order.
    JPEGUnitShutdown();
    EXPECT_EQ(GraphicFileMask(TGraphic::StaticClassInfo()), "*.bmp;*.ico;*.emf;*.wmf");
    // The registry is shared by the whole program, so the formats are registered again for later
    // tests such as the one that loads a .JPG file.
    JPEGUnitStartup();
}

TEST(JPEGImage, PictureLoadsJpegFilesByExtensionInAnyCase)
{
    QDir dir(QDir::tempPath());
    // The upper-case extension is the point here: it was registered in lower case, and the lookup
    // has to ignore the difference.
    const QString path = dir.filePath(QStringLiteral("jpeg_tests_PHOTO.JPG"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Baseline());
    file.close();
    TPicture picture;
    picture.LoadFromFile(path);
    ASSERT_NE(picture.Graphic(), nullptr);
    // The picture chose the class by itself from the file name, as nothing in the test mentions
    // TJPEGImage before the load.
    EXPECT_EQ(picture.Graphic()->ClassName(), "TJPEGImage");
    EXPECT_EQ(picture.Width(), 64);
    QFile::remove(path);
}

// Every adversarial file gives what the corpus's CASES.tsv says of it: refused at load, decoded
// to full size without an error (truncated data), refused at the first decode before the bitmap
// is allocated, or either decoded or refused with a clear error; in bounded time and memory.
TEST(JPEGImage, AdversarialCorpus)
{
    const QString folder = SharedFolder(QStringLiteral("testdata/jpeg-testimages/adversarial"));
    if (folder.isEmpty())
        GTEST_SKIP() << "corpus absent";
    // DecodesOrRefused accepts either result, for files where the outcome is left open; the other
    // three name the one step at which the file must fail or succeed.
    enum Expect { RefusedAtLoad, DecodesToFullSize, RefusedAtDecode, DecodesOrRefused };
    struct Case {
        Expect What;
        int Code = 0; // the library's code of the decode's error, when CASES.tsv names one
    };
    // Keyed by file name. libjpeg limits a side to 65500, so 65535 already fails at the header,
    // while 65500 by 65500 passes it. At three bytes a pixel that picture would take about 12.9
    // GB, which is why it must be refused at decoding.
    const std::map<QString, Case> cases = {
        { "empty.jpg", { RefusedAtDecode, JERR_INPUT_EMPTY } },
        { "not_jpeg.jpg", { RefusedAtLoad } },
        { "soi_then_garbage.jpg", { RefusedAtLoad } },
        { "trunc_header_only.jpg", { RefusedAtLoad } },
        { "trunc_after_sos_hdr.jpg", { DecodesToFullSize } },
        { "trunc_half.jpg", { DecodesToFullSize } },
        { "trunc_no_eoi.jpg", { DecodesToFullSize } },
        { "trunc_prog_half.jpg", { DecodesToFullSize } },
        { "sof_height0.jpg", { RefusedAtLoad } },
        { "sof_width0.jpg", { RefusedAtLoad } },
        { "sof_65535x65535.jpg", { RefusedAtLoad } },
        { "sof_65500x65500_bomb.jpg", { RefusedAtDecode } },
        { "sof_1x65500.jpg", { DecodesOrRefused } },
        { "sof2_prog_65500x65500_bomb.jpg", { RefusedAtDecode } },
        { "many_scans_2010.jpg", { DecodesOrRefused } },
        { "many_scans_16MP_1000.jpg", { DecodesOrRefused } },
    };
    // Walks the files on disk and not the table, so adding a file to the corpus requires adding
    // its expectation as well.
    for (const QFileInfo& info : QDir(folder).entryInfoList({ "*.jpg" }, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(info.fileName().toStdString());
        const auto found = cases.find(info.fileName());
        ASSERT_NE(found, cases.end()) << "a file of the corpus without an expectation here";
        const Case& c = found->second;
        TJPEGImage image;
        try {
            image.ReadFromFile(info.filePath());
        } catch (const EJPEG&) {
            EXPECT_EQ(c.What, RefusedAtLoad);
            // A file refused at load has had its result checked, so the decode step is skipped.
            continue;
        }
        EXPECT_NE(c.What, RefusedAtLoad) << "loaded";
        try {
            TBitmap* bitmap = image.DecodedBitmap();
            // Reached only when DecodedBitmap returned without throwing, so an expected refusal
            // that did not happen fails here.
            EXPECT_TRUE(c.What == DecodesToFullSize || c.What == DecodesOrRefused) << "decoded";
            if (c.What == DecodesToFullSize) {
                EXPECT_EQ(bitmap->Width(), image.SharedData()->ImageWidth);
                EXPECT_EQ(bitmap->Height(), image.SharedData()->ImageHeight);
            }
        } catch (const EJPEG& e) {
            EXPECT_TRUE(c.What == RefusedAtDecode || c.What == DecodesOrRefused) << e.what();
            // A code of 0 means that no particular error is expected, and then the message is not
            // compared.
            if (c.Code) {
                EXPECT_EQ(e.Message(), JpegError(c.Code));
            }
        } catch (const EOutOfMemory&) {
            // Running out of memory counts as a refusal only for files that must be refused at
            // decoding; DecodesOrRefused does not allow it.
            EXPECT_EQ(c.What, RefusedAtDecode);
        }
        if (c.What == RefusedAtDecode) {
            // After a refusal the cached bitmap object exists but has no rows, which shows that
            // the check came before memory for the pixels was requested.
            ASSERT_NE(image.CachedBitmap(), nullptr);
            EXPECT_EQ(image.CachedBitmap()->Height(), 0) << "the bitmap was allocated";
        }
    }
}
