// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the EXIF orientation, the embedded ICC profile and the colour model from compressed
// bytes: files tagged by exiftool, segments built here (damaged ones included), the adversarial
// corpus, and the image overload that reads the image's bytes in place.

#include "JPEGImage.h"
#include "JPEGMetadata.h"
#include "JpegFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <thread>

#include "TestSetup.h"

namespace {

// Inserts EXIF, XMP and ICC segments into small generated pictures and compares what
// ReadPictureMetadata returns with what was put in. ExifPayload lays its blocks out through
// TExifWriter, so one field can be wrong while the rest stays well formed; exiftool supplies
// blocks written independently of this code. Bytes then pass through WithSegments into MetadataOf,
// which calls the pointer overload; the last test goes through TJPEGImage instead and shares one
// image between threads. Unusable data has to give the defaults: orientation 1, no profile and,
// when the header itself cannot be read, cmUnknown.
const QString AdobeRgbPath = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");

// Passes no reach, so the reader's default applies; the test of the two reaches calls
// ReadPictureMetadata directly. An empty array still gives a non-null pointer with size 0, which
// is why the null pointer has a check of its own.
TPictureMetadata MetadataOf(const QByteArray& jpeg)
{
    return ReadPictureMetadata(reinterpret_cast<const uint8_t*>(jpeg.constData()), static_cast<size_t>(jpeg.size()));
}

QByteArray Photo() { return Cjpeg(TestPicture(32, 24)); }

// --- EXIF blocks built field by field ---

enum TByteOrder { boLittle, boBig };

// One directory entry in host order. ExifPayload writes it as 12 bytes in the order of the block,
// and nothing checks that Type, Count and Value agree, so a case can make them contradict each
// other.
struct TIfdEntry {
    uint16_t Tag;
    uint16_t Type;  // 3 SHORT, 4 LONG, 2 ASCII
    uint32_t Count;
    uint32_t Value; // a SHORT sits in the first two bytes of the field
};

constexpr uint16_t OrientationTag = 0x0112;
constexpr uint16_t ImageWidthTag = 0x0100;
constexpr uint16_t Short = 3;
constexpr uint16_t Long = 4;

class TExifWriter {
public:
    explicit TExifWriter(TByteOrder order)
        : FOrder(order)
    {
    }
    // Takes 32 bits and keeps the low 16, so the fields of an entry can be passed without a cast.
    // 0x0112 becomes 12 01 in a little-endian block and 01 12 in a big-endian one.
    void U16(uint32_t v)
    {
        const uint16_t x = static_cast<uint16_t>(v);
        FBytes += FOrder == boLittle ? char(x & 0xFF) : char(x >> 8);
        FBytes += FOrder == boLittle ? char(x >> 8) : char(x & 0xFF);
    }
    // The order of the two halves has to follow the byte order as well, since U16 swaps only
    // within a half: 0x12345678 gives 78 56 34 12 or 12 34 56 78.
    void U32(uint32_t v)
    {
        if (FOrder == boLittle) {
            U16(v & 0xFFFF);
            U16(v >> 16);
        } else {
            U16(v >> 16);
            U16(v & 0xFFFF);
        }
    }
    QByteArray FBytes;

private:
    TByteOrder FOrder;
};

// "Exif\0\0", the TIFF header and IFD0 with the entries.
QByteArray ExifPayload(TByteOrder order, const QList<TIfdEntry>& entries, uint32_t ifdOffset = 8, uint32_t entryCount = 0,
    uint32_t nextIfd = 0)
{
    TExifWriter w(order);
    // The explicit length keeps both zeros of the signature; without it the array would end at the
    // first one. Offsets inside the block count from the byte after these six.
    w.FBytes = QByteArray("Exif\0\0", 6);
    w.FBytes += order == boLittle ? "II" : "MM"; // byte order
    w.U16(42);                                   // TIFF magic
    // The TIFF header is 8 bytes long (2 + 2 + 4), so the default offset of 8 points at the entry
    // count written next. Another value changes only this field, and the directory stays where it
    // is.
    w.U32(ifdOffset);                            // offset of IFD0 from the TIFF header
    // An entryCount of 0 stands for the true number of entries. Any other value is written as it
    // is, without adding entries, so the block can promise more than it holds.
    w.U16(entryCount ? entryCount : static_cast<uint32_t>(entries.size()));
    for (const TIfdEntry& e : entries) {
        w.U16(e.Tag);
        w.U16(e.Type);
        w.U32(e.Count);
        // A big-endian 6 has to be 00 06 00 00. Written as a 32-bit number it would be 00 00 00
        // 06, and a reader of the SHORT would find 0.
        if (e.Type == Short) {
            w.U16(e.Value); // left-justified in the 4-byte field
            w.U16(0);
        } else {
            w.U32(e.Value);
        }
    }
    w.U32(nextIfd); // offset of IFD1, 0 for none
    return w.FBytes;
}

// The new segment comes straight after the start of image, ahead of the segments cjpeg wrote.
QByteArray WithExif(const QByteArray& jpeg, const QByteArray& payload) { return WithSegments(jpeg, { AppSegment(1, payload) }); }

// The payload of the first APP1 segment of a file.
QByteArray FirstApp1Payload(const QByteArray& jpeg)
{
    // Starts behind the two bytes of the start of image and goes on while a marker and its length,
    // four bytes together, can still be read.
    for (qsizetype at = 2; at + 4 <= jpeg.size();) {
        const auto marker = static_cast<uint8_t>(jpeg[at + 1]);
        const int length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        if (marker == 0xE1)
            return jpeg.mid(at + 4, length - 2);
        // The length counts its own two bytes but not the marker's. A length of 16 therefore means
        // 14 bytes of payload, and the next marker 18 bytes on.
        at += 2 + length;
    }
    return {};
}

} // namespace

