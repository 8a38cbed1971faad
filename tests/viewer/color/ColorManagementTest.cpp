// SPDX-License-Identifier: GPL-2.0-or-later
// Converting a picture's colours from its embedded profile to the display's, against LittleCMS's
// own tools: transicc's exact floating-point conversion of each colour, and jpgicc's conversion
// of whole files. Profiles come from icc-profiles-free and Ghostscript's libgs-common, or are
// made here with LittleCMS for what those do not cover.

#include "color/ColorManagement.h"
#include "JPEGCmyk.h"
#include "JpegFixtures.h"
#include "JPEGImage.h"
#include "JPEGMetadata.h"

#include <lcms2.h>

#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace {

const QString IccFolder = QStringLiteral("/usr/share/color/icc/");

QByteArray Profile(const QString& name)
{
    const QByteArray bytes = FileBytes(IccFolder + name);
    if (bytes.isEmpty())
        ADD_FAILURE() << "missing profile " << name.toStdString() << " (packages icc-profiles-free, libgs-common)";
    return bytes;
}

// A profile file in a temporary folder, for the command-line tools.
QString SavedProfile(const QTemporaryDir& dir, const QByteArray& profile, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(profile);
    return path;
}

// transicc's conversion (floating point, clipped to the range) of each line of input values
// (0-255 for RGB and gray, percent for CMYK) to the display's RGB, 0-255.
QList<std::array<double, 3>> Transicc(const QString& in, const QString& out, const QList<QList<double>>& inputs)
{
    QStringList args { QStringLiteral("-n"), QStringLiteral("-s"), QStringLiteral("-t0"), QStringLiteral("-i") + in };
    if (!out.isEmpty())
        args << QStringLiteral("-o") + out;
    QByteArray lines;
    for (const QList<double>& values : inputs) {
        for (double v : values)
            lines += QByteArray::number(v, 'f', 4) + ' ';
        lines += '\n';
    }
    QList<std::array<double, 3>> results;
    for (const QByteArray& line : RunTool(QStringLiteral("transicc"), args, lines).split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 3)
            results.append({ fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble() });
    }
    if (results.size() != inputs.size())
        ADD_FAILURE() << "transicc (package liblcms2-utils) gave " << results.size() << " results for " << inputs.size();
    return results;
}

// The largest distance of a pixel's colour from transicc's, in steps of the rounded result.
int WorstStep(QRgb ours, const std::array<double, 3>& exact)
{
    return static_cast<int>(std::max({ std::abs(qRed(ours) - std::lround(exact[0])), std::abs(qGreen(ours) - std::lround(exact[1])),
        std::abs(qBlue(ours) - std::lround(exact[2])) }));
}

// Every mix of these levels, one pixel each, in a 24-bit image.
QImage ColourGrid()
{
    const int levels[] = { 0, 1, 3, 8, 17, 30, 50, 80, 110, 128, 150, 180, 205, 230, 250, 255 };
    QImage grid(64, 64, QImage::Format_BGR888);
    int i = 0;
    for (int r : levels)
        for (int g : levels)
            for (int b : levels) {
                grid.setPixel(i % 64, i / 64, qRgb(r, g, b));
                ++i;
            }
    return grid;
}

QImage Decoded(const QByteArray& jpeg, TJPEGPixelFormat format = Format24Bit)
{
    const auto stream = StreamOf(jpeg);
    TJPEGImage image;
    image.ReadFromStream(*stream);
    image.SetPixelFormat(format);
    return image.DecodedBitmap()->Image();
}

TPictureMetadata MetadataOf(const QByteArray& jpeg)
{
    return ReadPictureMetadata(reinterpret_cast<const uint8_t*>(jpeg.constData()), static_cast<size_t>(jpeg.size()));
}

QByteArray SavedToMemory(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(static_cast<qsizetype>(size), 0);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// An RGB profile whose curves do not start at zero light, which LittleCMS converts with black
// point compensation: the matrix-shaper fast path leaves it to LittleCMS.
QByteArray RaisedBlackProfile()
{
    const cmsCIExyY white { 0.3127, 0.3290, 1.0 };
    const cmsCIExyYTRIPLE primaries { { 0.68, 0.32, 1.0 }, { 0.265, 0.69, 1.0 }, { 0.15, 0.06, 1.0 } };
    // Y = (a X + b)^g + e above X = d, Y = c X + f below: here a gamma curve raised by e.
    const cmsFloat64Number parameters[7] = { 2.2, 0.95, 0.0, 0.0, 0.0, 0.02, 0.0 };
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 5, parameters);
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return SavedToMemory(profile);
}

