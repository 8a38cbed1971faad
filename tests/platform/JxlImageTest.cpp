// SPDX-License-Identifier: GPL-2.0-or-later
// JPEG XL pictures made from a shared photo with cjxl, against djxl: lossless and lossy, with
// alpha, animations and their frames, the orientation of the codestream; and files that claim
// too much or are damaged.

#include "Exceptions.h"
#include "FormatFixtures.h"
#include "JxlImage.h"
#include "TestSetup.h"

#include <gtest/gtest.h>

namespace {

const QString Convert = QStringLiteral("/usr/bin/convert");

TRasterImage& Raster(const std::unique_ptr<TGraphic>& graphic) { return dynamic_cast<TRasterImage&>(*graphic); }

QImage Djxl(const QString& file)
{
    const QString png = file + QStringLiteral(".ref.png");
    return RunTool("djxl", { file, png, "--quiet" }) ? QImage(png) : QImage();
}

// A codestream whose size header says side x side (a square, its height in 30 bits) and whose
// metadata are all the defaults; nothing follows.
QByteArray CodestreamOfSide(uint32_t side)
{
    QByteArray bytes("\xff\x0a", 2);
    uint64_t bits = 0;
    int count = 0;
    auto put = [&](uint64_t value, int width) {
        bits |= value << count; // fields fill each byte from its lowest bit
        count += width;
    };
    put(0, 1);        // Not small.
    put(3, 2);        // The height in 30 bits,
    put(side - 1, 30); // less one.
    put(1, 3);        // Aspect ratio 1:1.
    put(1, 1);        // All metadata default.
    for (int i = 0; i < count; i += 8)
        bytes.append(char((bits >> i) & 0xff));
    return bytes;
}

} // namespace

TEST(JxlImage, DecodesAsDjxlDoes)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const QString alpha = Made("jxl-alpha.png", Convert,
        { photo, "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel", "PNG32:%out" });
    const QString gray = Made("jxl-gray.png", Convert, { photo, "-colorspace", "gray", "%out" });
    struct Case {
        const char* Name;
        QString File;
        int Tolerance;
    };
    // djxl writes its PNG through a conversion of its own from the library's floating-point
    // samples; lossless pictures come out the same.
    const Case cases[] = {
        { "lossless", Made("lossless.jxl", "cjxl", { photo, "%out", "-d", "0", "--quiet" }), 0 },
        { "lossless with alpha", Made("alpha.jxl", "cjxl", { alpha, "%out", "-d", "0", "--quiet" }), 0 },
        { "lossless gray", Made("gray.jxl", "cjxl", { gray, "%out", "-d", "0", "--quiet" }), 0 },
        { "lossy", Made("lossy.jxl", "cjxl", { photo, "%out", "-d", "1.5", "--quiet" }), 1 },
        { "a JPEG recompressed", Made("recompressed.jxl", "cjxl", { Made("jxl-photo.jpg", Convert, { photo, "%out" }), "%out", "--quiet" }), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.File.isEmpty());
        const QImage reference = Djxl(c.File);
        ASSERT_FALSE(reference.isNull());
        const auto graphic = LoadFile("jxl", c.File);
        const int difference = MaxDifference(Raster(graphic).DecodeImage(0).Image, reference);
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, c.Tolerance);
    }
}

TEST(JxlImage, AnimationFramesAreTheGifsFramesWithTheirDelays)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const QString gif = Made("jxl-anim.gif", Convert,
        { "-delay", "10", photo, "(", "+clone", "-negate", "-set", "delay", "25", ")", "(", "+clone", "-flip", ")", "-loop", "3", "%out" });
    const QString jxl = Made("anim.jxl", "cjxl", { gif, "%out", "-d", "0", "--quiet" });
    ASSERT_FALSE(jxl.isEmpty());
    const auto graphic = LoadFile("jxl", jxl);
    const TImageInfo& info = Raster(graphic).Info();
    EXPECT_EQ(info.Sequence, isAnimation);
    ASSERT_EQ(info.Count, 3);
    const QString frames = FixtureFolder() + QStringLiteral("/jxl-anim-%d.rgba");
    ASSERT_TRUE(RunTool(Convert, { gif, "-coalesce", "+adjoin", "-depth", "8", "rgba:" + frames }));
    const int delays[] = { 100, 250, 250 };
    const std::unique_ptr<TFrameReader> reader = Raster(graphic).NewFrameReader();
    for (int i : { 0, 1, 2, 0, 2 }) {
        SCOPED_TRACE(i);
        const TImageFrame frame = reader->Read(i);
        EXPECT_EQ(frame.Delay, delays[i]);
        EXPECT_EQ(MaxDifference(frame.Image, ReadRawRgba(QString(frames).replace("%d", QString::number(i)), { 96, 60 }, 8)), 0);
    }
    EXPECT_THROW(reader->Read(3), EInvalidGraphic);
}

// cjxl writes a JPEG's EXIF orientation into the codestream's header; the pixels stay as
// stored, to be turned where they are shown.
TEST(JxlImage, KeepsThePixelsAsStoredAndTellsTheOrientation)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const QString turned = Made("jxl-turned.jpg", Convert, { photo, "%out" });
    ASSERT_TRUE(RunTool("exiftool", { "-q", "-overwrite_original", "-n", "-Orientation=6", turned }));
    const auto graphic = LoadFile("jxl", Made("turned.jxl", "cjxl", { turned, "%out", "--quiet" }));
    EXPECT_EQ(Raster(graphic).Info().Orientation, 6);
    EXPECT_EQ(QSize(graphic->Width(), graphic->Height()), QSize(96, 60));
    EXPECT_EQ(Raster(graphic).DecodeImage(0).Image.size(), QSize(96, 60));
}

TEST(JxlImage, HugeOrDamagedFilesAreRefused)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    const QByteArray whole = FixtureBytes(Made("lossy.jxl", "cjxl", { photo, "%out", "-d", "1.5", "--quiet" }));
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_THROW(LoadBytes("jxl", CodestreamOfSide(100000)), EOutOfMemory);
    try {
        LoadBytes("jxl", CodestreamOfSide(16));
        ADD_FAILURE() << "a header alone loaded";
    } catch (const EInvalidGraphic&) {
    }
    const std::pair<const char*, QByteArray> cases[] = {
        { "empty", QByteArray() },
        { "the signature alone", whole.left(2) },
        { "the first half", whole.left(whole.size() / 2) },
        { "all but the last byte", whole.chopped(1) },
        { "a PNG", FixtureBytes(photo) },
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        try {
            const auto graphic = LoadBytes("jxl", bytes);
            Raster(graphic).DecodeImage(0);
            ADD_FAILURE() << "decoded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message().toStdString(), "JPEG XL image is not valid");
        }
    }
}
