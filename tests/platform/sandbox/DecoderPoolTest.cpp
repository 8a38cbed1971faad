// SPDX-License-Identifier: GPL-2.0-or-later
// The decoder helpers: a decoder that crashes, hangs or asks for memory without bound is
// contained and the next picture decodes; a sealed decoder cannot open a path, make a socket,
// write a file or start a program, and its record says what it tried; every format gives the
// pixels its own decode gives in this process; the pool replaces a helper that died.

#include "Canvas.h"
#include "Exceptions.h"
#include "FormatFixtures.h"
#include "HostileFormat.h"
#include "RasterImage.h"
#include "SvgImage.h"
#include "TestSetup.h"
#include "sandbox/DecoderMessages_p.h"
#include "sandbox/DecoderPool.h"

#include <QColorSpace>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <functional>
#include <limits>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The tests' helper program runs for the test's life: the hostile format is registered here and
// there. Timeouts are short, so that a hang is seen soon.
struct PoolGuard {
    // The argument is how many helpers the pool keeps waiting. The last test passes 2 itself
    // because its counts depend on it; the others take the default.
    explicit PoolGuard(int warm = 2)
    {
        // The hostile format is registered before the pool starts, and the destructor undoes the
        // two steps in reverse, so it stays registered here for as long as the pool runs.
        THostileImage::Register();
        TDecoderPoolSettings settings;
        settings.Program = QStringLiteral(TEST_DECODER_PROGRAM);
        settings.Warm = warm;
        // The first test bounds a decode by this value, as 3000 + 2000 ms, and a header by the
        // next one, as 1000 + 2000 ms. A change to either timeout needs the same change there.
        settings.Timeout = 3s;
        settings.HeaderTimeout = 1s;
        // A shift by 20 multiplies by 1,048,576, so 768 gives 805,306,368 bytes. The widening
        // comes before the shift, so a larger figure such as 2048 would not overflow an int.
        settings.MemoryBytes = int64_t(768) << 20;
        TDecoderPool::Start(settings);
    }
    ~PoolGuard()
    {
        TDecoderPool::Stop();
        THostileImage::Unregister();
    }
    // The pointer is dereferenced unchecked, so this may be called only while a PoolGuard is
    // alive: after Start in the constructor and before Stop in the destructor.
    TDecoderPool& Pool() const { return *TDecoderPool::Running(); }
    // As a member it is built before the constructor's body runs and destroyed after the
    // destructor's body, so it encloses both the registration and the life of the pool.
    ImageFormatsGuard Formats;
};

// The command travels inside the picture's own bytes, after the format's mark, so Hostile("crash")
// loads "ZHOSTILE crash". Loading already reads the header and may throw from here; the pixels are
// asked for only by DecodeImage on the result.
std::unique_ptr<TRasterImage> Hostile(const QByteArray& command)
{
    std::unique_ptr<TGraphic> graphic = LoadBytes(QStringLiteral("zhostile"), "ZHOSTILE " + command);
    return std::unique_ptr<TRasterImage>(dynamic_cast<TRasterImage*>(graphic.release()));
}

