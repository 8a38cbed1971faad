// SPDX-License-Identifier: GPL-2.0-or-later
// The formats of Qt's image readers against the formats' reference decoders, on pictures made
// from a shared photo: pixel for pixel where the format is lossless, within the reference's
// tolerance where it is not; animations and pages as ImageMagick sees them; what a file's own
// chunks say; and files that are too large, endless or damaged.

#include "Exceptions.h"
#include "FormatFixtures.h"
#include "PlatformGuards.h"
#include "QtImages.h"
#include "TestSetup.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

const QString Convert = QStringLiteral("/usr/bin/convert");

QString Photos() { return SharedFolder(QStringLiteral("photos")); }
QString Glow() { return Photos() + QStringLiteral("/glow-2560x1600-baseline-420.jpg"); }

TRasterImage& Raster(const std::unique_ptr<TGraphic>& graphic) { return dynamic_cast<TRasterImage&>(*graphic); }

// ImageMagick's samples of a file (or of one of its pages or frames) in 8 bits, or in 16 bits
// rounded to 8 (v / 257 to the nearest).
QImage ImageMagickPixels(const QString& file, QSize size, int depth = 8)
{
    const QString raw = file + QStringLiteral(".%1.rgba").arg(depth);
    if (!RunTool(Convert, { file, QStringLiteral("-depth"), QString::number(depth), QStringLiteral("-endian"), QStringLiteral("MSB"),
            QStringLiteral("rgba:") + raw }))
        return QImage();
    const QImage samples = ReadRawRgba(raw, size, depth);
    if (depth == 8 || samples.isNull())
        return samples;
    QImage rounded(size, QImage::Format_RGBA8888);
    for (int y = 0; y < size.height(); ++y) {
        const auto* in = reinterpret_cast<const quint16*>(samples.constScanLine(y));
        uchar* out = rounded.scanLine(y);
        for (int i = 0; i < size.width() * 4; ++i)
            out[i] = uchar((uint32_t(in[i]) + 128) / 257);
    }
    return rounded;
}

bool Opaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
    return true;
}

void AppendChunk(QByteArray& png, const char* type, const QByteArray& payload)
{
    char length[4];
    qToBigEndian<quint32>(quint32(payload.size()), length);
    png.append(length, 4);
    const QByteArray body = QByteArray(type, 4) + payload;
    png += body;
    char crc[4];
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc);
    png.append(crc, 4);
}

// A PNG file of the size that holds one row of zeros: its header alone tells the truth.
QByteArray PngOfSize(quint32 width, quint32 height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // Bits a sample.
    header[9] = 0; // Colour type: gray.
    AppendChunk(png, "IHDR", header);
    // The rows of zeros, each after its filter byte, as far as a megabyte of them.
    const QByteArray rows(qsizetype(std::min<quint64>(quint64(width + 1) * height, 1 << 20)), '\0');
    QByteArray idat(qsizetype(compressBound(uLong(rows.size()))), '\0');
    uLongf length = uLongf(idat.size());
    compress(reinterpret_cast<Bytef*>(idat.data()), &length, reinterpret_cast<const Bytef*>(rows.constData()), uLong(rows.size()));
    idat.resize(qsizetype(length));
    AppendChunk(png, "IDAT", idat);
    AppendChunk(png, "IEND", QByteArray());
    return png;
}