// A device link from sRGB to sRGB: not a description of a device, so not a picture's profile.
QByteArray DeviceLinkProfile()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(srgb, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    cmsHPROFILE link = cmsTransform2DeviceLink(transform, 4.3, 0);
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    return SavedToMemory(link);
}

// LittleCMS's own conversion of 8-bit pixels (what jpgicc does), for comparison.
QImage LittleCms8Bit(const QImage& image, const QByteArray& picture, const QByteArray& display)
{
    cmsHPROFILE in = cmsOpenProfileFromMem(picture.constData(), static_cast<cmsUInt32Number>(picture.size()));
    cmsHPROFILE out = display.isEmpty() ? cmsCreate_sRGBProfile()
                                        : cmsOpenProfileFromMem(display.constData(), static_cast<cmsUInt32Number>(display.size()));
    cmsHTRANSFORM transform = cmsCreateTransform(in, TYPE_BGR_8, out, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
    QImage converted(image.size(), QImage::Format_BGR888);
    for (int y = 0; y < image.height(); ++y)
        cmsDoTransform(transform, image.constScanLine(y), converted.scanLine(y), static_cast<cmsUInt32Number>(image.width()));
    cmsDeleteTransform(transform);
    cmsCloseProfile(in);
    cmsCloseProfile(out);
    return converted;
}

int Step(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

} // namespace

// The fast path against transicc's exact result: every pixel within two steps, and no more pixels
// beyond one step than LittleCMS's own 8-bit conversion (what jpgicc does) has, or a thousandth
// (tabulated display curves cost a step here and there, in both).
TEST(ColorManagement, RgbProfilesAgreeWithLittleCms)
{
    struct TCase {
        const char* Picture;
        const char* Display; // empty for sRGB
        bool MatrixShaper;
    };
    const TCase cases[] = {
        { "compatibleWithAdobeRGB1998.icc", "", true },
        { "sRGB.icc", "compatibleWithAdobeRGB1998.icc", true },      // a display curve without a linear toe
        { "ghostscript/rommrgb.icc", "", true },                     // very wide gamut: large matrix terms
        { "LStar-RGB.icc", "ghostscript/esrgb.icc", true },          // L* curves, a tabulated display curve
        { "ghostscript/ps_rgb.icc", "ghostscript/a98.icc", true },   // version 4
        { "raised black", "", false },                               // LittleCMS's own path
    };
    const QImage grid = ColourGrid();
    const QImage before = grid.copy();
    QList<QList<double>> inputs;
    for (int i = 0; i < grid.width() * grid.height(); ++i) {
        const QRgb c = grid.pixel(i % 64, i / 64);
        inputs.append({ double(qRed(c)), double(qGreen(c)), double(qBlue(c)) });
    }
    QTemporaryDir dir;
    const TColorManager colors;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Picture);
        const QByteArray picture = c.MatrixShaper ? Profile(QString::fromLatin1(c.Picture)) : RaisedBlackProfile();
        const QByteArray display = *c.Display ? Profile(QString::fromLatin1(c.Display)) : QByteArray();
        const QImage shown = colors.ToDisplay(grid, picture, display);
        ASSERT_EQ(shown.format(), QImage::Format_BGR888);
        ASSERT_EQ(shown.size(), grid.size());
        EXPECT_EQ(colors.LastBuiltIsMatrixShaper(), c.MatrixShaper);
        const QImage littleCms = LittleCms8Bit(grid, picture, display);
        const QList<std::array<double, 3>> exact = Transicc(SavedProfile(dir, picture, QStringLiteral("in.icc")),
            display.isEmpty() ? QString() : SavedProfile(dir, display, QStringLiteral("out.icc")), inputs);
        ASSERT_EQ(exact.size(), inputs.size());
        // Pixels more than one step from the exact result, ours and LittleCMS's.
        int oursOff = 0, littleCmsOff = 0, worst = 0;
        for (int i = 0; i < exact.size(); ++i) {
            const QPoint at(i % 64, i / 64);
            const int step = WorstStep(shown.pixel(at), exact[i]);
            worst = std::max(worst, step);
            oursOff += step > 1;
            littleCmsOff += WorstStep(littleCms.pixel(at), exact[i]) > 1;
        }
        if (c.MatrixShaper) {
            EXPECT_LE(worst, 2);
            EXPECT_LE(oursOff, std::max(littleCmsOff, int(exact.size() / 1000)));
        } else {
            // LittleCMS's own path: its result exactly, however far from the exact one its
            // interpolated tables are (up to ten steps for out-of-gamut colours here).
            EXPECT_EQ(shown, littleCms);
        }
    }
    EXPECT_EQ(grid, before);
}