// Each misbehaviour is followed at once by an ordinary decode through the same pool, which shows
// that the failure did not spoil the pool for the next caller.
TEST(DecoderPool, ADecoderThatCrashesHangsOrAllocatesWithoutBoundIsContained)
{
    const PoolGuard guard;
    struct Case {
        const char* Command;
        bool MayBeOutOfMemory; // a decoder that asks for too much may be told so, not killed
    };
    const Case cases[] = { { "crash", false }, { "hang", false }, { "allocate", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Command);
        // The count is taken before the load, so a helper started at any point of this case shows
        // up as an increase in the check at the end of the loop.
        const int started = guard.Pool().StartedCount();
        // The load stands outside the try block: for these three commands the header has to be
        // read without trouble, and only the decode may fail.
        const std::unique_ptr<TRasterImage> image = Hostile(c.Command);
        QElapsedTimer clock;
        // The clock starts after the load, so only the decode is measured against the longer
        // timeout.
        clock.start();
        try {
            // Returning normally is itself a failure. An exception of a type not caught below
            // leaves the loop and fails the test too.
            image->DecodeImage(0);
            ADD_FAILURE() << "decoded";
        } catch (const ESandboxFailure& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The picture could not be decoded safely: "))) << e.what();
        } catch (const EOutOfMemory&) {
            // Running out of memory is accepted for "allocate" alone; for "crash" or "hang" it
            // would mean that the wrong thing had happened.
            EXPECT_TRUE(c.MayBeOutOfMemory);
        }
        // The caller is answered within the timeout and a little more for the helper's end.
        EXPECT_LT(clock.elapsed(), 3000 + 2000);
        // The next picture decodes, in a helper that was waiting.
        const TImageFrame next = Hostile("solid")->DecodeImage(0);
        // One known pixel is enough to show that real picture data came back from the helper, not
        // merely that no exception was thrown.
        EXPECT_EQ(next.Image.pixel(1, 1), QColor(Qt::red).rgb());
        // A helper that reported the lack of memory may still be alive, in which case nothing had
        // to be started, so the count says nothing certain for "allocate".
        if (!c.MayBeOutOfMemory) {
            EXPECT_GT(guard.Pool().StartedCount(), started) << "the dead helper was replaced";
        }
    }
    // A header is given less time: it may be read on the window's thread.
    QElapsedTimer clock;
    clock.start();
    // The exception is expected from the load itself, with no call of DecodeImage, because the
    // header is read there.
    EXPECT_THROW(Hostile("hang in the header"), ESandboxFailure);
    EXPECT_LT(clock.elapsed(), 1000 + 2000);
}

TEST(DecoderPool, ASealedDecoderCannotOpenWriteConnectOrExecute)
{
    const PoolGuard guard;
    QTemporaryDir folder;
    const QString secret = folder.filePath(QStringLiteral("secret.txt"));
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's own");
    file.close();
    // The result is dropped on purpose. The record is compared as a whole below, so calls noted
    // before the probe, such as those of a helper starting up, must not be in it.
    guard.Pool().TakeTrappedCalls();

    // The path is sent as part of the command. The helper answers through the picture: pixel i of
    // the top row is black when attempt i was refused.
    const TImageFrame frame = Hostile("probe " + secret.toLocal8Bit())->DecodeImage(0);
    // The names are indexed by the probe's own numbering, so they must keep its order and be at
    // least ProbeAttempts long. They serve only the failure message.
    const char* attempts[] = { "open the file", "open /etc/passwd", "create a file", "make a socket", "start a program" };
    for (int i = 0; i < THostileImage::ProbeAttempts; ++i)
        EXPECT_EQ(qGray(frame.Image.pixel(i, 0)), 0) << attempts[i] << " succeeded";
    // This looks at the disk from the test's process, so it does not depend on what the helper
    // reported about itself.
    EXPECT_FALSE(QFile::exists(secret + QStringLiteral(".written")));

    // The record names what the decoder tried, and nothing else.
    const QStringList record = guard.Pool().TakeTrappedCalls();
    // List equality compares entry by entry, so the order of the attempts counts, and a missing,
    // repeated or extra call fails. The third entry is the attempt to create a file, recorded as
    // an open of the path with ".written" added.
    const QStringList expected { QStringLiteral("open ") + secret, QStringLiteral("open /etc/passwd"),
        QStringLiteral("open ") + secret + QStringLiteral(".written"), QStringLiteral("socket"),
        QStringLiteral("execve /bin/true") };
    EXPECT_EQ(record, expected);
}