// A 96 x 60 PNG of 16-bit RGB samples whose transparent colour (tRNS) is on every fifth pixel;
// beside each of those lies one that differs from it in the low byte of its blue alone, which
// is to stay opaque. Its background chunk (bKGD) has the colour given, which a picture shows
// nowhere: the files PngSuite calls tbbn2c16, tbgn2c16, tbrn2c16 and tbwn2c16 are of this kind.
QString KeyedDeepPng(const char* name, quint16 red, quint16 green, quint16 blue)
{
    constexpr int Width = 96, Height = 60;
    const quint16 key[3] = { 0x1234, 0x5678, 0x9abc };
    QByteArray rows;
    for (int y = 0; y < Height; ++y) {
        rows.append('\0'); // No filter.
        for (int x = 0; x < Width; ++x) {
            quint16 rgb[3] = { quint16(x * 683), quint16(y * 1111), quint16(x * y * 37) };
            if ((x + y) % 5 <= 1)
                std::copy(key, key + 3, rgb);
            if ((x + y) % 5 == 1)
                ++rgb[2];
            for (quint16 sample : rgb)
                rows.append(char(sample >> 8)).append(char(sample & 0xff));
        }
    }
    auto samples = [](std::initializer_list<quint16> values) {
        QByteArray bytes;
        for (quint16 v : values)
            bytes.append(char(v >> 8)).append(char(v & 0xff));
        return bytes;
    };
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(Width, header.data());
    qToBigEndian<quint32>(Height, header.data() + 4);
    header[8] = 16; // Bits a sample.
    header[9] = 2;  // Colour type: RGB.
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "tRNS", samples({ key[0], key[1], key[2] }));
    AppendChunk(png, "bKGD", samples({ red, green, blue }));
    QByteArray idat(qsizetype(compressBound(uLong(rows.size()))), '\0');
    uLongf length = uLongf(idat.size());
    compress(reinterpret_cast<Bytef*>(idat.data()), &length, reinterpret_cast<const Bytef*>(rows.constData()), uLong(rows.size()));
    idat.resize(qsizetype(length));
    AppendChunk(png, "IDAT", idat);
    AppendChunk(png, "IEND", QByteArray());
    const QString path = FixtureFolder() + u'/' + QLatin1String(name);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size() ? path : QString();
}

// A GIF of one-pixel frames, all at the top-left corner of a large canvas: a few bytes a frame,
// a canvas of pixels for each.
QByteArray GifOfFrames(int frames, quint16 side)
{
    QByteArray gif("GIF89a");
    gif.append(char(side & 0xff)).append(char(side >> 8)).append(char(side & 0xff)).append(char(side >> 8));
    gif.append(char(0x80)).append('\0').append('\0'); // A global table of two colours.
    gif.append(QByteArray::fromHex("000000ffffff"));
    for (int i = 0; i < frames; ++i) {
        gif.append(QByteArray::fromHex("21f904000a000000")); // Graphic control: a delay of 10 cs.
        gif.append(QByteArray::fromHex("2c000000000100010000")); // Image: 1 x 1 at 0, 0.
        gif.append(QByteArray::fromHex("0202444c00")); // LZW of one pixel.
    }
    gif.append(';');
    return gif;
}

// A little-endian TIFF whose first directory claims the size, with no strips.
QByteArray TiffOfSize(quint32 width, quint32 height)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    auto u16 = [&](quint16 v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](quint32 v) { u16(quint16(v & 0xffff)); u16(quint16(v >> 16)); };
    auto entry = [&](quint16 tag, quint16 type, quint32 value) {
        u16(tag);
        u16(type);
        u32(1);
        u32(value);
    };
    constexpr quint16 entries = 7;
    const quint32 strip = 8 + 2 + entries * 12 + 4; // the one strip: behind the directory
    u16(entries);
    entry(256, 4, width);  // ImageWidth
    entry(257, 4, height); // ImageLength
    entry(258, 3, 8);      // BitsPerSample
    entry(262, 3, 1);      // Photometric: black is zero
    entry(273, 4, strip);  // StripOffsets
    entry(278, 4, height); // RowsPerStrip
    entry(279, 4, 16);     // StripByteCounts
    u32(0);                // No next directory.
    tiff.append(QByteArray(16, '\0'));
    return tiff;
}

struct Refusal {
    bool Refused = false;
    bool OutOfMemory = false;
    QString Message;
};

