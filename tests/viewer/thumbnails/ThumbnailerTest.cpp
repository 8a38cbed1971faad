// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's thumbnailer, run as a file manager runs it: the built program in a process of its
// own, in the C locale, without a display. A thumbnail must be the picture the viewer's grid
// shows, written whole; a picture that cannot be read, or a thumbnail that cannot be written,
// must end with a reason and leave nothing in the output's folder; a wrong command line ends
// with the usage line.

#include "thumbnails/ThumbnailMaker.h"

#include "JpegFixtures.h"
#include "TestSetup.h"
#include "ViewerFixtures.h"
#include "color/ColorManagement.h"
#include "files/FileFixtures.h"

#include "DngWriter.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QUrl>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <zlib.h>

namespace {

struct TRun {
    int ExitCode = -1;
    QString Errors; // the standard error output
};

TRun RunThumbnailer(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A platform the session names must not stop a thumbnailer that has no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(THUMBNAILER_PROGRAM), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return { process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError()) };
}

QStringList FilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

// A PNG chunk: its length, its type, its data, the CRC-32 of type and data.
QByteArray PngChunk(const QByteArray& type, const QByteArray& data)
{
    const QByteArray body = type + data;
    QByteArray chunk(4, Qt::Uninitialized);
    qToBigEndian(quint32(data.size()), chunk.data());
    QByteArray crc(4, Qt::Uninitialized);
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc.data());
    return chunk + body + crc;
}

// The header of an RGB PNG of 20,000 x 20,000 pixels (1.5 GiB decoded) and a little of its data:
// a thumbnailer that reads no more than the header must refuse it.
QByteArray HugePngHeader()
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(20000), header.data());
    qToBigEndian(quint32(20000), header.data() + 4);
    header[8] = 8; // bits a sample
    header[9] = 2; // RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", QByteArray::fromHex("789c030000000001"))
        + PngChunk("IEND", {});
}

} // namespace

TEST(Thumbnailer, WritesTheGridsPictureOrSaysWhyNot)
{
    QTemporaryDir folder;
    const auto in = [&](const QString& name) { return folder.filePath(name); };
    QDir(folder.path()).mkdir(QStringLiteral("out"));
    const QString output = folder.filePath(QStringLiteral("out/thumbnail.png"));

    const QByteArray jpeg = Cjpeg(TestPicture(1200, 900));
    WriteText(in(QStringLiteral("photo.jpg")), jpeg);
    // A name that a URI writes with escapes: a space and a letter outside ASCII.
    WriteText(in(QStringLiteral("a ph\u00f6to.jpg")), jpeg);
    WriteText(in(QStringLiteral("cut.jpg")), jpeg.left(200)); // ends inside the Huffman tables
    WriteText(in(QStringLiteral("garbage.emf")), QByteArray(300, 'x'));
    WriteText(in(QStringLiteral("huge.png")), HugePngHeader());
    TDngFile dng;
    dng.RawSize = QSize(400, 300);
    dng.Preview = CameraJpeg(TestPicture(400, 300));
    WriteText(in(QStringLiteral("camera.dng")), DngBytes(dng));
    WriteText(in(QStringLiteral("damaged.nef")), QByteArrayLiteral("MM\0*\0\0\0\x08 no camera file"));
    const NamedPipe pipe(in(QStringLiteral("pipe.jpg")));
    WriteText(in(QStringLiteral("drawing.svg")),
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="64" height="32">)"
        R"(<rect width="32" height="32" fill="blue"/><image x="32" width="32" height="32" xlink:href=")" + pipe.Path().toUtf8() + R"("/></svg>)");
    const QString uri = QString::fromLatin1(QUrl::fromLocalFile(in(QStringLiteral("a ph\u00f6to.jpg"))).toEncoded());
    const QString shared = SharedFolder(QStringLiteral("testdata"));
    const QString metafile = shared + QStringLiteral("/metafiles/libuemf/test_libuemf_ref.wmf");

    const struct {
        const char* Name;
        QStringList Arguments;
        int ExitCode;
        QString Picture; // the picture the PNG must show, made by the viewer's maker; none on failure
        int Size;
        const char* Error; // a part of the message on failure
    } cases[] = {
        { "JPEG by path", { "-s", "128", in("photo.jpg"), output }, 0, in("photo.jpg"), 128, "" },
        { "JPEG by file:// URI", { "-s", "256", uri, output }, 0, in("a ph\u00f6to.jpg"), 256, "" },
        { "size clamped to 1024", { "-s", "99999999999", in("photo.jpg"), output }, 0, in("photo.jpg"), 1024, "" },
        { "metafile", { "-s", "128", metafile, output }, 0, metafile, 128, "" },
        { "drawing whose image is a named pipe", { "-s", "64", in("drawing.svg"), output }, 0, in("drawing.svg"), 64, "" },
        { "camera RAW file by its preview", { "-s", "128", in("camera.dng"), output }, 0, in("camera.dng"), 128, "" },
        { "missing file", { "-s", "128", in("none.jpg"), output }, 1, {}, 0, "Cannot open file" },
        { "damaged camera RAW file", { "-s", "128", in("damaged.nef"), output }, 1, {}, 0, "RAW: " },
        { "named pipe", { "-s", "128", pipe.Path(), output }, 1, {}, 0, "it is a named pipe, not a file" },
        { "cut JPEG", { "-s", "128", in("cut.jpg"), output }, 1, {}, 0, "JPEG error" },
        { "garbage metafile", { "-s", "128", in("garbage.emf"), output }, 1, {}, 0, "Metafile is not valid" },
        { "past the decode budget", { "-s", "128", in("huge.png"), output }, 1, {}, 0,
            "The picture is too large for a thumbnail: its 20000 × 20000 pixels need 1525.9 MiB to decode, more than the 256 MiB" },
        { "output folder missing", { "-s", "128", in("photo.jpg"), in("none/thumbnail.png") }, 1, {}, 0, "Cannot create file" },
        { "no size", { in("photo.jpg"), output }, 2, {}, 0, "Usage:" },
        { "size zero", { "-s", "0", in("photo.jpg"), output }, 2, {}, 0, "Usage:" },
        { "size not a number", { "-s", "big", in("photo.jpg"), output }, 2, {}, 0, "Usage:" },
        { "no output", { "-s", "128", in("photo.jpg") }, 2, {}, 0, "Usage:" },
        { "unknown option", { "--frobnicate", "-s", "128", in("photo.jpg"), output }, 2, {}, 0, "Usage:" },
    };
    const TColorManager colors;
    const TThumbnailMaker maker(colors);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Picture == metafile && shared.isEmpty())
            continue;
        QFile::remove(output);
        const TRun run = RunThumbnailer(c.Arguments);
        ASSERT_EQ(run.ExitCode, c.ExitCode) << run.Errors.toStdString();
        if (c.ExitCode != 0) {
            EXPECT_TRUE(run.Errors.contains(QString::fromUtf8(c.Error))) << run.Errors.toStdString();
            EXPECT_EQ(FilesIn(folder.filePath(QStringLiteral("out"))), QStringList()) << "nothing left behind";
            continue;
        }
        EXPECT_EQ(FilesIn(folder.filePath(QStringLiteral("out"))), QStringList { QStringLiteral("thumbnail.png") })
            << "no temporary file left behind";
        QImageReader reader(output);
        EXPECT_EQ(reader.format(), QByteArray("png"));
        const QImage png = reader.read();
        ASSERT_FALSE(png.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(std::max(png.width(), png.height()), c.Size);
        const QImage expected = maker.Make(c.Picture, c.Size).Image;
        EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    }
    EXPECT_FALSE(pipe.Waited());
}

