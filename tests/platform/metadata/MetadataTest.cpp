// SPDX-License-Identifier: GPL-2.0-or-later
// The metadata unit against exiftool: a picture of each format with EXIF, XMP and IPTC written by
// exiftool reads back as exiftool reads it; a rating, label and orientation written by the unit
// read back by exiftool, a JPEG's compressed data untouched; sidecars of both names, one with
// other values that it keeps; the camera containers of the RAW corpus and the proof-of-concept
// files of Exiv2's security reports, each giving its facts or an error; blocks past the limits;
// and reads on many threads at once.

#include "../FormatFixtures.h"
#include "Exceptions.h"
#include "TestSetup.h"
#include "metadata/Metadata.h"
#include "metadata/MetadataEdit.h"
#include "RasterImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <memory>
#include <sys/mman.h>
#include <thread>
#include <vector>

namespace {

// exiftool's tags of the file: numbers as numbers, each under its group ("EXIF:Make").
QJsonObject ExiftoolTags(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"), { QStringLiteral("-j"), QStringLiteral("-n"), QStringLiteral("-G"), path });
    if (!process.waitForStarted() || !process.waitForFinished(60000)) {
        ADD_FAILURE() << "exiftool is missing (package libimage-exiftool-perl)";
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array().at(0).toObject();
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString Text(const QJsonObject& tags, const char* name) { return tags[QLatin1String(name)].toVariant().toString(); }

// A value exiftool gives once as a string and several times as a list.
QStringList List(const QJsonObject& tags, const char* name)
{
    const QJsonValue value = tags[QLatin1String(name)];
    if (value.isArray())
        return value.toVariant().toStringList();
    return value.isUndefined() ? QStringList() : QStringList { value.toVariant().toString() };
}

// The metadata of the file given in a buffer of its exact size, so that AddressSanitizer sees
// any read past its end (a QByteArray's terminating zero would hide one that stops at a zero).
TMetadata ReadExactly(const QString& path)
{
    const QByteArray bytes = ReadBytes(path);
    const std::unique_ptr<char[]> exact(new char[size_t(std::max<qsizetype>(bytes.size(), 1))]);
    std::memcpy(exact.get(), bytes.constData(), size_t(bytes.size()));
    return ReadMetadata(QByteArray::fromRawData(exact.get(), bytes.size()));
}

// The bytes from the first start-of-scan marker on: the compressed picture.
QByteArray CompressedData(const QByteArray& jpeg) { return jpeg.mid(jpeg.indexOf("\xFF\xDA")); }

class MetadataTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        QImage picture(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 4, y * 5, 128));
        ASSERT_TRUE(picture.save(Path("plain.png")));
    }

    QString Path(const QString& name) const { return Folder.filePath(name); }

    // The plain picture in another format, made by the tool ("%in" and "%out" in its arguments).
    QString MadeAs(const QString& name, const QString& program, QStringList arguments) const
    {
        arguments.replaceInStrings(QStringLiteral("%in"), Path(QStringLiteral("plain.png")));
        arguments.replaceInStrings(QStringLiteral("%out"), Path(name));
        QString output;
        EXPECT_TRUE(RunTool(program, arguments, &output)) << output.toStdString();
        return Path(name);
    }

    // exiftool writes the tags into the file in place.
    static void Tag(const QString& path, const QStringList& tags)
    {
        QString output;
        EXPECT_TRUE(RunTool(QStringLiteral("exiftool"), QStringList { QStringLiteral("-q"), QStringLiteral("-m"),
                        QStringLiteral("-overwrite_original") } + tags + QStringList { path }, &output))
            << output.toStdString();
    }

    QTemporaryDir Folder;
};