// Loads and decodes the first image; what refused it, if anything.
Refusal LoadAndDecode(const QString& extension, const QByteArray& bytes)
{
    Refusal r;
    try {
        const auto graphic = LoadBytes(extension, bytes);
        Raster(graphic).DecodeImage(0);
    } catch (const EOutOfMemory& e) {
        r = { true, true, e.Message() };
    } catch (const EInvalidGraphic& e) {
        r = { true, false, e.Message() };
    }
    return r;
}

// Frames that cover part of the canvas, some of them transparent in places, as ImageMagick
// optimises them; played twice, the last frame for 0.3 s.
QString AnimatedGif(const QString& photo)
{
    return Made("anim.gif", Convert,
        { "-delay", "10", photo, "(", "+clone", "-fill", "red", "-draw", "rectangle 10,10 40,30", ")", "(", "+clone", "-fill",
            "blue", "-draw", "circle 60,30 70,40", "-set", "delay", "30", ")", "-loop", "2", "-layers", "optimize", "%out" });
}

} // namespace

TEST(QtImages, DecodeAsTheReferenceDecodersDo)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const QSize size(96, 60);
    const QString resize = QStringLiteral("96x60!");
    struct Case {
        const char* Name;
        QString Extension;
        QString File;
        std::function<QImage(const QString&)> Reference;
        int Tolerance; // 0: the same pixels
    };
    const auto magick = [size](int depth) { return [size, depth](const QString& file) { return ImageMagickPixels(file, size, depth); }; };
    const auto dwebp = [](const QString& file) {
        const QString pam = file + QStringLiteral(".pam");
        return RunTool(QStringLiteral("dwebp"), { QStringLiteral("-quiet"), QStringLiteral("-pam"), file, QStringLiteral("-o"), pam })
            ? ReadNetpbm(pam)
            : QImage();
    };
    const auto GrayAlpha = [&] {
        return Made("gray-alpha.png", Convert, { photo, "-colorspace", "gray", "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel", "%out" });
    };
    const Case cases[] = {
        { "PNG, 8 bits", "png", photo, magick(8), 0 },
        { "PNG, 16 bits, rounded to 8", "png",
            Made("deep.png", Convert, { Glow(), "-resize", resize, "-depth", "16", "-strip", "PNG48:%out" }), magick(16), 0 },
        { "PNG with alpha", "png",
            Made("alpha.png", Convert, { photo, "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel", "PNG32:%out" }),
            magick(8), 0 },
        { "PNG of 40 colours", "png", Made("palette.png", Convert, { photo, "-colors", "40", "PNG8:%out" }), magick(8), 0 },
        { "TIFF, LZW", "tif", Made("photo.tif", Convert, { photo, "-compress", "lzw", "%out" }), magick(8), 0 },
        { "TIFF, 16 bits, rounded to 8", "tiff",
            Made("deep.tiff", Convert, { Glow(), "-resize", resize, "-depth", "16", "%out" }), magick(16), 0 },
        { "PNG, 16-bit RGB with a transparent colour and a black background", "png", KeyedDeepPng("tbbn2c16.png", 0, 0, 0),
            magick(16), 0 },
        { "PNG, 16-bit RGB with a transparent colour and a green background", "png",
            KeyedDeepPng("tbgn2c16.png", 0, 0xffff, 0), magick(16), 0 },
        { "PNG, 16-bit RGB with a transparent colour and a red background", "png", KeyedDeepPng("tbrn2c16.png", 0xffff, 0, 0),
            magick(16), 0 },
        { "PNG, 16-bit RGB with a transparent colour and a white background", "png",
            KeyedDeepPng("tbwn2c16.png", 0xffff, 0xffff, 0xffff), magick(16), 0 },
        // ImageMagick divides associated gray by its alpha in its own 16-bit steps.
        { "TIFF, gray with associated alpha", "tif", Made("gray-associated.tif", Convert, { GrayAlpha(), "-define", "tiff:alpha=associated", "%out" }),
            magick(8), 1 },
        { "TIFF, gray with unassociated alpha", "tif",
            Made("gray-unassociated.tif", Convert, { GrayAlpha(), "-define", "tiff:alpha=unassociated", "%out" }), magick(8), 0 },
        { "TIFF, 16-bit gray with associated alpha in tiles", "tif",
            Made("gray-deep-tiles.tif", Convert,
                { GrayAlpha(), "-depth", "16", "-define", "tiff:alpha=associated", "-define", "tiff:tile-geometry=32x32", "%out" }),
            magick(16), 1 },
        { "TIFF, gray with alpha in planes of their own", "tif",
            Made("gray-planes.tif", Convert, { GrayAlpha(), "-define", "tiff:alpha=unassociated", "-interlace", "plane", "%out" }),
            magick(8), 0 },
        { "WebP, lossless", "webp", Made("lossless.webp", "cwebp", { "-quiet", "-lossless", photo, "-o", "%out" }), dwebp, 0 },
        { "WebP, lossless with alpha", "webp",
            Made("alpha.webp", "cwebp", { "-quiet", "-lossless", "-exact", FixtureFolder() + "/alpha.png", "-o", "%out" }),
            dwebp, 0 },
        { "WebP, lossy", "webp", Made("lossy.webp", "cwebp", { "-quiet", "-q", "70", photo, "-o", "%out" }), dwebp, 1 },
        { "TGA of the first version, without a footer", "tga", Made("photo.tga", Convert, { photo, "%out" }), magick(8), 0 },
        { "WBMP", "wbmp", Made("photo.wbmp", Convert, { photo, "%out" }), magick(8), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.File.isEmpty());
        const QImage reference = c.Reference(c.File);
        ASSERT_FALSE(reference.isNull()) << "no reference";
        const auto graphic = LoadFile(c.Extension, c.File);
        EXPECT_EQ(QSize(graphic->Width(), graphic->Height()), size);
        if (!Opaque(reference)) {
            EXPECT_TRUE(graphic->Transparent()) << "a transparent picture says so from its header";
        }
        const QImage decoded = Raster(graphic).DecodeImage(0).Image;
        const int difference = MaxDifference(decoded, reference);
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, c.Tolerance);
    }
}