// The output is written only as a regular file of that name: a symbolic link is not written
// through (the file it points to stays as it was), and a device or a named pipe is refused
// before it is opened.
TEST(Thumbnailer, WritesItsOutputOnlyAsARegularFile)
{
    QTemporaryDir folder;
    const auto in = [&](const QString& name) { return folder.filePath(name); };
    WriteText(in(QStringLiteral("photo.jpg")), Cjpeg(TestPicture(64, 48)));
    WriteText(in(QStringLiteral("victim.png")), "the user's file");
    ASSERT_TRUE(QFile::link(in(QStringLiteral("victim.png")), in(QStringLiteral("link.png"))));
    const NamedPipe pipe(in(QStringLiteral("pipe.png")));
    // A device node of its own (the null device's numbers) where the system allows making one;
    // else the system's, which no user but the superuser may replace.
    QString device = in(QStringLiteral("device.png"));
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        if (::geteuid() == 0)
            GTEST_SKIP() << "no device node can be made here";
        device = QStringLiteral("/dev/null");
    }
    WriteText(in(QStringLiteral("old.png")), "an older thumbnail");

    const struct {
        const char* Name;
        QString Output;
        int ExitCode;
        const char* Error;
    } cases[] = {
        { "symbolic link", in("link.png"), 1, "it is a symbolic link" },
        { "device", device, 1, "it is a device, not a file" },
        { "named pipe", pipe.Path(), 1, "it is a named pipe, not a file" },
        { "an existing regular file", in("old.png"), 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = RunThumbnailer({ "-s", "32", in("photo.jpg"), c.Output });
        ASSERT_EQ(run.ExitCode, c.ExitCode) << run.Errors.toStdString();
        EXPECT_TRUE(run.Errors.contains(QString::fromUtf8(c.Error))) << run.Errors.toStdString();
    }
    EXPECT_EQ(ReadAll(in(QStringLiteral("victim.png"))), QByteArray("the user's file"));
    EXPECT_TRUE(QFileInfo(in(QStringLiteral("link.png"))).isSymLink());
    EXPECT_FALSE(QFileInfo(device).isFile()) << "the device is still a device";
    EXPECT_EQ(QImageReader(in(QStringLiteral("old.png"))).size(), QSize(32, 24));
    EXPECT_FALSE(pipe.Waited());
}