const QStringList Tags = { "-Make=Zarvenko", "-Model=TZ-1 Mark II", "-Orientation#=6", "-DateTimeOriginal=2024:05:01 14:03:00",
    "-OffsetTimeOriginal=+03:00", "-ExposureTime=1/250", "-FNumber=2.8", "-ISO=400", "-GPSLatitude=41.0086",
    "-GPSLatitudeRef=N", "-GPSLongitude=28.9784", "-GPSLongitudeRef=E", "-XMP-xmp:Rating=4", "-XMP-xmp:Label=Purple",
    "-XMP-dc:Title=Galata", "-XMP-dc:Description=The tower from the bridge", "-IPTC:Keywords=tower", "-IPTC:Keywords=sea",
    "-IPTC:By-line=Ayse Yilmaz", "-IPTC:CopyrightNotice=(c) 2024 Ayse" };

} // namespace

TEST_F(MetadataTest, EachFormatReadsAsExiftoolReadsIt)
{
    const ImageFormatsGuard registry;
    const struct {
        const char* Name;
        const char* Program;
        QStringList Arguments;
        int Shown; // the orientation the picture class of the format shows; 0: no picture class of its own
    } formats[] = {
        { "photo.jpg", "/usr/bin/convert", { "%in", "%out" }, 0 },
        { "photo.png", "/usr/bin/convert", { "%in", "%out" }, 6 },
        { "photo.tif", "/usr/bin/convert", { "%in", "%out" }, 6 },
        { "photo.webp", "cwebp", { "-quiet", "%in", "-o", "%out" }, 6 },
        // heif-enc lays a picture of this size out in tiles, as phones do.
        { "photo.heic", "heif-enc", { "-q", "50", "%in", "-o", "%out" }, 6 },
        { "photo.avif", "avifenc", { "-s", "10", "%in", "%out" }, 6 },
        // The codestream's orientation, not the EXIF block's.
        { "photo.jxl", "cjxl", { "%in", "%out", "--quiet" }, 1 },
        // A DNG: a TIFF with the DNG version that names one.
        { "photo.dng", "/usr/bin/convert", { "%in", "tiff:%out" }, 0 },
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.Name);
        const QString path = MadeAs(QString::fromLatin1(f.Name), QString::fromLatin1(f.Program), f.Arguments);
        Tag(path, Tags + (path.endsWith(QStringLiteral(".dng")) ? QStringList { "-DNGVersion=1.4.0.0" } : QStringList()));
        const QJsonObject t = ExiftoolTags(path);
        const TMetadata m = ReadMetadata(ReadBytes(path));
        EXPECT_EQ(m.Error, QString());
        ASSERT_TRUE(m.Exif.Present);
        EXPECT_EQ(m.Exif.Make, Text(t, "EXIF:Make"));
        EXPECT_EQ(m.Exif.Model, Text(t, "EXIF:Model"));
        EXPECT_EQ(m.Orientation, t["EXIF:Orientation"].toInt());
        EXPECT_EQ(m.Exif.DateTaken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")), Text(t, "EXIF:DateTimeOriginal"));
        EXPECT_EQ(m.Exif.DateTaken.offsetFromUtc(), 3 * 3600);
        ASSERT_TRUE(m.Exif.ExposureTime && m.Exif.FNumber && m.Exif.Gps);
        EXPECT_DOUBLE_EQ(m.Exif.ExposureTime->Value(), t["EXIF:ExposureTime"].toDouble());
        EXPECT_DOUBLE_EQ(m.Exif.FNumber->Value(), t["EXIF:FNumber"].toDouble());
        EXPECT_EQ(m.Exif.Iso, t["EXIF:ISO"].toInt());
        EXPECT_NEAR(m.Exif.Gps->Latitude, t["Composite:GPSLatitude"].toDouble(), 1e-9);
        EXPECT_NEAR(m.Exif.Gps->Longitude, t["Composite:GPSLongitude"].toDouble(), 1e-9);
        EXPECT_EQ(m.Rating, t["XMP:Rating"].toInt());
        EXPECT_EQ(m.LabelText, Text(t, "XMP:Label"));
        EXPECT_EQ(m.Label, TColorLabel::Purple);
        EXPECT_EQ(m.Title, Text(t, "XMP:Title"));
        EXPECT_EQ(m.Caption, Text(t, "XMP:Description"));
        // Where exiftool writes no IPTC (WebP, HEIF, AVIF, JPEG XL), both read none.
        EXPECT_EQ(m.Keywords, List(t, "IPTC:Keywords"));
        EXPECT_EQ(m.Creator, Text(t, "IPTC:By-line"));
        EXPECT_EQ(m.Rights, Text(t, "IPTC:CopyrightNotice"));
        EXPECT_EQ(m.HasIptc, t.contains("IPTC:Keywords"));
        // The picture classes carry the same facts, read as they load the file.
        if (f.Shown == 0)
            continue;
        const std::unique_ptr<TGraphic> graphic = LoadFile(QFileInfo(path).suffix(), path);
        const auto* raster = dynamic_cast<const TRasterImage*>(graphic.get());
        ASSERT_TRUE(raster);
        EXPECT_EQ(raster->Info().Facts.Exif.Model, m.Exif.Model);
        EXPECT_EQ(raster->Info().Facts.Rating, m.Rating);
        EXPECT_EQ(raster->Info().Orientation, f.Shown);
    }
}