TEST(JPEGMetadata, EveryOrientationTaggedByExiftool)
{
    const QByteArray photo = Photo();
    EXPECT_EQ(MetadataOf(photo).Orientation, 1);
    // The list is empty when exiftool cannot run, so its size is asserted before it is indexed.
    // Orientation 1 sits at index 0.
    const QList<QByteArray> tagged = WithEveryExiftoolOrientation(photo);
    ASSERT_EQ(tagged.size(), 8);
    for (int value = 1; value <= 8; ++value) {
        SCOPED_TRACE(value);
        EXPECT_EQ(MetadataOf(tagged[value - 1]).Orientation, value);
    }
}

TEST(JPEGMetadata, ExifBlocksDamagedOrHostileGiveTheStoredOrientation)
{
    // The length is given because a zero follows the 28 characters of the namespace. The 42 bytes
    // also take in the literal's own final zero.
    const QByteArray xmp = AppSegment(1, QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 42));
    struct TCase {
        const char* Name;
        QByteArray Payload;
        int Expected;
    };
    // The wrong entries still carry a plausible 6 where they can: as a little-endian LONG it
    // starts with 06 00, so only a check of the type gives 1. The big-endian case puts another tag
    // first, so the search has to go past it. An offset of 2 points at the magic number, which
    // would read as 42 entries. A count of 0xFFFF would need 786420 bytes of entries where 12
    // exist. The repeated directory would keep a reader that follows the links without a limit
    // going round for ever.
    const TCase cases[] = {
        { "little-endian", ExifPayload(boLittle, { { OrientationTag, Short, 1, 6 } }), 6 },
        { "big-endian", ExifPayload(boBig, { { ImageWidthTag, Long, 1, 32 }, { OrientationTag, Short, 1, 8 } }), 8 },
        { "value 0", ExifPayload(boLittle, { { OrientationTag, Short, 1, 0 } }), 1 },
        { "value 9", ExifPayload(boLittle, { { OrientationTag, Short, 1, 9 } }), 1 },
        { "value 0xFFFF", ExifPayload(boBig, { { OrientationTag, Short, 1, 0xFFFF } }), 1 },
        { "type LONG", ExifPayload(boLittle, { { OrientationTag, Long, 1, 6 } }), 1 },
        { "count 0", ExifPayload(boLittle, { { OrientationTag, Short, 0, 6 } }), 1 },
        { "IFD0 past the end", ExifPayload(boLittle, { { OrientationTag, Short, 1, 6 } }, 0xFFFFFF00u), 1 },
        { "IFD0 inside the header", ExifPayload(boLittle, { { OrientationTag, Short, 1, 6 } }, 2), 1 },
        { "entry count past the end", ExifPayload(boLittle, { { ImageWidthTag, Long, 1, 32 } }, 8, 0xFFFF), 1 },
        { "IFD1 is IFD0 again", ExifPayload(boBig, { { OrientationTag, Short, 1, 3 } }, 8, 0, 8), 3 },
        { "signature only", QByteArray("Exif\0\0", 6), 1 },
        { "garbage after the signature", QByteArray("Exif\0\0", 6) + QByteArray(200, char(0xAB)), 1 },
        { "no signature", QByteArray("MM\0*\0\0\0\x08", 8), 1 },
    };
    const QByteArray photo = Photo();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPictureMetadata metadata = MetadataOf(WithExif(photo, c.Payload));
        EXPECT_EQ(metadata.Orientation, c.Expected);
        // Damage in the EXIF block must not stop the reader before the frame header, where the
        // components are described.
        EXPECT_EQ(metadata.ColorModel, cmColor);
        // An XMP segment first does not hide the EXIF block.
        EXPECT_EQ(MetadataOf(WithSegments(photo, { xmp, AppSegment(1, c.Payload) })).Orientation, c.Expected);
    }
}