TEST(QtImages, GifFramesAreImageMagicksCoalescedFramesWithTheirDelaysAndLoops)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const QString gif = AnimatedGif(photo);
    ASSERT_FALSE(gif.isEmpty());
    const auto graphic = LoadFile("gif", gif);
    const TImageInfo& info = Raster(graphic).Info();
    EXPECT_EQ(info.Sequence, isAnimation);
    ASSERT_EQ(info.Count, 3);
    EXPECT_EQ(info.Plays, 2);
    const int delays[] = { 100, 100, 300 };
    const QString frames = FixtureFolder() + QStringLiteral("/anim-frame-%d.rgba");
    ASSERT_TRUE(RunTool(Convert, { gif, "-coalesce", "+adjoin", "-depth", "8", "rgba:" + frames }));
    const std::unique_ptr<TFrameReader> reader = Raster(graphic).NewFrameReader();
    // Played through twice: the second time the reader starts over.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < info.Count; ++i) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << ", frame " << i);
            const TImageFrame frame = reader->Read(i);
            EXPECT_EQ(frame.Delay, delays[i]);
            EXPECT_EQ(MaxDifference(frame.Image, ReadRawRgba(QString(frames).replace("%d", QString::number(i)), { 96, 60 }, 8)), 0);
        }
}