TEST_F(MetadataTest, AChangeWrittenIntoTheFileReadsBackInExiftool)
{
    const struct {
        const char* Name;
        const char* Program;
        QStringList Arguments;
        TMetadataChange Change;
        const char* Label;
    } formats[] = {
        { "rated.jpg", "/usr/bin/convert", { "%in", "%out" }, { 5, TColorLabel::Red, 8, true }, "Red" },
        { "rejected.jpg", "/usr/bin/convert", { "%in", "%out" }, { RejectedRating, TColorLabel::None, 3, false }, nullptr },
        { "rated.png", "/usr/bin/convert", { "%in", "%out" }, { 2, TColorLabel::Yellow, 6, true }, "Yellow" },
        { "rated.tif", "/usr/bin/convert", { "%in", "%out" }, { 1, TColorLabel::Blue, 5, {} }, "Blue" },
        { "rated.webp", "cwebp", { "-quiet", "%in", "-o", "%out" }, { 3, TColorLabel::Green, 7, true }, "Green" },
        // Its XMP in its own box; the orientation lies in the codestream, which stays as it is.
        { "rated.jxl", "cjxl", { "%in", "%out", "--quiet" }, { 4, TColorLabel::Green, {}, true }, "Green" },
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.Name);
        const QString path = MadeAs(QString::fromLatin1(f.Name), QString::fromLatin1(f.Program), f.Arguments);
        // What the file had before: another label to be removed or replaced, a pick flag to be
        // taken back, other tags to keep.
        Tag(path, { "-Make=Zarvenko", "-Orientation#=2", "-XMP-xmp:Label=Purple", "-XMP-dc:Title=Galata" });
        if (f.Change.Picked == false)
            WriteBytes(path, WithMetadataChange(ReadBytes(path), { {}, {}, {}, true }));
        const QByteArray before = ReadBytes(path);
        ASSERT_TRUE(CanWriteInFile(before));
        const QByteArray after = WithMetadataChange(before, f.Change);
        EXPECT_EQ(before, ReadBytes(path)) << "the bytes given stay as they were";
        WriteBytes(path, after);
        const QJsonObject t = ExiftoolTags(path);
        EXPECT_EQ(t["XMP:Rating"].toInt(), *f.Change.Rating);
        EXPECT_EQ(Text(t, "XMP:Label"), f.Label ? QString::fromLatin1(f.Label) : QString());
        EXPECT_EQ(t.contains("XMP:Picked"), f.Change.Picked == true);
        EXPECT_EQ(t["XMP:Picked"].toBool(), f.Change.Picked == true);
        EXPECT_EQ(t["EXIF:Orientation"].toInt(), f.Change.Orientation.value_or(2));
        EXPECT_EQ(Text(t, "EXIF:Make"), QStringLiteral("Zarvenko"));
        EXPECT_EQ(Text(t, "XMP:Title"), QStringLiteral("Galata"));
        const TMetadata m = ReadMetadata(after);
        EXPECT_EQ(m.Rating, f.Change.Rating);
        EXPECT_EQ(m.Label, *f.Change.Label);
        EXPECT_EQ(m.Picked, f.Change.Picked.value_or(false));
        EXPECT_EQ(m.Orientation, f.Change.Orientation.value_or(2));
        if (QString::fromLatin1(f.Name).endsWith(QStringLiteral(".jpg"))) {
            EXPECT_EQ(CompressedData(after), CompressedData(before)) << "the compressed data stays byte for byte";
        }
    }
    // A bare JPEG XL codestream is wrapped in the container, the codestream byte for byte inside.
    const QString bare = MadeAs(QStringLiteral("bare.jxl"), QStringLiteral("cjxl"), { "%in", "%out", "--quiet" });
    const QByteArray codestream = ReadBytes(bare);
    ASSERT_TRUE(codestream.startsWith("\xFF\x0A"));
    WriteBytes(bare, WithMetadataChange(codestream, { 5, TColorLabel::Red, {}, {} }));
    EXPECT_EQ(ExiftoolTags(bare)["XMP:Rating"].toInt(), 5);
    EXPECT_TRUE(ReadBytes(bare).endsWith(codestream));
    EXPECT_TRUE(ReadBytes(bare).contains(QByteArray("jxlc") + codestream));
    {
        const ImageFormatsGuard registry;
        const std::unique_ptr<TGraphic> graphic = LoadFile(QStringLiteral("jxl"), bare);
        ASSERT_TRUE(graphic);
        EXPECT_EQ(graphic->Width(), 64);
    }
    EXPECT_THROW(WithMetadataChange(codestream, { 1, {}, 6, {} }), EInvalidGraphicOperation) << "the codestream's orientation";
    // A container whose box claims more than the file holds.
    EXPECT_THROW(WithMetadataChange(QByteArray("\0\0\0\x0CJXL \r\n\x87\n\0\0\1\0xml ", 20), { 1, {}, {}, {} }), EInvalidGraphic);
    // HEIF is read, not written: its change goes into a sidecar.
    const QString heic = MadeAs(QStringLiteral("photo.heic"), QStringLiteral("heif-enc"), { "-q", "50", "%in", "-o", "%out" });
    EXPECT_FALSE(CanWriteInFile(ReadBytes(heic)));
    EXPECT_THROW(WithMetadataChange(ReadBytes(heic), { 1, {}, {}, {} }), EInvalidGraphicOperation);
    EXPECT_THROW(WithMetadataChange(ReadBytes(Path("rated.jpg")), { 6, {}, {}, {} }), EInvalidGraphicOperation) << "no sixth star";
    EXPECT_THROW(WithMetadataChange(QByteArray("\xFF\xD8\xFF\xE1\x00\x02", 6), { 1, {}, {}, {} }), EInvalidGraphic);
    // Stray bytes between two segments, which Exiv2's writer would drop: refused, not lost.
    QByteArray stray = ReadBytes(Path("rejected.jpg"));
    ASSERT_EQ(stray.mid(2, 2), QByteArray("\xFF\xE0", 2));
    stray.insert(4 + (uchar(stray[4]) << 8 | uchar(stray[5])), QByteArray("\x21\xDB", 2));
    EXPECT_THROW(WithMetadataChange(stray, { 1, {}, {}, {} }), EInvalidGraphicOperation);
}