TEST(JPEGMetadata, EveryTruncationOfARealExifBlockIsSafe)
{
    const QByteArray photo = Photo();
    const QByteArray payload = FirstApp1Payload(WithExiftoolOrientation(photo, 6));
    // Ensures that there is a real block to cut; an empty payload would leave the loop with a
    // single pass.
    ASSERT_GT(payload.size(), 20);
    for (qsizetype length = 0; length <= payload.size(); ++length) {
        SCOPED_TRACE(length);
        // AppSegment computes the length anew for each cut, so the JPEG around it stays well
        // formed and only the EXIF data ends early.
        const int orientation = MetadataOf(WithExif(photo, payload.left(length))).Orientation;
        // A cut may fall before or after the orientation entry, so both the default and the tagged
        // value are accepted. Any other number would come from bytes read wrongly. Only the whole
        // block has to give 6.
        EXPECT_TRUE(orientation == 1 || orientation == 6);
        if (length == payload.size()) {
            EXPECT_EQ(orientation, 6);
        }
    }
}

TEST(JPEGMetadata, IccProfileFromExiftoolAndFromChunks)
{
    const QByteArray profile = FileBytes(AdobeRgbPath);
    // FileBytes returns an empty array for a file it cannot open, and an empty profile would make
    // the comparisons below meaningless.
    ASSERT_FALSE(profile.isEmpty()) << "package icc-profiles-free";
    const QByteArray photo = Photo();
    EXPECT_EQ(MetadataOf(WithExiftoolProfile(photo, AdobeRgbPath)).IccProfile, profile);
    EXPECT_TRUE(MetadataOf(photo).IccProfile.isEmpty());

    // The last chunk takes what the division leaves over: 10 bytes would be split into 3, 3 and 4.
    const qsizetype third = profile.size() / 3;
    const QByteArray a = profile.left(third), b = profile.mid(third, third), c = profile.mid(2 * third);
    struct TCase {
        const char* Name;
        QList<QByteArray> Segments;
        bool Read;
    };
    // Chunks count from 1, and the number, not the position in the file, decides the order. One
    // inconsistent chunk discards the whole profile, so no case expects a part of it. The single
    // chunk works because the profile and its 14 bytes of header fit in the 65533 bytes a segment
    // can carry.
    const TCase cases[] = {
        { "one chunk", { IccChunk(1, 1, profile) }, true },
        { "three chunks", { IccChunk(1, 3, a), IccChunk(2, 3, b), IccChunk(3, 3, c) }, true },
        { "three chunks out of order", { IccChunk(3, 3, c), IccChunk(1, 3, a), IccChunk(2, 3, b) }, true },
        { "counts disagree", { IccChunk(1, 3, a), IccChunk(2, 2, b), IccChunk(3, 3, c) }, false },
        { "a chunk missing", { IccChunk(1, 3, a), IccChunk(3, 3, c) }, false },
        { "a chunk twice", { IccChunk(1, 3, a), IccChunk(1, 3, a), IccChunk(2, 3, b), IccChunk(3, 3, c) }, false },
        { "number 0", { IccChunk(0, 1, profile) }, false },
        { "count 0", { IccChunk(1, 0, profile) }, false },
        { "number past the count", { IccChunk(2, 1, profile) }, false },
        { "header cut short", { AppSegment(2, QByteArray("ICC_PROF")) }, false },
        { "header without number and count", { AppSegment(2, QByteArray("ICC_PROFILE", 12)) }, false },
    };
    // Put ahead of the chunks in every case, to show that a rejected profile leaves the other
    // fields alone.
    const QByteArray orientation3 = AppSegment(1, ExifPayload(boLittle, { { OrientationTag, Short, 1, 3 } }));
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.Name);
        const TPictureMetadata metadata = MetadataOf(WithSegments(photo, QList<QByteArray> { orientation3 } + tc.Segments));
        EXPECT_EQ(metadata.IccProfile, tc.Read ? profile : QByteArray());
        // The rest of the header is read whatever the profile's state.
        EXPECT_EQ(metadata.Orientation, 3);
        EXPECT_EQ(metadata.ColorModel, cmColor);
    }
}