// The same picture read in this process and in a helper: the same header, the same frames.
void ExpectSameDecode(const QString& extension, const QString& path)
{
    SCOPED_TRACE(path.toStdString());
    // An empty path means there is no picture to compare. The assertion returns from this function
    // only, so the caller's loop goes on to the next format.
    ASSERT_FALSE(path.isEmpty());
    std::unique_ptr<TGraphic> local;
    std::vector<TImageFrame> frames;
    {
        // The guard lives in its own block so that it is gone before PoolGuard below creates
        // another. All the frames are read here, before the pool starts, and only the header of
        // the local picture is used afterwards.
        const ImageFormatsGuard formats;
        local = LoadFile(extension, path);
        const std::unique_ptr<TFrameReader> reader = dynamic_cast<TRasterImage&>(*local).NewFrameReader();
        for (int i = 0; i < dynamic_cast<TRasterImage&>(*local).Info().Count; ++i)
            frames.push_back(reader->Read(i));
    }
    const auto& raster = dynamic_cast<TRasterImage&>(*local);

    const PoolGuard guard;
    std::unique_ptr<TGraphic> remote = LoadFile(extension, path);
    auto& sandboxed = dynamic_cast<TRasterImage&>(*remote);
    EXPECT_EQ(sandboxed.Info().Size, raster.Info().Size);
    EXPECT_EQ(sandboxed.Info().Count, raster.Info().Count);
    EXPECT_EQ(sandboxed.Info().Sequence, raster.Info().Sequence);
    EXPECT_EQ(sandboxed.Info().IccProfile, raster.Info().IccProfile);
    EXPECT_EQ(sandboxed.Info().Orientation, raster.Info().Orientation);
    const std::unique_ptr<TFrameReader> remoteReader = sandboxed.NewFrameReader();
    for (int i = 0; i < raster.Info().Count; ++i) {
        SCOPED_TRACE(i);
        // Frame 0 comes from DecodeImage and the others from the reader, so both routes are
        // compared. With three frames the reader is asked for 1 and then 2; it has to give frame 1
        // without having been asked for frame 0.
        const TImageFrame frame = i == 0 ? sandboxed.DecodeImage(0) : remoteReader->Read(i);
        EXPECT_EQ(frame.Image, frames[size_t(i)].Image);
        // QImage's equality does not take the colour space into account, so a profile lost on the
        // way from the helper would pass the line above.
        EXPECT_EQ(frame.Image.colorSpace(), frames[size_t(i)].Image.colorSpace());
        EXPECT_EQ(frame.Delay, frames[size_t(i)].Delay);
    }
    // The libraries may look for what they would like (the processors online, plugins), and are
    // refused; none looks for the user's files.
    const QStringList trapped = guard.Pool().TakeTrappedCalls();
    // The filter keeps the entries that contain the fixture folder's path. Other refused calls are
    // allowed, and the whole record is printed when the check fails.
    EXPECT_TRUE(trapped.filter(FixtureFolder()).isEmpty()) << trapped.join(u'\n').toStdString();
}

TEST(DecoderPool, EveryFormatDecodesAsInThisProcess)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "the shared photos are not there";
    const QString convert = QStringLiteral("/usr/bin/convert");
    // This is the photo scaled to fit within 48 by 30 pixels. It is the second picture of the gif
    // and the tif, so that these have more than one picture to read, of different sizes.
    const QString small = Made(QStringLiteral("sandbox-small.png"), convert, { photo, QStringLiteral("-resize"), QStringLiteral("48x30"), QStringLiteral("%out") });
    // "%out" marks where the path of the made file goes. The gif's delay of 20 is in hundredths of
    // a second, so each frame lasts 200 ms and the comparison of delays has a value other than
    // zero to work on.
    const struct {
        const char* Extension;
        QString Path;
    } cases[] = {
        { "png", photo },
        { "gif", Made(QStringLiteral("sandbox-anim.gif"), convert, { QStringLiteral("-delay"), QStringLiteral("20"), photo, small, QStringLiteral("%out") }) },
        { "webp", Made(QStringLiteral("sandbox.webp"), QStringLiteral("cwebp"), { QStringLiteral("-quiet"), photo, QStringLiteral("-o"), QStringLiteral("%out") }) },
        { "tif", Made(QStringLiteral("sandbox-pages.tif"), convert, { photo, small, QStringLiteral("%out") }) },
        { "tga", Made(QStringLiteral("sandbox.tga"), convert, { photo, QStringLiteral("%out") }) },
        { "heic", Made(QStringLiteral("sandbox.heic"), QStringLiteral("heif-enc"), { photo, QStringLiteral("-o"), QStringLiteral("%out") }) },
        { "avif", Made(QStringLiteral("sandbox.avif"), QStringLiteral("avifenc"), { QStringLiteral("-s"), QStringLiteral("10"), photo, QStringLiteral("%out") }) },
        { "jxl", Made(QStringLiteral("sandbox.jxl"), QStringLiteral("cjxl"), { photo, QStringLiteral("%out"), QStringLiteral("--quiet") }) },
    };
    // Each call starts and stops a pool of its own, so the record of refused calls read at its end
    // belongs to one format.
    for (const auto& c : cases)
        ExpectSameDecode(QString::fromLatin1(c.Extension), c.Path);
}