// A first frame on the whole canvas that is to be disposed of as the canvas was before it
// leaves the canvas as no frame has drawn it: transparent, as browsers show it (ImageMagick
// keeps that frame there). Later frames disposed of so bring back what was drawn before them.
TEST(QtImages, GifFramesDisposedOfAsBeforeThemRestoreTheCanvas)
{
    ImageFormatsGuard formats;
    const QList<QColor> colours { Qt::red, Qt::blue, Qt::green };
    const QSize canvas(8, 6);
    const QRect whole(QPoint(0, 0), canvas), middle(2, 2, 4, 3), corner(0, 0, 2, 2);
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0), none = 0;
    struct Case {
        const char* Name;
        QList<GifFrame> Frames;
        // What each frame shows: its colour inside the rectangle, the other colour outside.
        std::vector<std::tuple<QRect, QRgb, QRgb>> Shown;
    };
    const Case cases[] = {
        { "the first frame", { { whole, 0, 3 }, { middle, 1, 1 } }, { { whole, red, none }, { middle, blue, none } } },
        { "a later frame", { { whole, 0, 1 }, { middle, 1, 3 }, { corner, 2, 1 } },
            { { whole, red, red }, { middle, blue, red }, { corner, green, red } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto graphic = LoadBytes("gif", GifOf(canvas, colours, c.Frames, 1));
        EXPECT_EQ(graphic->Transparent(), std::get<2>(c.Shown[0]) == none) << "from the file's header";
        const std::unique_ptr<TFrameReader> reader = Raster(graphic).NewFrameReader();
        for (int i = 0; i < int(c.Shown.size()); ++i) {
            SCOPED_TRACE(i);
            const QImage frame = reader->Read(i).Image.convertToFormat(QImage::Format_ARGB32);
            const auto& [inside, colour, outside] = c.Shown[size_t(i)];
            int wrong = 0;
            for (int y = 0; y < canvas.height(); ++y)
                for (int x = 0; x < canvas.width(); ++x) {
                    const QRgb want = inside.contains(x, y) ? colour : outside;
                    const QRgb got = frame.pixel(x, y);
                    wrong += qAlpha(want) == 0 ? qAlpha(got) != 0 : got != want;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(QtImages, AnimatedWebPFramesAreItsPicturesWithTheirDelaysAndLoops)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const QString negative = Made("negative.png", Convert, { photo, "-negate", "%out" });
    const QString webp = Made("anim.webp", "img2webp", { "-loop", "2", "-lossless", "-d", "80", photo, "-d", "120", negative, "-o", "%out" });
    ASSERT_FALSE(webp.isEmpty());
    const auto graphic = LoadFile("webp", webp);
    const TImageInfo& info = Raster(graphic).Info();
    EXPECT_EQ(info.Sequence, isAnimation);
    ASSERT_EQ(info.Count, 2);
    EXPECT_EQ(info.Plays, 2);
    const std::unique_ptr<TFrameReader> reader = Raster(graphic).NewFrameReader();
    const struct {
        QString Picture;
        int Delay;
    } frames[] = { { photo, 80 }, { negative, 120 } };
    for (int i : { 0, 1, 0 }) {
        SCOPED_TRACE(i);
        const TImageFrame frame = reader->Read(i);
        EXPECT_EQ(frame.Delay, frames[i].Delay);
        EXPECT_EQ(MaxDifference(frame.Image, QImage(frames[i].Picture)), 0);
    }
}

// Qt's reader alone stores the rows of a file that starts at the bottom upside down.
TEST(QtImages, TgaFilesOfEveryOriginShowAsImageMagickShowsThem)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    for (const char* origin : { "top-left", "top-right", "bottom-left", "bottom-right" }) {
        SCOPED_TRACE(origin);
        const QString tga = Made(QStringLiteral("%1.tga").arg(origin), Convert, { photo, "-orient", origin, "%out" });
        const auto graphic = LoadFile("tga", tga);
        EXPECT_EQ(MaxDifference(Raster(graphic).DecodeImage(0).Image, ImageMagickPixels(tga, { 96, 60 })), 0);
    }
}

TEST(QtImages, TiffPagesAreImageMagicksPagesEachOfItsOwnSize)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const QString tiff = Made("pages.tif", Convert,
        { photo, "(", photo, "-negate", "-resize", "48x30", ")", "(", photo, "-flip", "-resize", "30x50!", ")", "%out" });
    ASSERT_FALSE(tiff.isEmpty());
    const auto graphic = LoadFile("tif", tiff);
    TRasterImage& pages = Raster(graphic);
    EXPECT_EQ(pages.Info().Sequence, isPages);
    ASSERT_EQ(pages.Info().Count, 3);
    const QSize sizes[] = { { 96, 60 }, { 48, 30 }, { 30, 50 } };
    for (int page : { 0, 2, 1, 0 }) {
        SCOPED_TRACE(page);
        pages.SetImageIndex(page);
        EXPECT_EQ(pages.ImageIndex(), page);
        EXPECT_EQ(QSize(pages.Width(), pages.Height()), sizes[page]);
        EXPECT_EQ(MaxDifference(pages.Image(), ImageMagickPixels(QStringLiteral("%1[%2]").arg(tiff).arg(page), sizes[page])), 0);
    }
    pages.SetImageIndex(3);
    EXPECT_EQ(pages.ImageIndex(), 0) << "no such page";
    // One frame reader, as the viewer's decoder keeps it, reads each page it is asked for.
    const std::unique_ptr<TFrameReader> reader = pages.NewFrameReader();
    for (int page : { 0, 1, 2, 2, 0, 1 }) {
        SCOPED_TRACE(testing::Message() << "the reader, page " << page);
        EXPECT_EQ(MaxDifference(reader->Read(page).Image, ImageMagickPixels(QStringLiteral("%1[%2]").arg(tiff).arg(page), sizes[page])), 0);
    }
}

// A gray page with alpha among others keeps its alpha, from the reader of pages as well.
TEST(QtImages, GrayTiffPagesWithAlphaAreReadWithIt)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const QString tiff = Made("pages-gray-alpha.tif", Convert,
        { photo, "(", photo, "-colorspace", "gray", "-alpha", "set", "-channel", "A", "-fx", "j/h", "+channel", ")",
            "-define", "tiff:alpha=unassociated", "%out" });
    ASSERT_FALSE(tiff.isEmpty());
    const auto graphic = LoadFile("tif", tiff);
    ASSERT_EQ(Raster(graphic).Info().Count, 2);
    EXPECT_FALSE(graphic->Transparent()) << "the first page is opaque";
    const std::unique_ptr<TFrameReader> reader = Raster(graphic).NewFrameReader();
    for (int page : { 1, 0, 1 }) {
        SCOPED_TRACE(page);
        EXPECT_EQ(MaxDifference(reader->Read(page).Image, ImageMagickPixels(QStringLiteral("%1[%2]").arg(tiff).arg(page), { 96, 60 })), 0);
    }
}

TEST(QtImages, OrientationAndColourProfileComeFromTheFilesOwnChunks)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const QString profile = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    const QByteArray profileBytes = FixtureBytes(profile);
    ASSERT_FALSE(profileBytes.isEmpty()) << "package icc-profiles-free";
    // A JPEG that says it is turned 90 degrees clockwise and carries the profile.
    const QString turned = Made("turned.jpg", Convert, { photo, "-profile", profile, "%out" });
    ASSERT_TRUE(RunTool("exiftool", { "-q", "-overwrite_original", "-n", "-Orientation=6", turned }));
    struct Case {
        const char* Name;
        QString Extension;
        QString File;
        uint8_t Orientation;
        bool Profile;
    };
    const Case cases[] = {
        { "PNG: eXIf and iCCP", "png", Made("turned.png", Convert, { turned, "%out" }), 6, true },
        { "WebP: EXIF and ICCP", "webp", Made("turned.webp", "cwebp", { "-quiet", "-metadata", "exif,icc", turned, "-o", "%out" }), 6, true },
        { "TIFF: the orientation tag", "tif", Made("turned.tif", Convert, { photo, "-orient", "right-top", "%out" }), 6, false },
        { "PNG without either", "png", photo, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.File.isEmpty());
        const auto graphic = LoadFile(c.Extension, c.File);
        EXPECT_EQ(Raster(graphic).Info().Orientation, c.Orientation);
        EXPECT_EQ(Raster(graphic).Info().IccProfile, c.Profile ? profileBytes : QByteArray());
    }
}