TEST(JPEGMetadata, ColorModelAndAdobeInversion)
{
    const QImage ink = InkBlocks(16, 16);
    struct TCase {
        const char* Name;
        QByteArray Jpeg;
        TJPEGColorModel Model;
        bool Inverted;
    };
    // The inversion is expected exactly where CmykJpeg writes the Adobe marker. There is no plain
    // YCCK case, because without that marker libjpeg takes four components for CMYK.
    const TCase cases[] = {
        { "gray", Cjpeg(TestPicture(16, 16), { QStringLiteral("-grayscale") }), cmGray, false },
        { "colour", Cjpeg(TestPicture(16, 16)), cmColor, false },
        { "Adobe CMYK", CmykJpeg(ink, isAdobeInverted), cmCMYK, true },
        { "plain CMYK", CmykJpeg(ink, isPlain), cmCMYK, false },
        { "Adobe YCCK", CmykJpeg(ink, isAdobeInverted, true), cmYCCK, true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPictureMetadata metadata = MetadataOf(c.Jpeg);
        EXPECT_EQ(metadata.ColorModel, c.Model);
        EXPECT_EQ(metadata.AdobeInverted, c.Inverted);
    }
}

// What showing a picture takes is read whole at either reach; the XMP packet and the IPTC
// datasets only when everything is asked for.
TEST(JPEGMetadata, ReadForShowingLeavesOutTheXmpAndIptc)
{
    // The tags are spread over EXIF, XMP and IPTC on purpose, so that each source can be seen to
    // be read or left out.
    const QByteArray tagged = WithExiftool(Cjpeg(TestPicture(320, 240)),
        { "-Orientation#=6", "-Make=Zarvenko", "-ISO=200", "-XMP-xmp:Rating=4", "-XMP-dc:Title=Galata", "-IPTC:Keywords=tower" });
    QTemporaryDir folder;
    QFile small(folder.filePath(QStringLiteral("small.jpg")));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write(Cjpeg(TestPicture(32, 24)));
    // Closing flushes the file; exiftool reads it by name in the next step.
    small.close();
    // A second run adds the thumbnail to the file that is already tagged, as its content has to
    // come from a file of its own.
    const QByteArray jpeg = WithExiftool(tagged, { QStringLiteral("-ThumbnailImage<=") + small.fileName() });
    ASSERT_FALSE(jpeg.isEmpty());
    const auto data = reinterpret_cast<const uint8_t*>(jpeg.constData());
    const TPictureMetadata all = ReadPictureMetadata(data, size_t(jpeg.size()));
    const TPictureMetadata shown = ReadPictureMetadata(data, size_t(jpeg.size()), TMetadataReach::ForShowing);
    // These fields must be the same at both reaches. The checks after the loop cover where the two
    // differ.
    for (const TPictureMetadata* m : { &all, &shown }) {
        EXPECT_EQ(m->Orientation, 6);
        EXPECT_EQ(m->Facts.Exif.Make, QStringLiteral("Zarvenko"));
        EXPECT_EQ(m->Facts.Exif.Iso, 200);
        EXPECT_EQ(m->ColorModel, all.ColorModel);
        EXPECT_EQ(m->Facts.ExifThumbnail, all.Facts.ExifThumbnail);
    }
    EXPECT_FALSE(all.Facts.ExifThumbnail.isEmpty());
    EXPECT_EQ(all.Facts.Rating, 4);
    EXPECT_EQ(all.Facts.Title, QStringLiteral("Galata"));
    EXPECT_EQ(all.Facts.Keywords, QStringList { QStringLiteral("tower") });
    EXPECT_FALSE(shown.Facts.Rating);
    EXPECT_FALSE(shown.Facts.HasXmp);
    EXPECT_FALSE(shown.Facts.HasIptc);
}

TEST(JPEGMetadata, UnreadableHeadersGiveTheDefaults)
{
    const QByteArray tagged = WithSegments(Photo(), { AppSegment(1, ExifPayload(boLittle, { { OrientationTag, Short, 1, 6 } })),
                                                        IccChunk(1, 1, FileBytes(AdobeRgbPath)) });
    // The cut at 40 bytes holds the complete EXIF segment (2 + 4 + 32 = 38 bytes) with orientation
    // 6, yet the default is expected: a header that ends before the frame gives nothing, not a
    // part.
    const QList<QByteArray> unreadable = { QByteArray(), QByteArray("not a JPEG at all"), tagged.left(2), tagged.left(40) };
    for (const QByteArray& bytes : unreadable) {
        SCOPED_TRACE(bytes.size());
        const TPictureMetadata metadata = MetadataOf(bytes);
        EXPECT_EQ(metadata.Orientation, 1);
        EXPECT_TRUE(metadata.IccProfile.isEmpty());
        EXPECT_EQ(metadata.ColorModel, cmUnknown);
    }
    EXPECT_EQ(ReadPictureMetadata(nullptr, 10).Orientation, 1);
    // Everything the metadata needs lies before the image data.
    const qsizetype scanHeader = tagged.indexOf(QByteArray("\xFF\xDA"));
    ASSERT_GT(scanHeader, 0);
    // The scan header of three components takes 14 bytes, so this cut keeps all of it and 6 bytes
    // of image data.
    EXPECT_EQ(MetadataOf(tagged.left(scanHeader + 20)).Orientation, 6);

    // Comes last, because the skip ends the test and the checks above need no shared files.
    const QString corpus = SharedFolder(QStringLiteral("testdata/jpeg-testimages/adversarial"));
    if (corpus.isEmpty())
        GTEST_SKIP() << "no shared test data";
    for (const QString& name : QDir(corpus).entryList({ QStringLiteral("*.jpg") }, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        const TPictureMetadata metadata = MetadataOf(FileBytes(corpus + QLatin1Char('/') + name));
        // The right orientation of these files is not known here, so only the range is checked,
        // along with the reader coming back at all.
        EXPECT_GE(metadata.Orientation, 1);
        EXPECT_LE(metadata.Orientation, 8);
    }
}

TEST(JPEGMetadata, ImageOverloadReadsTheBytesInPlaceOnAnyThread)
{
    const QByteArray tagged = WithSegments(Photo(), { AppSegment(1, ExifPayload(boBig, { { OrientationTag, Short, 1, 5 } })),
                                                        IccChunk(1, 1, FileBytes(AdobeRgbPath)) });
    const auto stream = StreamOf(tagged);
    TJPEGImage image;
    image.ReadFromStream(*stream);
    TMemoryStream& compressed = *image.SharedData()->CompressedStream;
    // A position that is neither the start nor the end, so that a reader that used or moved the
    // shared position would be noticed below.
    compressed.SetPosition(7);

    TPictureMetadata results[4];
    std::vector<std::thread> threads;
    // Each thread writes to its own element and shares only the image, so the results need no
    // lock.
    for (TPictureMetadata& result : results)
        threads.emplace_back([&image, &result] { result = ReadPictureMetadata(image); });
    // The results may be read only after every join; the threads also hold references to locals of
    // this test.
    for (std::thread& thread : threads)
        thread.join();
    for (const TPictureMetadata& metadata : results) {
        EXPECT_EQ(metadata.Orientation, 5);
        EXPECT_EQ(metadata.IccProfile, FileBytes(AdobeRgbPath));
        EXPECT_EQ(metadata.ColorModel, cmColor);
    }
    EXPECT_EQ(compressed.Position(), 7);
    EXPECT_EQ(BytesOf(compressed), tagged);
    // Decoding still has to work on the same image after the metadata was read from its bytes.
    EXPECT_EQ(image.DecodedBitmap()->Width(), 32);

    const TJPEGImage empty;
    EXPECT_EQ(ReadPictureMetadata(empty).Orientation, 1);
}
