// SPDX-License-Identifier: GPL-2.0-or-later
// The EXIF facts the metadata unit reads of photos tagged by exiftool, against exiftool's own
// reading of them, in both byte orders; and hostile blocks (huge counts, loops of IFDs, offsets out of the block, every
// prefix of a block), which give what is sound in them and never hang.

#include "DetailsFixtures.h"
#include "JpegFixtures.h"
#include "details/JpegStructure.h"
#include "metadata/Metadata.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The facts of an APP1 payload, as the details read them.
TExifFacts ReadExifFacts(const QByteArray& payload) { return ReadMetadata(TMetadataBlocks { payload, {}, {} }).Exif; }
TExifFacts FactsOf(const QByteArray& jpeg) { return ReadExifFacts(ReadJpegStructure(jpeg).ExifPayload); }

double Number(const QJsonObject& tags, const char* name) { return tags[QLatin1String(name)].toDouble(); }
QString Text(const QJsonObject& tags, const char* name) { return tags[QLatin1String(name)].toVariant().toString(); }

// A little-endian TIFF block in a buffer of fixed size, its IFDs and values put at chosen offsets
// (from the TIFF header, as the block's offsets count).
class TTiff {
public:
    TTiff() : FBytes(512, '\0') { FBytes.replace(0, 8, QByteArray("II*\0\x08\0\0\0", 8)); }
    struct TEntry {
        quint16 Tag;
        quint16 Type;
        quint32 Count;
        quint32 Value;
    };
    // An IFD: its count of entries (the entries' own unless told), the entries, the next IFD.
    TTiff& Ifd(int offset, const QList<TEntry>& entries, quint32 next = 0, int count = -1)
    {
        Put16(offset, count < 0 ? int(entries.size()) : count);
        int at = offset + 2;
        for (const TEntry& e : entries) {
            Put16(at, e.Tag);
            Put16(at + 2, e.Type);
            Put32(at + 4, e.Count);
            Put32(at + 8, e.Value);
            at += 12;
        }
        Put32(at, next);
        return *this;
    }
    TTiff& Bytes(int offset, const QByteArray& bytes)
    {
        FBytes.replace(offset, bytes.size(), bytes);
        return *this;
    }
    QByteArray Payload() const { return QByteArray("Exif\0\0", 6) + FBytes; }

private:
    void Put16(int at, int v)
    {
        FBytes[at] = char(v & 0xFF);
        FBytes[at + 1] = char(v >> 8 & 0xFF);
    }
    void Put32(int at, quint32 v)
    {
        Put16(at, int(v & 0xFFFF));
        Put16(at + 2, int(v >> 16));
    }
    QByteArray FBytes;
};

constexpr quint16 Ascii = 2, Short = 3, Long = 4, Rational = 5;
constexpr quint16 Make = 0x010F, Model = 0x0110, ExifPointer = 0x8769, GpsPointer = 0x8825, Iso = 0x8827,
                  FNumber = 0x829D, Latitude = 2;
// "Abc" with its zero byte, inside the entry.
constexpr quint32 InlineAbc = 'A' | 'b' << 8 | 'c' << 16;

} // namespace

