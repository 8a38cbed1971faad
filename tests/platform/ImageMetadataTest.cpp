// SPDX-License-Identifier: GPL-2.0-or-later
// The chunks and boxes read beside the libraries, on blocks built here field by field: what they
// give, and that lengths which claim too much end the reading without harm; and the orientation
// the metadata unit reads of the same files' EXIF blocks.

#include "ImageMetadata_p.h"
#include "metadata/Metadata.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QByteArray BigEndian32(quint32 v)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(v, bytes.data());
    return bytes;
}

QByteArray LittleEndian32(quint32 v)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(v, bytes.data());
    return bytes;
}

// A little-endian TIFF header and IFD0 with the orientation tag alone.
QByteArray ExifBlock(quint16 orientation)
{
    QByteArray tiff("II*\0", 4);
    tiff += LittleEndian32(8);                            // IFD0 right behind the header.
    tiff += QByteArray("\x01\x00", 2);                    // One entry:
    tiff += QByteArray("\x12\x01\x03\x00", 4);            // tag 0x0112, type SHORT,
    tiff += LittleEndian32(1);                            // one value,
    tiff += char(orientation & 0xff) + QByteArray(3, 0); // held in the entry.
    tiff += LittleEndian32(0);                            // No IFD1.
    return tiff;
}

QByteArray Zlib(const QByteArray& data)
{
    QByteArray out(qsizetype(compressBound(uLong(data.size()))), '\0');
    uLongf length = uLongf(out.size());
    compress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()));
    out.resize(qsizetype(length));
    return out;
}

// A PNG chunk; the checksum is not read, so it is left zero.
QByteArray PngChunk(const char* type, const QByteArray& payload)
{
    return BigEndian32(quint32(payload.size())) + QByteArray(type, 4) + payload + QByteArray(4, '\0');
}

QByteArray Box(const char* type, const QByteArray& payload)
{
    return BigEndian32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}

// A HEIF file's meta box holding the properties.
QByteArray HeifWith(const QByteArray& properties)
{
    return Box("ftyp", "heicmif1") + Box("meta", QByteArray(4, '\0') + Box("iprp", Box("ipco", properties)));
}

} // namespace

TEST(ImageMetadata, ExifOrientationWithOrWithoutTheExifSignature)
{
    const auto orientation = [](const QByteArray& block) { return ReadMetadata(TMetadataBlocks { block, {}, {} }).Orientation; };
    EXPECT_EQ(orientation(ExifBlock(3)), 3);
    EXPECT_EQ(orientation(QByteArray("Exif\0\0", 6) + ExifBlock(8)), 8);
    EXPECT_EQ(orientation(ExifBlock(9)), 1) << "out of range";
    EXPECT_EQ(orientation(QByteArray("II*\0garbage", 11)), 1);
    EXPECT_EQ(orientation(QByteArray()), 1);
}

TEST(ImageMetadata, PngProfileAndOrientation)
{
    const QByteArray profile(3000, 'p');
    const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    const QByteArray iccp = PngChunk("iCCP", QByteArray("name\0\0", 6) + Zlib(profile));
    const QByteArray exif = PngChunk("eXIf", ExifBlock(6));
    const QByteArray end = PngChunk("IEND", {});
    // eXIf may come after the pixels.
    const QByteArray both = signature + iccp + PngChunk("IDAT", "x") + exif + end;
    EXPECT_EQ(ReadPngProfile(both), profile);
    EXPECT_EQ(ReadMetadata(both).Orientation, 6);

    const QByteArray tooLarge = PngChunk("iCCP", QByteArray("n\0\0", 3) + Zlib(QByteArray(MaxEmbeddedProfileBytes + 1, 'p')));
    EXPECT_TRUE(ReadPngProfile(signature + tooLarge + end).isEmpty()) << "past the limit";
    const QByteArray noName = PngChunk("iCCP", QByteArray("\0\0", 2) + Zlib(profile));
    EXPECT_TRUE(ReadPngProfile(signature + noName + end).isEmpty());
    QByteArray claims = signature + iccp;
    qToBigEndian<quint32>(0x7fffffff, claims.data() + 8);
    EXPECT_TRUE(ReadPngProfile(claims).isEmpty()) << "a chunk that claims more than there is";
}

TEST(ImageMetadata, WebPProfileAndOrientation)
{
    // Odd, so that the chunk is padded; its first four bytes give its length, as a profile's
    // header does (Exiv2 refuses a file whose profile says otherwise).
    const QByteArray profile = BigEndian32(301) + QByteArray(297, 'p');
    const auto chunk = [](const char* type, const QByteArray& payload) {
        return QByteArray(type, 4) + LittleEndian32(quint32(payload.size())) + payload + QByteArray(payload.size() % 2, '\0');
    };
    const QByteArray body = "WEBP" + chunk("VP8X", QByteArray(10, '\0')) + chunk("ICCP", profile) + chunk("EXIF", ExifBlock(5));
    const QByteArray webp = "RIFF" + LittleEndian32(quint32(body.size())) + body;
    EXPECT_EQ(ReadWebPProfile(webp), profile);
    EXPECT_EQ(ReadMetadata(webp).Orientation, 5);
    EXPECT_EQ(ReadWebPProfile(webp.left(40)), QByteArray()) << "cut in the profile";
    EXPECT_EQ(ReadMetadata(QByteArray("RIFF\0\0\0\0WEBX", 12)).Orientation, 1);
}

TEST(ImageMetadata, HeifFilesThatTurnOrMirrorThemselves)
{
    const struct {
        const char* Name;
        QByteArray File;
        bool Transforms;
    } cases[] = {
        { "a quarter turn", HeifWith(Box("ispe", QByteArray(12, '\0')) + Box("irot", "\x01")), true },
        { "no turn", HeifWith(Box("irot", QByteArray(1, '\0'))), false },
        { "a mirror", HeifWith(Box("imir", QByteArray(1, '\0'))), true },
        { "neither", HeifWith(Box("ispe", QByteArray(12, '\0'))), false },
        { "a property box that claims more than the file",
            HeifWith(BigEndian32(0x7fffff00) + QByteArray("irot\x01", 5)), false },
        { "a 64-bit size before the meta box",
            BigEndian32(1) + QByteArray("free", 4) + QByteArray("\0\0\0\0\0\0\0\x10", 8) + HeifWith(Box("imir", "\0")), true },
        { "nothing", QByteArray(), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(HeifTransformsItself(c.File), c.Transforms);
    }
}

TEST(ImageMetadata, InflatingStopsAtTheLimit)
{
    const QByteArray data(100000, 'x');
    const QByteArray deflated = Zlib(data);
    bool tooLong = true;
    EXPECT_EQ(Inflated(deflated.constData(), deflated.size(), 100000, dfZlib, &tooLong), data);
    EXPECT_FALSE(tooLong);
    EXPECT_TRUE(Inflated(deflated.constData(), deflated.size(), 99999, dfZlib, &tooLong).isEmpty());
    EXPECT_TRUE(tooLong);
    EXPECT_TRUE(Inflated(deflated.constData(), deflated.size() / 2, 100000, dfZlib, &tooLong).isEmpty());
    EXPECT_FALSE(tooLong) << "cut short is not too long";
}