TEST(ColorManagement, WideGamutPhotoAgainstJpgicc)
{
    // jpgicc writes its result as a JPEG again (at quality 100 here), which may move a value by
    // one more step; transicc above holds the conversion itself to one step.
    const QString adobe = IccFolder + QStringLiteral("compatibleWithAdobeRGB1998.icc");
    const QByteArray photo = WithExiftoolProfile(
        Cjpeg(TestPicture(96, 64), { QStringLiteral("-quality"), QStringLiteral("100"), QStringLiteral("-sample"), QStringLiteral("1x1") }),
        adobe);
    const TPictureMetadata metadata = MetadataOf(photo);
    ASSERT_EQ(metadata.IccProfile, Profile(QStringLiteral("compatibleWithAdobeRGB1998.icc")));
    EXPECT_EQ(TColorManager::ProfileName(metadata.IccProfile), QStringLiteral("Compatible with Adobe RGB (1998)"));

    QTemporaryDir dir;
    const QString in = SavedProfile(dir, photo, QStringLiteral("in.jpg"));
    const QString out = dir.filePath(QStringLiteral("out.jpg"));
    QProcess::execute(QStringLiteral("jpgicc"), { QStringLiteral("-q100"), in, out });
    const QImage reference = Decoded(FileBytes(out));
    ASSERT_FALSE(reference.isNull()) << "jpgicc (package liblcms2-utils) failed";

    const TColorManager colors;
    const QImage shown = colors.ToDisplay(Decoded(photo), metadata.IccProfile, {});
    ASSERT_EQ(shown.size(), reference.size());
    int worst = 0;
    int64_t total = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int i = 0; i < shown.width() * 3; ++i) {
            const int d = std::abs(shown.constScanLine(y)[i] - reference.constScanLine(y)[i]);
            worst = std::max(worst, d);
            total += d;
        }
    EXPECT_LE(worst, 2);
    EXPECT_LT(double(total) / (shown.width() * shown.height() * 3), 0.5);
    // Without the profile the picture would differ from jpgicc's by far more.
    EXPECT_GT(std::abs(Decoded(photo).pixelColor(90, 2).green() - reference.pixelColor(90, 2).green()), 5);
}

TEST(ColorManagement, EightBitAndGrayPicturesConvertTheirColourTable)
{
    const TColorManager colors;
    QTemporaryDir dir;
    const QByteArray adobe = Profile(QStringLiteral("compatibleWithAdobeRGB1998.icc"));
    const QByteArray gray = Profile(QStringLiteral("ghostscript/sgray.icc"));

    // The colour table of an 8-bit decode goes through the same conversion as 24-bit pixels; the
    // indices stay.
    const QImage indexed = Decoded(Cjpeg(TestPicture(48, 32)), Format8Bit);
    ASSERT_EQ(indexed.format(), QImage::Format_Indexed8);
    const QImage shown = colors.ToDisplay(indexed, adobe, {});
    ASSERT_EQ(shown.format(), QImage::Format_Indexed8);
    for (int y = 0; y < indexed.height(); ++y)
        ASSERT_EQ(std::memcmp(shown.constScanLine(y), indexed.constScanLine(y), indexed.width()), 0);
    QImage tableAsPixels(indexed.colorCount(), 1, QImage::Format_BGR888);
    for (int i = 0; i < indexed.colorCount(); ++i)
        tableAsPixels.setPixel(i, 0, indexed.color(i));
    const QImage tableShown = colors.ToDisplay(tableAsPixels, adobe, {});
    for (int i = 0; i < indexed.colorCount(); ++i)
        EXPECT_EQ(shown.color(i), tableShown.pixel(i, 0)) << i;

    // Gray levels through a gray profile (an 8-bit gray decode, and Grayscale8), against transicc.
    QList<QList<double>> levels;
    for (int v = 0; v < 256; ++v)
        levels.append(QList<double> { double(v) });
    const QList<std::array<double, 3>> exact = Transicc(SavedProfile(dir, gray, QStringLiteral("gray.icc")), QString(), levels);
    ASSERT_EQ(exact.size(), 256);
    QImage ramp(256, 2, QImage::Format_Grayscale8);
    for (int v = 0; v < 256; ++v)
        ramp.setPixel(v, 0, v), ramp.setPixel(v, 1, 255 - v);
    const QImage grayDecode = Decoded(Cjpeg(TestPicture(48, 32), { QStringLiteral("-grayscale") }));
    for (const QImage& image : { ramp, grayDecode }) {
        SCOPED_TRACE(image.format());
        const QImage converted = colors.ToDisplay(image, gray, {});
        ASSERT_EQ(converted.format(), QImage::Format_Indexed8);
        EXPECT_EQ(std::memcmp(converted.constScanLine(1), image.constScanLine(1), image.width()), 0);
        for (int i = 0; i < converted.colorCount(); ++i) {
            const int level = image.format() == QImage::Format_Indexed8 ? qGreen(image.color(i)) : i;
            EXPECT_LE(WorstStep(converted.color(i), exact[level]), 1) << i;
        }
    }
    // Grayscale8 under a colour profile: each level as the neutral colour of that level.
    const QImage neutral = colors.ToDisplay(ramp, adobe, {});
    QImage neutralPixels(256, 1, QImage::Format_BGR888);
    for (int v = 0; v < 256; ++v)
        neutralPixels.setPixel(v, 0, qRgb(v, v, v));
    const QImage neutralShown = colors.ToDisplay(neutralPixels, adobe, {});
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(neutral.color(v), neutralShown.pixel(v, 0)) << v;
}