TEST(ExifFacts, AgreeWithExiftoolInBothByteOrders)
{
    const QByteArray plain = Cjpeg(TestPicture(8, 8));
    const QStringList common = { "-Make=Zarvenko", "-Model=TZ-1 Mark II", "-LensModel=50mm F1.8", "-ExposureTime=1/250",
        "-FNumber=2.8", "-ISO=400", "-FocalLength=50", "-FocalLengthIn35mmFormat=75", "-EXIF:ExposureProgram#=3",
        "-EXIF:WhiteBalance#=1", "-DateTimeOriginal=2024:05:01 14:03:00", "-Artist=Ayşe Yılmaz", "-Copyright=© 2024 Ayşe",
        "-Software=Zarvenko 1.0", "-ImageDescription=Galata from the bridge", "-XResolution=300", "-YResolution=300",
        "-ResolutionUnit=inches", "-GPSAltitude=39.5" };
    const struct {
        const char* Name;
        QStringList Args;
    } cases[] = {
        { "big-endian, north-east", common + QStringList { "-EXIF:Flash#=16", "-ExposureCompensation=-0.7",
              "-OffsetTimeOriginal=+02:00", "-GPSLatitude=41.0086", "-GPSLatitudeRef=N", "-GPSLongitude=28.9784",
              "-GPSLongitudeRef=E", "-GPSAltitudeRef=0", "-UserComment=A plain comment" } },
        { "little-endian, south-west", common + QStringList { "-ExifByteOrder=II", "-EXIF:Flash#=1", "-ExposureCompensation=1/3",
              "-GPSLatitude=33.8688", "-GPSLatitudeRef=S", "-GPSLongitude=151.2093", "-GPSLongitudeRef=W",
              "-GPSAltitudeRef=1", "-UserComment=Türkçe yorum, ğüşiöç" } },
    };
    QTemporaryDir folder;
    QStringList paths;
    QList<QByteArray> files;
    for (const auto& c : cases) {
        files << WithExiftool(plain, c.Args);
        paths << folder.filePath(QString::fromLatin1(c.Name).left(10) + QStringLiteral(".jpg"));
        SaveBytes(paths.last(), files.last());
    }
    const QList<QJsonObject> tags = ExiftoolTags(paths);
    ASSERT_EQ(tags.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        const QJsonObject& t = tags[qsizetype(i)];
        const TExifFacts f = FactsOf(files[qsizetype(i)]);
        ASSERT_TRUE(f.Present);
        EXPECT_EQ(f.Make, Text(t, "EXIF:Make"));
        EXPECT_EQ(f.Model, Text(t, "EXIF:Model"));
        EXPECT_EQ(f.Lens, Text(t, "EXIF:LensModel"));
        ASSERT_TRUE(f.ExposureTime && f.FNumber && f.FocalLength && f.ExposureBias && f.XResolution);
        EXPECT_DOUBLE_EQ(f.ExposureTime->Value(), Number(t, "EXIF:ExposureTime"));
        EXPECT_DOUBLE_EQ(f.FNumber->Value(), Number(t, "EXIF:FNumber"));
        EXPECT_EQ(f.Iso, Number(t, "EXIF:ISO"));
        EXPECT_DOUBLE_EQ(f.FocalLength->Value(), Number(t, "EXIF:FocalLength"));
        EXPECT_EQ(f.FocalLength35, Number(t, "EXIF:FocalLengthIn35mmFormat"));
        EXPECT_EQ(f.Flash, Number(t, "EXIF:Flash"));
        EXPECT_EQ(f.ExposureProgram, Number(t, "EXIF:ExposureProgram"));
        EXPECT_NEAR(f.ExposureBias->Value(), Number(t, "EXIF:ExposureCompensation"), 1e-9);
        EXPECT_EQ(f.WhiteBalance, Number(t, "EXIF:WhiteBalance"));
        EXPECT_EQ(f.DateTaken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")), Text(t, "EXIF:DateTimeOriginal"));
        EXPECT_EQ(f.DateTaken.timeSpec() != Qt::LocalTime, t.contains("EXIF:OffsetTimeOriginal"));
        ASSERT_TRUE(f.Gps);
        EXPECT_NEAR(f.Gps->Latitude, Number(t, "Composite:GPSLatitude"), 1e-9);
        EXPECT_NEAR(f.Gps->Longitude, Number(t, "Composite:GPSLongitude"), 1e-9);
        ASSERT_TRUE(f.Gps->Altitude);
        EXPECT_NEAR(*f.Gps->Altitude, Number(t, "Composite:GPSAltitude"), 1e-9);
        EXPECT_EQ(f.Artist, Text(t, "EXIF:Artist"));
        EXPECT_EQ(f.Copyright, Text(t, "EXIF:Copyright"));
        EXPECT_EQ(f.Software, Text(t, "EXIF:Software"));
        EXPECT_EQ(f.ImageDescription, Text(t, "EXIF:ImageDescription"));
        EXPECT_EQ(f.UserComment, Text(t, "EXIF:UserComment"));
        EXPECT_DOUBLE_EQ(f.XResolution->Value(), Number(t, "EXIF:XResolution"));
        EXPECT_EQ(f.ResolutionUnit, Number(t, "EXIF:ResolutionUnit"));
    }
    EXPECT_EQ(FactsOf(files[0]).DateTaken, QDateTime(QDate(2024, 5, 1), QTime(14, 3), QTimeZone(7200)));
}

TEST(ExifFacts, HostileBlocksGiveWhatIsSoundAndEnd)
{
    const struct {
        const char* Name;
        TTiff Block;
        bool MakeRead; // the sound entry before the hostile part
    } cases[] = {
        { "an ASCII entry of 2^31 bytes", TTiff().Ifd(8, { { Make, Ascii, 4, InlineAbc }, { Model, Ascii, 0x7FFFFFFF, 8 } }), true },
        { "rationals whose size overflows 32 bits", TTiff().Ifd(8, { { Make, Ascii, 4, InlineAbc }, { ExifPointer, Long, 1, 100 } })
              .Ifd(100, { { FNumber, Rational, 0x20000001, 8 } }), true },
        { "IFD0 followed by itself", TTiff().Ifd(8, { { Make, Ascii, 4, InlineAbc } }, 8), true },
        { "the EXIF IFD pointing back to IFD0", TTiff().Ifd(8, { { Make, Ascii, 4, InlineAbc }, { ExifPointer, Long, 1, 8 } }), true },
        { "GPS and EXIF IFDs pointing at each other",
            TTiff().Ifd(8, { { Make, Ascii, 4, InlineAbc }, { ExifPointer, Long, 1, 100 } })
                .Ifd(100, { { GpsPointer, Long, 1, 200 }, { Iso, Short, 1, 100 } })
                .Ifd(200, { { ExifPointer, Long, 1, 100 }, { Latitude, Rational, 3, 0xFFFFFF00 } }), true },
        { "values beyond the block", TTiff().Ifd(8, { { Make, Ascii, 40, 0xFFFFFFF0 }, { Model, Ascii, 8, 508 } }), false },
        // Exiv2 refuses a directory of more than 256 entries whole.
        { "an IFD claiming 65535 entries", TTiff().Ifd(8, { { Make, Ascii, 4, InlineAbc } }, 0, 0xFFFF), false },
        { "IFD0 beyond the block", TTiff().Bytes(4, QByteArray("\xF0\xFF\xFF\x7F", 4)), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TExifFacts facts = ReadExifFacts(c.Block.Payload());
        EXPECT_EQ(facts.Make, c.MakeRead ? QStringLiteral("Abc") : QString());
        EXPECT_TRUE(facts.Model.isEmpty());
        EXPECT_FALSE(facts.FNumber);
        EXPECT_FALSE(facts.Gps);
    }
    // Every prefix of a camera's block as exiftool lays it out, each copied to its exact length.
    const QByteArray payload = ReadJpegStructure(WithExiftool(Cjpeg(TestPicture(8, 8)),
        { "-Make=Zarvenko", "-GPSLatitude=41", "-GPSLongitude=29", "-UserComment=Comment", "-ExposureTime=1/60" }))
                                   .ExifPayload;
    ASSERT_EQ(ReadExifFacts(payload).Make, QStringLiteral("Zarvenko"));
    for (qsizetype length = 0; length < payload.size(); ++length)
        ReadExifFacts(QByteArray(payload.constData(), length));
    EXPECT_FALSE(ReadExifFacts(QByteArray("Exif\0\0", 6) + QByteArray(0x10000, 'M')).Present) << "more than a segment holds";
}