// What a picture's header says beyond its pixels, as a helper read it and as this process reads
// it: the metadata unit's facts, the format's name and the file's own texts.
void ExpectSameFacts(const TImageInfo& remote, const TImageInfo& local)
{
    const TMetadata& r = remote.Facts;
    const TMetadata& l = local.Facts;
    EXPECT_EQ(r.Error, l.Error);
    EXPECT_EQ(r.Orientation, l.Orientation);
    EXPECT_EQ(r.HasOrientation, l.HasOrientation);
    EXPECT_EQ(r.Exif.Present, l.Exif.Present);
    EXPECT_EQ(r.Exif.Make, l.Exif.Make);
    EXPECT_EQ(r.Exif.Model, l.Exif.Model);
    EXPECT_EQ(r.Exif.Lens, l.Exif.Lens);
    EXPECT_EQ(r.Exif.ExposureTime, l.Exif.ExposureTime);
    EXPECT_EQ(r.Exif.FNumber, l.Exif.FNumber);
    EXPECT_EQ(r.Exif.Iso, l.Exif.Iso);
    EXPECT_EQ(r.Exif.FocalLength, l.Exif.FocalLength);
    EXPECT_EQ(r.Exif.Flash, l.Exif.Flash);
    EXPECT_EQ(r.Exif.ExposureBias, l.Exif.ExposureBias);
    EXPECT_EQ(r.Exif.DateTaken, l.Exif.DateTaken);
    // QDateTime's equality compares instants: 14:03 at +03:00 equals 11:03 UTC. The offset is
    // therefore compared on its own, or a time moved to another zone would pass.
    EXPECT_EQ(r.Exif.DateTaken.offsetFromUtc(), l.Exif.DateTaken.offsetFromUtc());
    // This one is fatal because the block below dereferences both positions. If only one side had
    // a position, going on would read an empty optional.
    ASSERT_EQ(r.Exif.Gps.has_value(), l.Exif.Gps.has_value());
    if (l.Exif.Gps) {
        EXPECT_EQ(r.Exif.Gps->Latitude, l.Exif.Gps->Latitude);
        EXPECT_EQ(r.Exif.Gps->Longitude, l.Exif.Gps->Longitude);
        EXPECT_EQ(r.Exif.Gps->Altitude, l.Exif.Gps->Altitude);
    }
    EXPECT_EQ(r.Exif.Artist, l.Exif.Artist);
    EXPECT_EQ(r.Exif.UserComment, l.Exif.UserComment);
    EXPECT_EQ(r.Exif.XResolution, l.Exif.XResolution);
    EXPECT_EQ(r.ExifThumbnail, l.ExifThumbnail);
    EXPECT_EQ(r.Rating, l.Rating);
    EXPECT_EQ(r.Label, l.Label);
    EXPECT_EQ(r.LabelText, l.LabelText);
    EXPECT_EQ(r.Keywords, l.Keywords);
    EXPECT_EQ(r.Title, l.Title);
    EXPECT_EQ(r.Caption, l.Caption);
    EXPECT_EQ(r.Creator, l.Creator);
    EXPECT_EQ(r.Rights, l.Rights);
    EXPECT_EQ(r.HasXmp, l.HasXmp);
    EXPECT_EQ(r.HasIptc, l.HasIptc);
    // The format's name and the texts lie in the picture's info beside the metadata facts, so they
    // are compared from the two arguments directly.
    EXPECT_EQ(remote.Format, local.Format);
    EXPECT_EQ(remote.Texts, local.Texts);
}