// The other formats' decodes come in four byte orders, with alpha or without: each pixel's colour
// converts as the same colour of a 24-bit picture does, its alpha stays.
TEST(ColorManagement, PixelsOfEveryLayoutConvertAlikeAndKeepTheirAlpha)
{
    const TColorManager colors;
    const QByteArray adobe = Profile(QStringLiteral("compatibleWithAdobeRGB1998.icc"));
    QImage picture = TestPicture(40, 20).convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(x, 3, qRgba(10 * x % 256, 200, 30, x * 6)); // a row of all alphas
    const QImage expected = colors.ToDisplay(picture.convertToFormat(QImage::Format_BGR888), adobe, {});
    for (const QImage::Format format : { QImage::Format_RGB888, QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGBA8888 }) {
        SCOPED_TRACE(format);
        const QImage image = picture.convertToFormat(format);
        const QImage shown = colors.ToDisplay(image, adobe, {});
        ASSERT_EQ(shown.format(), format);
        ASSERT_NE(shown.constBits(), image.constBits());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb colour = shown.pixel(x, y);
                ASSERT_EQ(colour & 0xffffff, expected.pixel(x, y) & 0xffffff) << x << ", " << y;
                ASSERT_EQ(qAlpha(colour), qAlpha(image.pixel(x, y)));
            }
    }
}

TEST(ColorManagement, PicturesLeftAloneComeBackWithoutACopy)
{
    const QByteArray adobe = Profile(QStringLiteral("compatibleWithAdobeRGB1998.icc"));
    const QByteArray cmyk = Profile(QStringLiteral("ghostscript/default_cmyk.icc"));
    struct TCase {
        const char* Name;
        QImage::Format Format;
        QByteArray Picture;
        QByteArray Display;
    };
    const TCase cases[] = {
        { "no profile", QImage::Format_BGR888, {}, {} },
        { "the display's own profile", QImage::Format_BGR888, adobe, adobe },
        { "garbage", QImage::Format_BGR888, QByteArray(600, 'x'), {} },
        { "a real profile cut short", QImage::Format_BGR888, adobe.left(200), {} },
        { "a header that claims more than it holds", QImage::Format_BGR888, adobe.left(128) + QByteArray(4, char(0xFF)), {} },
        { "CMYK profile on colour pixels", QImage::Format_BGR888, cmyk, {} },
        { "gray profile on colour pixels", QImage::Format_BGR888, Profile(QStringLiteral("Gray.icc")), {} },
        { "device link", QImage::Format_BGR888, DeviceLinkProfile(), {} },
        { "Lab colour space", QImage::Format_BGR888, Profile(QStringLiteral("ITULab.icc")), {} },
        { "a format it does not take", QImage::Format_ARGB32_Premultiplied, adobe, {} },
    };
    const TColorManager colors;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage image = TestPicture(20, 10).convertToFormat(c.Format);
        const QImage shown = colors.ToDisplay(image, c.Picture, c.Display);
        EXPECT_EQ(shown.constBits(), image.constBits());
        if (c.Picture != cmyk) {
            EXPECT_TRUE(colors.CmykToDisplay(InkBlocks(8, 8), c.Picture, c.Display).isNull());
        }
    }
    // A display profile that cannot be used counts as sRGB.
    const QImage picture = TestPicture(20, 10).convertToFormat(QImage::Format_BGR888);
    EXPECT_EQ(colors.ToDisplay(picture, adobe, QByteArray(300, 'y')), colors.ToDisplay(picture, adobe, {}));
    EXPECT_EQ(colors.ToDisplay(picture, adobe, cmyk), colors.ToDisplay(picture, adobe, {}));
    EXPECT_TRUE(TColorManager::ProfileName(QByteArray(600, 'x')).isEmpty());
}

