// SPDX-License-Identifier: GPL-2.0-or-later
// JPEG XL pictures made from a shared photo with cjxl, against djxl: lossless and lossy, with
// alpha, animations and their frames, the orientation of the codestream; and files that claim
// too much or are damaged.

#include "Exceptions.h"
#include "FormatFixtures.h"
#include "JxlImage.h"
#include "TestSetup.h"

#include <gtest/gtest.h>
#include <vector>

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

// The codestream with its one alpha channel marked as associated (the colours multiplied by
// it), its samples as they were: cjxl 0.7 writes no such file (its --premultiply does nothing).
// The channel's description, all defaults (one bit), becomes the same description written out
// with alpha_associated set; written out with its 8 bits in the longer of their codes, it is 16
// bits longer, so that the frames after it stay on whole bytes. Empty for a header of another
// shape. (Fields as libjxl 0.7 reads them: each least significant bit first.)
QByteArray WithAssociatedAlpha(const QByteArray& codestream)
{
    if (!codestream.startsWith("\xff\x0a"))
        return QByteArray();
    std::vector<int> bits;
    for (qsizetype i = 2; i < codestream.size(); ++i)
        for (int b = 0; b < 8; ++b)
            bits.push_back((uchar(codestream[i]) >> b) & 1);
    size_t at = 0;
    auto read = [&](int count) {
        uint32_t value = 0;
        for (int i = 0; i < count && at < bits.size(); ++i)
            value |= uint32_t(bits[at++]) << i;
        return value;
    };
    // A U32 field: a 2-bit selector, then the selected one's bits (none for a constant).
    // A U32 field: a 2-bit selector, then the selected one's bits; -1 for a selector not wanted.
    auto u32 = [&](uint32_t wanted, int width) { return read(2) == wanted ? int(read(width)) : -1; };
    if (read(1) == 0) {                // The size header, not small:
        const int widths[] = { 9, 13, 18, 30 };
        read(widths[read(2)]);         // the height,
        if (read(3) == 0)              // the aspect ratio,
            read(widths[read(2)]);     // the width when there is none.
    } else if (read(5), read(3) == 0) {
        read(5);
    }
    if (read(1) != 0 || read(1) != 0) // The image's metadata: not all default, no extra fields.
        return QByteArray();
    if (read(1) != 0 || u32(0, 0) != 0) // Integer samples of 8 bits (selector 0).
        return QByteArray();
    read(1);                          // Whether 16-bit buffers suffice.
    if (u32(1, 0) != 0 || at >= bits.size() || bits[at] != 1) // One extra channel (selector 1), all default.
        return QByteArray();
    const int described[] = {
        0,                   // not all default;
        0, 0,                // the type: alpha (selector 0);
        0,                   // integer samples,
        1, 1, 1, 1, 1, 0, 0, 0, // of 1 + 7 bits (selector 3, 7 in 6 bits);
        0, 0,                // no shift;
        0, 0,                // no name;
        1,                   // associated alpha.
    };
    bits.erase(bits.begin() + qsizetype(at));
    bits.insert(bits.begin() + qsizetype(at), std::begin(described), std::end(described));
    QByteArray out("\xff\x0a", 2);
    for (size_t i = 0; i + 8 <= bits.size(); i += 8) {
        int byte = 0;
        for (int b = 0; b < 8; ++b)
            byte |= bits[i + size_t(b)] << b;
        out.append(char(byte));
    }
    return out;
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

// Colours stored multiplied by their alpha come out divided by it, once. djxl 0.7 writes such
// samples into its PNG as they are stored, so the reference is the stored samples divided by
// their alpha, from the picture the file was made of.
TEST(JxlImage, PremultipliedColoursAreDividedByTheirAlphaOnce)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    ImageFormatsGuard formats;
    QImage straight = QImage(Made("jxl-alpha.png", Convert,
                                 { photo, "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel", "PNG32:%out" }))
                          .convertToFormat(QImage::Format_ARGB32);
    // The premultiplied samples, saved as the plain samples of a PNG for cjxl.
    QImage premultiplied = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    premultiplied.reinterpretAsFormat(QImage::Format_ARGB32);
    const QString stored = FixtureFolder() + "/jxl-premultiplied-samples.png";
    ASSERT_TRUE(premultiplied.save(stored));
    const QByteArray codestream = WithAssociatedAlpha(FixtureBytes(Made("premultiplied.jxl", "cjxl", { stored, "%out", "-d", "0", "--quiet" })));
    ASSERT_FALSE(codestream.isEmpty()) << "a header of another shape";
    QImage reference(premultiplied.size(), QImage::Format_ARGB32);
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x) {
            const QRgb p = premultiplied.pixel(x, y);
            const int a = qAlpha(p);
            const auto divided = [a](int c) { return a == 0 ? 0 : std::min(255, (c * 255 + a / 2) / a); };
            reference.setPixel(x, y, qRgba(divided(qRed(p)), divided(qGreen(p)), divided(qBlue(p)), a));
        }
    const auto graphic = LoadBytes("jxl", codestream);
    EXPECT_TRUE(graphic->Transparent());
    // The library divides in floating point before it rounds.
    EXPECT_LE(MaxDifference(Raster(graphic).DecodeImage(0).Image, reference), 1);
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