TEST(DecoderPool, TheFactsOfEveryFormatCrossAsReadInThisProcess)
{
    QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("plain.png"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(qRgb(40, 90, 160));
    QImageWriter writer(plain);
    // The letter ş lies outside Latin-1, so a text that passed through an 8-bit Latin-1 step would
    // come back changed.
    writer.setText(QStringLiteral("Author"), QStringLiteral("Ayşe"));
    writer.setText(QStringLiteral("Comment"), QStringLiteral("Köprüden kule"));
    ASSERT_TRUE(writer.write(picture));
    // Every file is made from the one plain picture; the metadata is written into it afterwards,
    // the same for each format. "%in" and "%out" are replaced in the loop.
    const struct {
        const char* Name;
        const char* Program;
        QStringList Arguments;
    } formats[] = {
        { "facts.png", "/usr/bin/convert", { "%in", "%out" } },
        { "facts.tif", "/usr/bin/convert", { "%in", "%out" } },
        { "facts.webp", "cwebp", { "-quiet", "%in", "-o", "%out" } },
        { "facts.heic", "heif-enc", { "-q", "50", "%in", "-o", "%out" } },
        { "facts.avif", "avifenc", { "-s", "10", "%in", "%out" } },
        { "facts.jxl", "cjxl", { "%in", "%out", "--quiet" } },
    };
    // The "#" after Orientation makes exiftool take 6 as the raw number and not as a description.
    // Subject is given twice to make a list of two keywords, and the offset of +03:00 is 10,800
    // seconds.
    const QStringList tags = { "-Make=Zarvenko", "-Model=TZ-1", "-LensModel=50mm F1.8", "-Orientation#=6",
        "-DateTimeOriginal=2024:05:01 14:03:00", "-OffsetTimeOriginal=+03:00", "-ExposureTime=1/250", "-FNumber=2.8",
        "-ISO=400", "-GPSLatitude=41.0086", "-GPSLatitudeRef=N", "-GPSLongitude=28.9784", "-GPSLongitudeRef=W",
        "-GPSAltitude=35", "-Artist=Ayşe", "-XMP-xmp:Rating=4", "-XMP-xmp:Label=Purple", "-XMP-dc:Title=Galata",
        "-XMP-dc:Description=The tower from the bridge", "-XMP-dc:Subject=tower", "-XMP-dc:Subject=sea",
        "-XMP-dc:Creator=Ayşe Yılmaz" };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.Name);
        const QString path = folder.filePath(QString::fromLatin1(f.Name));
        // The replacement works in place, so it is done on a copy and the table keeps its
        // placeholders.
        QStringList arguments = f.Arguments;
        arguments.replaceInStrings(QStringLiteral("%in"), plain);
        arguments.replaceInStrings(QStringLiteral("%out"), path);
        QString output;
        // A tool that is missing or fails ends the whole test here, with its output in the
        // message; the formats after it are not tried.
        ASSERT_TRUE(RunTool(QString::fromLatin1(f.Program), arguments, &output)) << output.toStdString();
        // exiftool changes the file in place: "-overwrite_original" keeps it from leaving a backup
        // copy, "-m" lets it pass over minor errors, and "-q" keeps it quiet.
        ASSERT_TRUE(RunTool(QStringLiteral("exiftool"), QStringList { "-q", "-m", "-overwrite_original" } + tags + QStringList { path }, &output))
            << output.toStdString();
        const QString extension = QFileInfo(path).suffix();
        std::unique_ptr<TGraphic> local;
        {
            // The block ends this guard before the pool's own is made. The local picture outlives
            // it, since its info is needed for the comparison at the end.
            const ImageFormatsGuard formats;
            local = LoadFile(extension, path);
        }
        const PoolGuard guard;
        const std::unique_ptr<TGraphic> remote = LoadFile(extension, path);
        const TImageInfo& info = dynamic_cast<const TRasterImage&>(*remote).Info();
        // Two headers without any facts would be equal as well, so two known values are checked
        // first to show that the metadata was really read.
        EXPECT_EQ(info.Facts.Exif.Make, QStringLiteral("Zarvenko"));
        EXPECT_EQ(info.Facts.Rating, 4);
        ExpectSameFacts(info, dynamic_cast<const TRasterImage&>(*local).Info());
    }
}

