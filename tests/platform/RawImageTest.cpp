// SPDX-License-Identifier: GPL-2.0-or-later
// Camera RAW files through LibRaw, on DNG files made by the tests' writer (every part known) and
// on the shared corpus of stripped and hostile camera files: the facts of the header, the
// embedded preview against dcraw -e, the development against LibRaw's dcraw_emu with the same
// settings, progress and cancelling, the refusals, and the same in a decoder helper.

#include "DngWriter.h"
#include "Exceptions.h"
#include "FileFormats.h"
#include "FormatFixtures.h"
#include "PlatformGuards.h"
#include "RawImage.h"
#include "TestSetup.h"
#include "Streams.h"
#include "sandbox/DecoderPool.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

std::unique_ptr<TRawImage> LoadRaw(const QByteArray& bytes, const QString& extension = QStringLiteral("dng"))
{
    std::unique_ptr<TGraphic> graphic = LoadBytes(extension, bytes);
    return std::unique_ptr<TRawImage>(dynamic_cast<TRawImage*>(graphic.release()));
}

QString Write(const QString& name, const QByteArray& bytes)
{
    const QString path = FixtureFolder() + u'/' + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// A DNG of 96 x 64 sensor samples with a 96 x 64 preview and a 24 x 16 thumbnail.
TDngFile WithPreview()
{
    TDngFile file;
    file.RawSize = QSize(96, 64);
    file.Preview = CameraJpeg(QuarterPicture(QSize(96, 64)));
    file.Thumbnail = CameraJpeg(QuarterPicture(QSize(24, 16)));
    return file;
}

// The helpers of the tests' decoder program, for the test's life.
struct RawPoolGuard {
    RawPoolGuard()
    {
        TDecoderPoolSettings settings;
        settings.Program = QStringLiteral(TEST_DECODER_PROGRAM);
        settings.Warm = 1;
        settings.Timeout = 10s;
        settings.DevelopTimeout = 20s;
        settings.MemoryBytes = int64_t(1536) << 20;
        TDecoderPool::Start(settings);
    }
    ~RawPoolGuard() { TDecoderPool::Stop(); }
};

} // namespace

TEST(RawImage, EveryRawExtensionHasARawClassNamedForItsMaker)
{
    const ImageFormatsGuard formats;
    for (const TRawFormat& format : RawFormats()) {
        SCOPED_TRACE(format.Extension);
        const auto graphicClass = TFileFormatsList::Instance().FindExtension(QString::fromLatin1(format.Extension).toUpper());
        ASSERT_TRUE(graphicClass);
        EXPECT_TRUE(graphicClass->Info->InheritsFrom(TRawImage::StaticClassInfo()));
    }
    EXPECT_TRUE(GraphicFilter(TGraphic::StaticClassInfo()).contains(QStringLiteral("|Adobe DNG Images (*.dng)|*.dng|Canon RAW Images (*.cr2)|*.cr2|")));
}

TEST(RawImage, ReadsTheHeaderAsWrittenAndTheOrientationAsExifHasIt)
{
    const ImageFormatsGuard formats;
    for (const int orientation : { 1, 2, 3, 4, 5, 6, 7, 8 }) {
        SCOPED_TRACE(orientation);
        TDngFile file = WithPreview();
        file.Orientation = orientation;
        file.WhiteLevel = 16383;
        const std::unique_ptr<TRawImage> raw = LoadRaw(DngBytes(file));
        const TRawFacts& facts = raw->Facts();
        EXPECT_EQ(facts.Orientation, orientation);
        EXPECT_EQ(facts.RawSize, QSize(96, 64));
        EXPECT_EQ(facts.ImageSize, QSize(96, 64)) << "the picture is developed unturned";
        EXPECT_EQ(QSize(raw->Width(), raw->Height()), QSize(96, 64));
        EXPECT_EQ(facts.BitsPerSample, 14);
        EXPECT_EQ(facts.Make, QStringLiteral("Zarvenko"));
        EXPECT_EQ(facts.Model, QStringLiteral("Test Camera"));
        EXPECT_EQ(facts.PreviewFormat, rpJpeg);
        EXPECT_EQ(facts.PreviewSize, QSize(96, 64)) << "the larger of the two embedded JPEGs";
        EXPECT_TRUE(facts.HalfSize);
    }
}

TEST(RawImage, ThePreviewIsTheBytesDcrawExtracts)
{
    const ImageFormatsGuard formats;
    const TDngFile file = WithPreview();
    const QString path = Write(QStringLiteral("preview.dng"), DngBytes(file));
    QString output;
    ASSERT_TRUE(RunTool(QStringLiteral("dcraw"), { QStringLiteral("-e"), path }, &output)) << output.toStdString();
    const QByteArray extracted = FixtureBytes(FixtureFolder() + QStringLiteral("/preview.thumb.jpg"));

    const TRawPreview preview = LoadRaw(FixtureBytes(path))->Preview();
    EXPECT_EQ(preview.Jpeg, extracted);
    EXPECT_EQ(preview.Jpeg, file.Preview);
    EXPECT_TRUE(preview.Bitmap.isNull());
}