TEST(ColorManagement, CmykThroughItsProfile)
{
    const QByteArray profile = Profile(QStringLiteral("ghostscript/default_cmyk.icc"));
    const QImage ink = InkBlocks(64, 32);
    const QByteArray adobe = CmykJpeg(ink, isAdobeInverted, false, profile);
    const TPictureMetadata metadata = MetadataOf(adobe);
    ASSERT_EQ(metadata.ColorModel, cmCMYK);
    ASSERT_EQ(metadata.IccProfile, profile);

    const TColorManager colors;
    const QImage shown = colors.CmykToDisplay(DecodeCmykSamples(reinterpret_cast<const uint8_t*>(adobe.constData()), adobe.size(), ScaleFull),
        metadata.IccProfile, {});
    ASSERT_EQ(shown.format(), QImage::Format_BGR888);
    ASSERT_EQ(shown.size(), ink.size());
    // The same inks stored without inversion show the same.
    const QByteArray plain = CmykJpeg(ink, isPlain, false, profile);
    EXPECT_EQ(colors.CmykToDisplay(DecodeCmykSamples(reinterpret_cast<const uint8_t*>(plain.constData()), plain.size(), ScaleFull), profile, {}),
        shown);

    QList<QPoint> centres;
    for (int y = 4; y < ink.height(); y += 8)
        for (int x = 4; x < ink.width(); x += 8)
            centres.append(QPoint(x, y));
    QTemporaryDir dir;
    // Each block against jpgicc's conversion of the whole file through the embedded profile (the
    // file it writes is a JPEG again, at quality 100, which may move a value by a step).
    const QString out = dir.filePath(QStringLiteral("out.jpg"));
    QProcess::execute(QStringLiteral("jpgicc"), { QStringLiteral("-q100"), SavedProfile(dir, adobe, QStringLiteral("in.jpg")), out });
    const QImage reference = Decoded(FileBytes(out));
    ASSERT_EQ(reference.size(), shown.size());
    int farthest = 0;
    for (const QPoint& centre : centres)
        farthest = std::max(farthest, Step(shown.pixel(centre), reference.pixel(centre)));
    EXPECT_LE(farthest, 2);
}

TEST(ColorManagement, ConversionsAreCachedAndSharedAcrossThreads)
{
    const QByteArray adobe = Profile(QStringLiteral("compatibleWithAdobeRGB1998.icc"));
    const QByteArray prophoto = Profile(QStringLiteral("ghostscript/rommrgb.icc"));
    const QByteArray srgb = Profile(QStringLiteral("sRGB.icc"));
    // Large enough to be split between two threads.
    const QImage large = TestPicture(1024, 512).convertToFormat(QImage::Format_BGR888);

    const TColorManager one(1, 2);
    const TColorManager two(2, 2);
    const QImage reference = one.ToDisplay(large, adobe, {});
    EXPECT_EQ(two.ToDisplay(large, adobe, {}), reference);
    // Equal bytes in another array find the same conversion.
    EXPECT_EQ(two.ToDisplay(large, QByteArray(adobe.constData(), adobe.size()), {}), reference);
    EXPECT_EQ(two.ConversionsBuilt(), 1);

    // Several threads at once with a new profile: built once, every result the same.
    QImage results[4];
    std::vector<std::thread> threads;
    for (QImage& result : results)
        threads.emplace_back([&] { result = two.ToDisplay(large, prophoto, {}); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(two.ConversionsBuilt(), 2);
    for (const QImage& result : results)
        EXPECT_EQ(result, one.ToDisplay(large, prophoto, {}));

    // Two pairs are kept: a third pushes out the least recently used.
    two.ToDisplay(large, srgb, {});
    EXPECT_EQ(two.ConversionsBuilt(), 3);
    two.ToDisplay(large, prophoto, {});
    EXPECT_EQ(two.ConversionsBuilt(), 3);
    two.ToDisplay(large, adobe, {});
    EXPECT_EQ(two.ConversionsBuilt(), 4);
    // The same picture profile to another display is another pair.
    two.ToDisplay(large, adobe, prophoto);
    EXPECT_EQ(two.ConversionsBuilt(), 5);
}