// A helper's header is as hostile as the file it read: facts out of their range, or a message
// cut short, are refused as a reply that is not valid.
TEST(DecoderPool, FactsOutOfTheirRangeAreRefused)
{
    // This info is valid in every field, with a southern latitude, a negative altitude and a
    // rejected rating among its values. Each case below spoils one field of a copy, so a refusal
    // can come from that field alone.
    TImageInfo info;
    info.Size = QSize(4, 4);
    info.Facts.Orientation = 3;
    info.Facts.HasOrientation = true;
    info.Facts.Exif.Present = true;
    info.Facts.Exif.Make = QStringLiteral("Zarvenko");
    info.Facts.Exif.WhiteBalance = 1;
    info.Facts.Exif.DateTaken = QDateTime(QDate(2024, 5, 1), QTime(14, 3));
    info.Facts.Exif.Gps = TGpsPosition { -41.5, 28.25, -3.5 };
    info.Facts.ExifThumbnail = QByteArray("\xFF\xD8\xFF thumbnail");
    info.Facts.Rating = RejectedRating;
    info.Facts.Label = TColorLabel::Other;
    info.Facts.LabelText = QStringLiteral("Teal");
    info.Facts.Keywords = { QStringLiteral("tower"), QStringLiteral("sea") };
    info.Format = QStringLiteral("png");
    info.Texts = { { QStringLiteral("Author"), QStringLiteral("Ayşe") } };
    // The writer is used for spoilt infos too: it has to put a bad value on the wire without
    // objecting, since the refusal under test is the reader's.
    const auto written = [](const TImageInfo& i) {
        sandbox::TWireWriter writer;
        sandbox::WriteInfo(writer, i);
        return writer.Data();
    };
    {
        // The unspoilt info must cross unchanged first. Without this, a reader that refused
        // everything would pass all the checks below.
        sandbox::TWireReader reader(written(info));
        const TImageInfo read = sandbox::ReadInfo(reader);
        reader.End();
        ExpectSameFacts(read, info);
        // ExpectSameFacts does not compare the white balance, so it is checked here.
        EXPECT_EQ(read.Facts.Exif.WhiteBalance, 1);
        // The date was built without an offset and must come back as local time. Equality alone
        // would accept the same instant held in another time specification.
        EXPECT_EQ(read.Facts.Exif.DateTaken.timeSpec(), Qt::LocalTime);
    }
    // Exif orientations run from 1 to 8 and latitudes from -90 to 90, so 9 and 91 lie just
    // outside. The NaN matters because every ordered comparison with it is false: a check that
    // asks only whether a value is too small or too large would let it through.
    const struct {
        const char* Name;
        std::function<void(TImageInfo&)> Spoil;
    } cases[] = {
        { "rating", [](TImageInfo& i) { i.Facts.Rating = 6; } },
        { "label", [](TImageInfo& i) { i.Facts.Label = TColorLabel(200); } },
        { "orientation", [](TImageInfo& i) { i.Facts.Orientation = 9; } },
        { "latitude", [](TImageInfo& i) { i.Facts.Exif.Gps->Latitude = 91; } },
        { "altitude", [](TImageInfo& i) { i.Facts.Exif.Gps->Altitude = std::numeric_limits<double>::quiet_NaN(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh copy for each case keeps the earlier spoilings from adding up, which would hide
        // which field was refused.
        TImageInfo spoilt = info;
        c.Spoil(spoilt);
        sandbox::TWireReader reader(written(spoilt));
        EXPECT_THROW(sandbox::ReadInfo(reader), sandbox::EWire);
    }
    const QByteArray whole = written(info);
    // The message loses its last byte, its last four bytes, or half of itself: of 101 bytes, 100,
    // 97 or 51 would be left. The casts give the list a single element type, which a braced list
    // in a range loop needs.
    for (const qsizetype cut : { qsizetype(1), qsizetype(4), whole.size() / 2 }) {
        SCOPED_TRACE(cut);
        sandbox::TWireReader reader(whole.left(whole.size() - cut));
        // The exception has to come from ReadInfo itself; the end of the message is not asked for
        // here.
        EXPECT_THROW(sandbox::ReadInfo(reader), sandbox::EWire);
    }
}

// A drawing drawn by a helper at the size it is painted at, against the same drawing played here.
QImage Painted(TGraphic& graphic, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size and a format has undefined contents. Without this fill, the parts
    // the drawing leaves bare would differ at random between two calls.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    TCanvas canvas(painter);
    canvas.StretchDraw(Rect(0, 0, size.width(), size.height()), &graphic);
    return image;
}

TEST(DecoderPool, DrawingsAreDrawnAsInThisProcess)
{
    // The text makes the comparison depend on fonts as well: the helper has to find and draw the
    // same glyphs as this process.
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='80'>"
                           "<circle cx='40' cy='40' r='30' fill='teal'/>"
                           "<text x='60' y='60' font-family='DejaVu Sans' font-size='20'>Ag</text></svg>";
    // A picture the drawing names by its path is left out in the helper as in this process.
    QTemporaryDir folder;
    // The picture really exists and can be read, so its absence from the drawing cannot be put
    // down to a missing file.
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder.filePath(QStringLiteral("private.png"))));
    // The named picture would cover the whole drawing. The count of 1 in the table below stands
    // for this one image.
    const QByteArray naming = "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='80'>"
                              "<circle cx='40' cy='40' r='30' fill='teal'/><image x='0' y='0' width='120' height='80' href='"
        + folder.filePath(QStringLiteral("private.png")).toUtf8() + "'/></svg>";
    const QString metafiles = SharedFolder(QStringLiteral("testdata/metafiles/libuemf"));
    const struct {
        const char* Extension;
        QByteArray Bytes;
        int LeftOut;
    } cases[] = {
        { "svg", svg, 0 },
        { "svg", naming, 1 },
        { "emf", FixtureBytes(metafiles + QStringLiteral("/test_libuemf_ref.emf")), 0 },
        { "wmf", FixtureBytes(metafiles + QStringLiteral("/test_libuemf_ref.wmf")), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Extension);
        // The metafiles come from a shared folder and are passed over when they have no bytes; the
        // two SVG cases are written out above and run regardless.
        if (c.Bytes.isEmpty())
            continue;
        QImage local;
        QSize natural;
        {
            const ImageFormatsGuard formats;
            const std::unique_ptr<TGraphic> graphic = LoadBytes(QString::fromLatin1(c.Extension), c.Bytes);
            natural = QSize(graphic->Width(), graphic->Height());
            // The SVGs measure 120 by 80, so 300 by 200 enlarges them 2.5 times both ways. The
            // size painted at thus differs from the natural size, which a drawing made once at its
            // natural size and then stretched would not match.
            local = Painted(*graphic, QSize(300, 200));
        }
        const PoolGuard guard;
        const std::unique_ptr<TGraphic> graphic = LoadBytes(QString::fromLatin1(c.Extension), c.Bytes);
        EXPECT_EQ(QSize(graphic->Width(), graphic->Height()), natural);
        const QImage remote = Painted(*graphic, QSize(300, 200));
        // No tolerance is given: one pixel that differs at all fails the test, and the share of
        // differing pixels is then printed.
        EXPECT_EQ(MaxDifference(remote, local), 0) << ShareBeyond(remote, local, 0);
        // Only a TSvgImage can be asked for its count; for other graphics the cast gives null and
        // the check is skipped.
        if (const auto* drawing = dynamic_cast<const TSvgImage*>(graphic.get())) {
            EXPECT_EQ(drawing->LeftOut(), c.LeftOut) << "the status bar can say what was left out";
        }
    }
}

TEST(DecoderPool, HeadersThatAreNoPictureFailAsInThisProcess)
{
    const PoolGuard guard;
    // The pool is running, and still the error is EInvalidGraphic, where a header that hangs gives
    // ESandboxFailure. A caller can thus tell a bad file from a helper that failed.
    EXPECT_THROW(LoadBytes(QStringLiteral("png"), QByteArray("not a PNG at all")), EInvalidGraphic);
    // These are the first five letters of the mark that Hostile writes, so the header ends before
    // the mark is complete.
    EXPECT_THROW(LoadBytes(QStringLiteral("zhostile"), QByteArray("ZHOST")), EInvalidGraphic);
    EXPECT_THROW(LoadBytes(QStringLiteral("svg"), QByteArray("<svg")), EInvalidGraphic);
    // Two hundred bytes are more than an EMF header takes, so it is the contents that must be
    // refused and not merely the length.
    EXPECT_THROW(LoadBytes(QStringLiteral("emf"), QByteArray(200, '\1')), EInvalidGraphic);
}

TEST(DecoderPool, KeepsItsHelpersWarmAndReplacesOneThatDied)
{
    const PoolGuard guard(2);
    // Both counts are read straight after Start, with no waiting, so the pool must have accounted
    // for its helpers by the time Start returns.
    EXPECT_EQ(guard.Pool().IdleCount(), 2);
    EXPECT_EQ(guard.Pool().StartedCount(), 2);
    // Decodes one after the other take a helper that waits: none is started for them.
    for (int i = 0; i < 4; ++i)
        Hostile("solid")->DecodeImage(0);
    // Four decodes with two helpers leave the count at 2, so a helper must survive a successful
    // decode and go back to waiting.
    EXPECT_EQ(guard.Pool().StartedCount(), 2);
    EXPECT_THROW(Hostile("crash")->DecodeImage(0), ESandboxFailure);
    // There is no wait after the exception: by the time the caller has it, the replacement must
    // already count as idle. Two at the start and one for the crash make three started.
    EXPECT_EQ(guard.Pool().IdleCount(), 2);
    EXPECT_EQ(guard.Pool().StartedCount(), 3);
}

} // namespace
