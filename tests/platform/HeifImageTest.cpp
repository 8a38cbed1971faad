// SPDX-License-Identifier: GPL-2.0-or-later
// HEIF and AVIF pictures made from a shared photo with heif-enc and avifenc, against heif-convert
// and avifdec: 8 and 10 bits, alpha, collections of pages, the EXIF orientation; and files that
// claim too much or are damaged.

#include "Exceptions.h"
#include "FormatFixtures.h"
#include "HeifImage.h"
#include "PlatformGuards.h"
#include "TestSetup.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

const QString Convert = QStringLiteral("/usr/bin/convert");

TRasterImage& Raster(const std::unique_ptr<TGraphic>& graphic) { return dynamic_cast<TRasterImage&>(*graphic); }

// A 16-bit picture from the shared photo: a 10-bit HEIF or AVIF made from it has 10 bits of its
// own to show.
QString DeepPhoto()
{
    return Made("deep.png", Convert,
        { SharedFolder("photos") + "/glow-2560x1600-baseline-420.jpg", "-resize", "96x60!", "-depth", "16", "-strip", "PNG48:%out" });
}

// What the reference decoder writes as a PNG, read back.
QImage Decoded(const QString& program, const QStringList& options, const QString& file)
{
    const QString png = file + QStringLiteral(".ref.png");
    return RunTool(program, QStringList(options) << file << png) ? QImage(png) : QImage();
}

// The brands of an AVIF sequence's file type box that libheif 1.15 reads images by ("avif",
// "mif1", "miaf") named "avis" instead: libheif refuses such a file ("Unsupported file-type"),
// as it does a sequence that other programs write without a still image beside it.
QByteArray WithSequenceBrandsOnly(QByteArray avif)
{
    const qsizetype end = qFromBigEndian<quint32>(avif.constData());
    for (qsizetype at = 8; at + 4 <= std::min(end, avif.size()); at += 4)
        if (const QByteArray brand = avif.mid(at, 4); brand == "avif" || brand == "mif1" || brand == "miaf")
            avif.replace(at, 4, "avis");
    return avif;
}

// Three frames of the photo: as it is for 0.1 s, negated for 0.25 s, upside down for 0.4 s.
QString AvifSequence(const QString& photo)
{
    const QString negative = Made("avif-negative.png", Convert, { photo, "-negate", "%out" });
    const QString flipped = Made("avif-flipped.png", Convert, { photo, "-flip", "%out" });
    // Durations in hundredths of a second.
    return Made("sequence.avif", "avifenc",
        { "-s", "10", "--timescale", "100", "--duration", "10", photo, "--duration", "25", negative, "--duration", "40", flipped, "%out" });
}

} // namespace

TEST(HeifImage, DecodesAsTheReferenceDecodersDo)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const QString alpha = Made("heif-alpha.png", Convert,
        { photo, "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel", "PNG32:%out" });
    struct Case {
        const char* Name;
        QString Extension;
        QString File;
        QString Reference;
        QStringList Options;
        int Tolerance;
        int Bits;
    };
    const QString heifConvert = "heif-convert", avifdec = "avifdec";
    const Case cases[] = {
        { "HEIC, 8 bits", "heic", Made("photo.heic", "heif-enc", { "-q", "80", photo, "-o", "%out" }), heifConvert, { "--quiet" }, 0, 8 },
        // heif-convert writes 10 bits shifted to 16, which rounds to 8 a little differently.
        { "HEIC, 10 bits", "heic", Made("deep.heic", "heif-enc", { "-b", "10", "-q", "80", DeepPhoto(), "-o", "%out" }), heifConvert,
            { "--quiet" }, 1, 10 },
        // libheif and libavif convert to RGB each in their own way.
        { "AVIF, 8 bits", "avif", Made("photo.avif", "avifenc", { "-s", "10", photo, "%out" }), avifdec, {}, 2, 8 },
        { "AVIF, 10 bits", "avif", Made("deep.avif", "avifenc", { "-s", "10", "-d", "10", DeepPhoto(), "%out" }), avifdec, { "-d", "8" },
            2, 10 },
        { "AVIF with alpha", "avif", Made("alpha.avif", "avifenc", { "-s", "10", alpha, "%out" }), avifdec, {}, 2, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.File.isEmpty());
        const QImage reference = Decoded(c.Reference, c.Options, c.File);
        ASSERT_FALSE(reference.isNull());
        const auto graphic = LoadFile(c.Extension, c.File);
        EXPECT_EQ(Raster(graphic).Info().BitsPerSample, c.Bits);
        const QImage decoded = Raster(graphic).DecodeImage(0).Image;
        const QImage::Format format = decoded.format();
        EXPECT_TRUE(format == QImage::Format_RGB888 || format == QImage::Format_RGBA8888 || format == QImage::Format_RGB32
            || format == QImage::Format_ARGB32)
            << "8 bits a sample, not " << format;
        const int difference = MaxDifference(decoded, reference);
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, c.Tolerance);
    }
}