TEST(RawImage, AFileWithoutAPreviewHasNone)
{
    const ImageFormatsGuard formats;
    const std::unique_ptr<TRawImage> raw = LoadRaw(DngBytes(TDngFile()));
    EXPECT_EQ(raw->Facts().PreviewFormat, rpNone);
    EXPECT_TRUE(raw->Preview().IsEmpty());
}

// dcraw_emu with the settings of a development: the camera's white balance (-w), not turned
// (-t 0), sRGB and 8 bits (its defaults); -h for half size. The same LibRaw gives the same
// pixels: the tolerance of one level allows for a rounding in another build of it.
TEST(RawImage, DevelopsAsDcrawEmuDoesWithTheSameSettings)
{
    const ImageFormatsGuard formats;
    TDngFile file;
    file.RawSize = QSize(120, 80);
    file.Orientation = 6;
    const QString path = Write(QStringLiteral("develop.dng"), DngBytes(file));
    const std::unique_ptr<TRawImage> raw = LoadRaw(FixtureBytes(path));
    const struct {
        TRawDevelopment How;
        QStringList Options;
        QSize Size;
    } cases[] = {
        { rdFull, { QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("0") }, QSize(120, 80) },
        { rdHalf, { QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-h") }, QSize(60, 40) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Options.join(u' ').toStdString());
        const QString out = FixtureFolder() + QStringLiteral("/developed.ppm");
        QString output;
        ASSERT_TRUE(RunTool(QStringLiteral("dcraw_emu"), c.Options + QStringList { QStringLiteral("-Z"), out, path }, &output))
            << output.toStdString();
        const QImage expected = ReadNetpbm(out);
        const QImage developed = raw->Develop(c.How);
        EXPECT_EQ(developed.format(), QImage::Format_RGB888);
        EXPECT_EQ(developed.size(), c.Size);
        EXPECT_LE(MaxDifference(developed, expected), 1);
    }
    // The bands of the scene come out red, green and blue, each its own channel's strongest:
    // the sensor's samples were interpolated and coloured, not shown as they are.
    const QImage developed = raw->Develop(rdHalf);
    const QRgb red = developed.pixel(5, 30), green = developed.pixel(30, 30), blue = developed.pixel(55, 30);
    EXPECT_GT(qRed(red), std::max(qGreen(red), qBlue(red)));
    EXPECT_GT(qGreen(green), std::max(qRed(green), qBlue(green)));
    EXPECT_GT(qBlue(blue), std::max(qRed(blue), qGreen(blue)));
}

TEST(RawImage, ADevelopmentReportsItsProgressAndCanBeCancelled)
{
    const ImageFormatsGuard formats;
    const std::unique_ptr<TRawImage> raw = LoadRaw(DngBytes(TDngFile()));
    std::vector<int> seen;
    raw->Develop(rdFull, [&](int percent) {
        seen.push_back(percent);
        return true;
    });
    ASSERT_GE(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LE(seen.back(), 100);

    int calls = 0;
    EXPECT_THROW(raw->Develop(rdFull, [&](int) { return ++calls < 2; }), EAbort);
    EXPECT_EQ(calls, 2);
    // An exception of the handler's own comes out as it was, past LibRaw.
    EXPECT_THROW(raw->Develop(rdFull, [](int) -> bool { throw EInvalidGraphicOperation(QStringLiteral("stop")); }),
        EInvalidGraphicOperation);
}

TEST(RawImage, RefusesWhatIsNoRawAndWhatPassesTheLimitsBeforeAllocating)
{
    const ImageFormatsGuard formats;
    const QByteArray good = DngBytes(TDngFile());
    const struct {
        const char* Name;
        QByteArray Bytes;
    } refused[] = {
        { "text", QByteArrayLiteral("this is no camera file at all, only words") },
        { "the TIFF header alone", good.left(8) },
        { "cut in its first IFD", good.left(40) },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Name);
        try {
            LoadRaw(c.Bytes);
            ADD_FAILURE() << "read";
        } catch (const EInvalidGraphic& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("RAW: "))) << e.Message().toStdString();
            EXPECT_GT(e.Message().size(), 6);
        }
    }
    EXPECT_THROW(LoadRaw(QByteArray()), EInvalidGraphic);

    // A Phase One header whose count of entries LibRaw 0.20 would read for minutes (a finding of
    // the fuzz program, behind its two control bytes): the reads are bounded, the file refused.
    const QByteArray counted = FixtureBytes(QStringLiteral(PROJECT_SOURCE_DIR "/fuzz/regressions/picture/raw-phase-one-entries-counted-for-minutes")).mid(2);
    ASSERT_FALSE(counted.isEmpty());
    try {
        LoadRaw(counted);
        ADD_FAILURE() << "read";
    } catch (const EInvalidGraphic& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("RAW: "))) << e.Message().toStdString();
    }

    // A sensor of 1024 x 1024 samples needs 2 MiB before it is developed: over a limit of 1 MiB
    // the development is refused before LibRaw unpacks, while the header still reads.
    TDngFile large;
    large.RawSize = QSize(1024, 1024);
    const std::unique_ptr<TRawImage> raw = LoadRaw(DngBytes(large));
    {
        const MaxBytesGuard limit(int64_t(1) << 20);
        EXPECT_THROW(raw->Develop(rdFull), EOutOfMemory);
        EXPECT_THROW(raw->Develop(rdHalf), EOutOfMemory);
    }
    EXPECT_EQ(raw->Develop(rdHalf).size(), QSize(512, 512));
}