// What a header claims is checked before a pixel is decoded: a picture too large, or an
// animation whose frames together would be, is refused with the platform's out-of-memory error.
TEST(QtImages, PicturesPastTheBitmapLimitAreRefusedFromTheirHeaders)
{
    ImageFormatsGuard formats;
    struct Case {
        const char* Name;
        QString Extension;
        QByteArray Bytes;
        const char* Message;
    };
    const Case cases[] = {
        { "PNG of 100,000 x 100,000", "png", PngOfSize(100000, 100000), "Out of memory" },
        // Beyond the million pixels a side that libpng takes.
        { "PNG of 2^31 - 1 x 2^31 - 1", "png", PngOfSize(0x7fffffff, 0x7fffffff), "PNG image is not valid" },
        { "GIF of 10,000 frames on a 1000 x 1000 canvas", "gif", GifOfFrames(10000, 1000), "Out of memory" },
        { "TIFF of 100,000 x 100,000", "tif", TiffOfSize(100000, 100000), "Out of memory" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(LoadAndDecode(c.Extension, c.Bytes).Message.toStdString(), c.Message);
    }
    // The same files within the limit load.
    EXPECT_FALSE(LoadAndDecode("png", PngOfSize(64, 1)).Refused);
    EXPECT_FALSE(LoadAndDecode("gif", GifOfFrames(100, 16)).Refused);
    const auto gif = LoadBytes("gif", GifOfFrames(10000, 16));
    EXPECT_EQ(Raster(gif).Info().Count, 10000) << "many frames of a small canvas fit";
    MaxBytesGuard limit(16 * 16 * 4 * 99);
    EXPECT_TRUE(LoadAndDecode("gif", GifOfFrames(100, 16)).OutOfMemory) << "100 frames of 1 KiB pass 99 KiB";
}

TEST(QtImages, DamagedFilesAreRefusedAsNotValid)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const struct {
        QString Extension;
        QString File;
        QString Message;
    } files[] = {
        { "png", photo, "PNG image is not valid" },
        { "gif", AnimatedGif(photo), "GIF image is not valid" },
        { "webp", Made("lossy.webp", "cwebp", { "-quiet", "-q", "70", photo, "-o", "%out" }), "WebP image is not valid" },
        { "tif", Made("photo.tif", Convert, { photo, "-compress", "lzw", "%out" }), "TIFF image is not valid" },
        { "tga", Made("photo.tga", Convert, { photo, "%out" }), "TGA image is not valid" },
    };
    for (const auto& f : files) {
        const QByteArray whole = FixtureBytes(f.File);
        ASSERT_FALSE(whole.isEmpty()) << f.File.toStdString();
        QByteArray noise = whole;
        for (qsizetype i = noise.size() / 3; i < noise.size(); i += 7)
            noise[i] = char(noise[i] ^ 0x5a);
        const std::pair<const char*, QByteArray> cuts[] = {
            { "empty", QByteArray() },
            { "the first 10 bytes", whole.left(10) },
            { "the first half", whole.left(whole.size() / 2) },
            { "all but the last byte", whole.chopped(1) },
            { "noise in the last two thirds", noise },
            { "another format's bytes", PngOfSize(8, 8).mid(f.Extension == "png" ? 1 : 0) },
        };
        for (const auto& [name, bytes] : cuts) {
            SCOPED_TRACE(f.Extension.toStdString() + ", " + name);
            // Refused, or what is there decodes: never another error, never a crash.
            try {
                const auto graphic = LoadBytes(f.Extension, bytes);
                const QImage image = Raster(graphic).DecodeImage(0).Image;
                EXPECT_EQ(image.size(), QSize(graphic->Width(), graphic->Height()));
            } catch (const EInvalidGraphic& e) {
                EXPECT_EQ(e.Message(), f.Message);
            }
        }
    }
}