// An AVIF image sequence is an animation of its frames, each as avifdec decodes it, for as long
// as its file says, played for ever; whether libheif can read the still image beside it or not.
TEST(HeifImage, AvifSequencesAreAnimationsOfTheirFrames)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const QString sequence = AvifSequence(photo);
    ASSERT_FALSE(sequence.isEmpty());
    const QString tracksOnly = FixtureFolder() + "/tracks-only.avif";
    {
        QFile file(tracksOnly);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WithSequenceBrandsOnly(FixtureBytes(sequence)));
    }
    ASSERT_FALSE(RunTool("heif-info", { tracksOnly })) << "libheif reads the file";
    const int delays[] = { 100, 250, 400 };
    for (const QString& file : { sequence, tracksOnly }) {
        SCOPED_TRACE(file.toStdString());
        const auto graphic = LoadFile("avif", file);
        const TImageInfo& info = Raster(graphic).Info();
        EXPECT_EQ(info.Sequence, isAnimation);
        ASSERT_EQ(info.Count, 3);
        EXPECT_EQ(info.Plays, 0);
        EXPECT_EQ(QSize(graphic->Width(), graphic->Height()), QSize(96, 60));
        const std::unique_ptr<TFrameReader> reader = Raster(graphic).NewFrameReader();
        for (int i : { 0, 1, 2, 0, 2, 1 }) {
            SCOPED_TRACE(i);
            const TImageFrame frame = reader->Read(i);
            EXPECT_EQ(frame.Delay, delays[i]);
            const QImage reference = Decoded("avifdec", { "--index", QString::number(i), "-d", "8" }, sequence);
            EXPECT_EQ(MaxDifference(frame.Image, reference), 0);
        }
        EXPECT_THROW(reader->Read(3), EInvalidGraphic);
    }
}

// The primary image is the first page; pages come in the file's order after it.
TEST(HeifImage, TheImagesOfACollectionAreItsPages)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const QString small = Made("heif-negative.png", Convert, { photo, "-negate", "-resize", "48x30", "%out" });
    const QString collection = Made("collection.heic", "heif-enc", { "-q", "90", photo, small, "-o", "%out" });
    ASSERT_FALSE(collection.isEmpty());
    const auto graphic = LoadFile("heic", collection);
    TRasterImage& pages = Raster(graphic);
    EXPECT_EQ(pages.Info().Sequence, isPages);
    ASSERT_EQ(pages.Info().Count, 2);
    EXPECT_EQ(QSize(pages.Width(), pages.Height()), QSize(96, 60));
    // Lossy, and small: most samples near the picture's, none near the other page's.
    EXPECT_LT(ShareBeyond(pages.Image(), QImage(photo), 48), 0.01);
    pages.SetImageIndex(1);
    EXPECT_EQ(QSize(pages.Width(), pages.Height()), QSize(48, 30));
    EXPECT_LT(ShareBeyond(pages.Image(), QImage(small), 48), 0.01);
}