// Real containers of many makers whose image data was cut out, and files made to crash
// metadata readers: each gives its facts or a clear error, never a crash or a hang, and none
// develops into a picture it does not hold.
TEST(RawImage, TheCorpusOfStrippedAndHostileFilesGivesFactsOrClearErrors)
{
    const QString folder = SharedFolder(QStringLiteral("testdata/raw"));
    if (folder.isEmpty())
        GTEST_SKIP() << "the shared RAW corpus is not there";
    const ImageFormatsGuard formats;
    int read = 0, files = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString extension = QFileInfo(path).suffix();
        if (!IsRawExtension(extension))
            continue;
        SCOPED_TRACE(path.toStdString());
        ++files;
        try {
            const std::unique_ptr<TRawImage> raw = LoadRaw(FixtureBytes(path), extension);
            ++read;
            EXPECT_FALSE(raw->Facts().ImageSize.isEmpty());
            try {
                raw->Preview();
            } catch (const EInvalidGraphic& e) {
                EXPECT_TRUE(e.Message().startsWith(QStringLiteral("RAW: "))) << e.Message().toStdString();
            }
            if (path.contains(QStringLiteral("/stripped/"))) {
                EXPECT_ANY_THROW(raw->Develop(rdHalf)) << "its image data was cut out";
            }
        } catch (const EInvalidGraphic& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("RAW: "))) << e.Message().toStdString();
        } catch (const EOutOfMemory&) {
        }
    }
    EXPECT_GE(files, 30);
    EXPECT_GE(read, 8) << "most of the stripped files' headers read";
}

// In a decoder helper: the same facts, preview and development as here; progress comes back
// as the helper develops, and a cancel ends the helper while the next picture still decodes.
TEST(RawImage, DecodesInAHelperAsInThisProcess)
{
    const ImageFormatsGuard formats;
    TDngFile file = WithPreview();
    file.Orientation = 8;
    const QByteArray bytes = DngBytes(file);
    const std::unique_ptr<TRawImage> local = LoadRaw(bytes);
    const QImage localDeveloped = local->Develop(rdFull);

    const RawPoolGuard pool;
    const std::unique_ptr<TRawImage> remote = LoadRaw(bytes);
    EXPECT_EQ(remote->Facts().Orientation, 8);
    EXPECT_EQ(remote->Facts().RawSize, local->Facts().RawSize);
    EXPECT_EQ(remote->Facts().PreviewSize, local->Facts().PreviewSize);
    EXPECT_EQ(remote->Facts().Model, local->Facts().Model);
    EXPECT_EQ(remote->Preview().Jpeg, file.Preview);
    {
        // The bytes mapped from the helpers' file outlive the image they were read for in its
        // copies, and are written back as read.
        std::unique_ptr<TRawImage> original = LoadRaw(bytes);
        TDngImage copy;
        copy.CopyFrom(original.get());
        original.reset();
        EXPECT_EQ(copy.Preview().Jpeg, file.Preview);
        TMemoryStream written;
        copy.WriteToStream(written);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(written.Memory()), qsizetype(written.Size())), bytes);
    }
    std::vector<int> seen;
    EXPECT_EQ(remote->Develop(rdFull, [&](int percent) {
        seen.push_back(percent);
        return true;
    }), localDeveloped);
    EXPECT_GE(seen.size(), 3u);

    EXPECT_THROW(remote->Develop(rdFull, [](int percent) { return percent < 10; }), EAbort);
    EXPECT_EQ(remote->Develop(rdHalf).size(), QSize(48, 32)) << "a fresh helper develops after the cancel";
    EXPECT_EQ(TDecoderPool::Running()->TakeTrappedCalls(), QStringList()) << "LibRaw needs nothing the seal traps";

    try {
        LoadRaw(QByteArrayLiteral("no camera file"));
        ADD_FAILURE() << "read";
    } catch (const EInvalidGraphic& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("RAW: "))) << e.Message().toStdString();
    }
}