TEST_F(MetadataTest, SidecarsOfBothNamesAndOneWhoseOtherValuesStay)
{
    EXPECT_EQ(SidecarPaths(QStringLiteral("/p/a.b.cr3")), QStringList({ "/p/a.b.cr3.xmp", "/p/a.b.xmp" }));

    // A new sidecar, as exiftool reads it.
    const QString fresh = Path(QStringLiteral("fresh.xmp"));
    WriteBytes(fresh, SidecarWithChange(QByteArray(), { RejectedRating, TColorLabel::Green, 6, true }));
    QJsonObject t = ExiftoolTags(fresh);
    EXPECT_EQ(t["XMP:Rating"].toInt(), RejectedRating);
    EXPECT_EQ(Text(t, "XMP:Label"), QStringLiteral("Green"));
    EXPECT_EQ(t["XMP:Orientation"].toInt(), 6);
    EXPECT_TRUE(t["XMP:Picked"].toBool());

    // One another program wrote, with values of its own and of a namespace Exiv2 does not know.
    const QString other = Path(QStringLiteral("other.xmp"));
    WriteBytes(other, QByteArray(R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:zt="http://zarvenko.invalid/ns/1.0/" xmp:Rating="2" zt:Develop="exposure +0.3">
<dc:subject><rdf:Bag><rdf:li>tower</rdf:li><rdf:li>sea</rdf:li></rdf:Bag></dc:subject>
</rdf:Description></rdf:RDF></x:xmpmeta>)"));
    const QJsonObject before = ExiftoolTags(other);
    WriteBytes(other, SidecarWithChange(ReadBytes(other), { 5, TColorLabel::Red, {}, {} }));
    t = ExiftoolTags(other);
    EXPECT_EQ(t["XMP:Rating"].toInt(), 5);
    EXPECT_EQ(Text(t, "XMP:Label"), QStringLiteral("Red"));
    EXPECT_EQ(List(t, "XMP:Subject"), QStringList({ "tower", "sea" }));
    EXPECT_EQ(Text(t, "XMP:Develop"), Text(before, "XMP:Develop"));
    EXPECT_FALSE(Text(t, "XMP:Develop").isEmpty());

    // The sidecar's values over the picture's own.
    TMetadata m;
    m.Rating = 1;
    ApplySidecar(m, ReadBytes(other));
    EXPECT_EQ(m.Rating, 5);
    EXPECT_EQ(m.Label, TColorLabel::Red);
    EXPECT_EQ(m.Keywords, QStringList({ "tower", "sea" }));
    EXPECT_EQ(m.Error, QString());
    ApplySidecar(m, "<x:xmpmeta><unclosed");
    EXPECT_FALSE(m.Error.isEmpty());
    EXPECT_THROW(SidecarWithChange("<x:xmpmeta><unclosed", { 1, {}, {}, {} }), EInvalidGraphic);
}

// Every file of the RAW corpus: the stripped camera containers give their make and model as
// exiftool reads them (where Exiv2 reads the format at all: not Sigma's X3F); the proof-of-concept files of Exiv2's own security reports end with facts or an error.
TEST(Metadata, RawContainersAndHostileFilesGiveFactsOrAnError)
{
    const QString raw = SharedFolder(QStringLiteral("testdata/raw"));
    if (raw.isEmpty())
        GTEST_SKIP() << "no shared test data";
    const struct {
        const char* Name;
        const char* Make; // nullptr: an error
        const char* Model;
    } stripped[] = {
        { "CanonRaw.cr2", "Canon", "Canon EOS 350D DIGITAL" },
        // Exiv2 0.27.6 finds this CR3's boxes corrupt (the R6's of the hostile files it reads).
        { "CanonRaw.cr3", nullptr, nullptr },
        { "CanonRaw.crw", "Canon", "Canon EOS DIGITAL REBEL" },
        { "DNG.dng", "Canon", "Canon EOS 350D DIGITAL" },
        { "FujiFilm.raf", "FUJIFILM", "FinePix S5Pro" },
        { "Minolta.mrw", "Konica Minolta Camera, Inc.", "DiMAGE A2" },
        { "Nikon.nef", "NIKON CORPORATION", "NIKON D70" },
        { "Panasonic.rw2", "Panasonic", "DMC-LX3" },
        { "PhaseOne.iiq", "Leaf", "Credo 40" },
        { "Sigma.x3f", nullptr, nullptr },
        { "SigmaDP2.x3f", nullptr, nullptr },
    };
    for (const auto& s : stripped) {
        SCOPED_TRACE(s.Name);
        const TMetadata m = ReadExactly(raw + QStringLiteral("/stripped/") + QLatin1String(s.Name));
        EXPECT_EQ(m.Error.isEmpty(), s.Make != nullptr) << m.Error.toStdString();
        EXPECT_EQ(m.Exif.Make, QLatin1String(s.Make));
        EXPECT_EQ(m.Exif.Model, QLatin1String(s.Model));
    }
    // The pruned real files among them read as cameras wrote them; the crafted ones give what
    // Exiv2 finds sound, or its error, in a moment each.
    const std::map<QString, QString> real = { { "Canon-R6-pruned.CR3", "Canon EOS R6" }, { "IMG_1361.dng", "iPhone 12 Pro" },
        { "exiv2-canon-powershot-s40.crw", "Canon PowerShot S40" } };
    const QStringList hostile = QDir(raw + QStringLiteral("/hostile")).entryList(QDir::Files, QDir::Name);
    ASSERT_GE(hostile.size(), 20);
    for (const QString& name : hostile) {
        SCOPED_TRACE(name.toStdString());
        const TMetadata m = ReadExactly(raw + QStringLiteral("/hostile/") + name);
        if (const auto it = real.find(name); it != real.end()) {
            EXPECT_EQ(m.Error, QString());
            EXPECT_EQ(m.Exif.Model, it->second);
        }
        EXPECT_GE(m.Orientation, 1);
        EXPECT_LE(m.Orientation, 8);
    }
}

TEST(Metadata, BlocksAndFilesPastTheLimitsAreRefusedUnread)
{
    // A file larger than the limit, on pages never touched: the size alone refuses it.
    const size_t size = size_t(MaxMetadataFileBytes) + 1;
    void* pages = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    EXPECT_FALSE(ReadMetadata(QByteArray::fromRawData(static_cast<const char*>(pages), qsizetype(size))).Error.isEmpty());
    munmap(pages, size);

    const QByteArray huge(qsizetype(16) << 20 | 1, 'M');
    EXPECT_FALSE(ReadMetadata(TMetadataBlocks { huge, {}, {} }).Error.isEmpty());
    EXPECT_FALSE(ReadMetadata(TMetadataBlocks { {}, huge, {} }).Error.isEmpty());
    // Entities that would expand to gigabytes: the XML parser refuses them.
    const QByteArray laughs = R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "aaaaaaaaaa">)"
        R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">)"
        R"(<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;"><!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">)"
        R"(<!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;"><!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;">)"
        R"(<!ENTITY h "&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;"><!ENTITY i "&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;">]>)"
        R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
        R"(<rdf:Description xmlns:dc="http://purl.org/dc/elements/1.1/" dc:format="&i;"/></rdf:RDF></x:xmpmeta>)";
    const TMetadata m = ReadMetadata(TMetadataBlocks { {}, laughs, {} });
    EXPECT_FALSE(m.Error.isEmpty());
    EXPECT_FALSE(m.HasXmp);
}

// Exiv2's XMP toolkit is shared by the threads: packets read on many at once, the first of them
// perhaps the one that starts Exiv2, each give their own values.
TEST(Metadata, PacketsReadOnManyThreadsAtOnceEachGiveTheirOwn)
{
    const auto packet = [](int rating) {
        return QByteArray(R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                          R"(<rdf:Description xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmlns:t)")
            + QByteArray::number(rating) + R"(="http://zarvenko.invalid/t)" + QByteArray::number(rating)
            + R"(/" xmp:Rating=")" + QByteArray::number(rating) + R"("/></rdf:RDF></x:xmpmeta>)";
    };
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            const int rating = t % 6;
            for (int i = 0; i < 50; ++i)
                if (ReadMetadata(TMetadataBlocks { {}, packet(rating), {} }).Rating != rating
                    || SidecarWithChange(packet(rating), { {}, TColorLabel::Blue, {}, {} }).isEmpty())
                    ++wrong[size_t(t)];
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}