// heif-enc keeps a JPEG's EXIF block, and its orientation with it, and writes no item property
// that turns the picture: the EXIF orientation is the picture's.
TEST(HeifImage, TakesTheExifOrientationWhenTheFileDoesNotTurnThePictureItself)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const QString turned = Made("heif-turned.jpg", Convert, { photo, "%out" });
    ASSERT_TRUE(RunTool("exiftool", { "-q", "-overwrite_original", "-n", "-Orientation=6", turned }));
    const QString heic = Made("turned.heic", "heif-enc", { turned, "-o", "%out" });
    const auto graphic = LoadFile("heic", heic);
    EXPECT_EQ(Raster(graphic).Info().Orientation, 6);
    EXPECT_EQ(QSize(graphic->Width(), graphic->Height()), QSize(96, 60)) << "the stored size";
}

TEST(HeifImage, HugeOrDamagedFilesAreRefused)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const QByteArray whole = FixtureBytes(Made("photo.heic", "heif-enc", { "-q", "80", photo, "-o", "%out" }));
    ASSERT_FALSE(whole.isEmpty());
    // The image's spatial extent says 100,000 x 100,000 (its payload: version and flags, then
    // the width and the height).
    QByteArray huge = whole;
    const qsizetype ispe = huge.indexOf("ispe");
    ASSERT_GT(ispe, 0);
    qToBigEndian<quint32>(100000, huge.data() + ispe + 8);
    qToBigEndian<quint32>(100000, huge.data() + ispe + 12);
    struct Case {
        const char* Name;
        QByteArray Bytes;
    };
    const Case cases[] = {
        { "empty", QByteArray() },
        { "the file type box alone", whole.left(32) },
        { "the first half", whole.left(whole.size() / 2) },
        { "all but the last byte", whole.chopped(1) },
        { "an extent of 100,000 x 100,000", huge },
        { "a JPEG", FixtureBytes(Made("heif-photo.jpg", Convert, { photo, "%out" })) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            const auto graphic = LoadBytes("heic", c.Bytes);
            Raster(graphic).DecodeImage(0);
            ADD_FAILURE() << "decoded";
        } catch (const EOutOfMemory&) {
        } catch (const EInvalidGraphic& e) {
            EXPECT_TRUE(e.Message().startsWith("HEIF image is not valid")) << e.Message().toStdString();
        }
    }
}

// A sequence whose frames together pass the bitmap limit is refused from its header; a damaged
// one is refused when it is read, or what is there decodes.
TEST(HeifImage, AvifSequencesTooLargeOrDamagedAreRefused)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const QByteArray whole = FixtureBytes(AvifSequence(photo));
    ASSERT_FALSE(whole.isEmpty());
    {
        MaxBytesGuard limit(96 * 60 * 4 * 2);
        EXPECT_THROW(LoadBytes("avif", whole), EOutOfMemory) << "three frames pass the room of two";
    }
    QByteArray noise = whole;
    for (qsizetype i = noise.size() / 3; i < noise.size(); i += 7)
        noise[i] = char(noise[i] ^ 0x5a);
    const std::pair<const char*, QByteArray> cases[] = {
        { "the first half", whole.left(whole.size() / 2) },
        { "all but the last byte", whole.chopped(1) },
        { "noise in the last two thirds", noise },
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        try {
            const auto graphic = LoadBytes("avif", bytes);
            const std::unique_ptr<TFrameReader> reader = Raster(graphic).NewFrameReader();
            for (int i = 0; i < Raster(graphic).Info().Count; ++i)
                EXPECT_EQ(reader->Read(i).Image.size(), QSize(graphic->Width(), graphic->Height()));
        } catch (const EInvalidGraphic& e) {
            EXPECT_TRUE(e.Message().startsWith("AVIF image is not valid")) << e.Message().toStdString();
        }
    }
}
