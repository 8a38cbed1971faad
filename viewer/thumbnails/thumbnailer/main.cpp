// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's thumbnailer: zarvenko-thumbnailer -s SIZE INPUT OUTPUT writes to OUTPUT, as a
// PNG, the thumbnail the viewer's grid shows of the picture INPUT, its longer side at most SIZE
// pixels. File managers run it for the types data/zarvenko.thumbnailer names, often without a
// display. Ends with 0 when the thumbnail is written, 1 when the picture could not be read or the
// thumbnail not written (a line on the standard error output says why), 2 on a wrong command
// line (with the usage line). Neither file may be anything but a regular file: a named pipe, a
// socket or a device as INPUT, or any of them or a symbolic link as OUTPUT, is refused before it
// is opened. A picture of another library's format is decoded in a sealed child process
// (sandbox/DecoderPool.h).

#include "app/Errors.h"
#include "app/Translations.h"
#include "color/ColorManagement.h"
#include "files/SafeWrite.h"
#include "sandbox/DecoderHelpers.h"
#include "thumbnails/ThumbnailMaker.h"
#include "thumbnails/ThumbnailPng.h"
#include "thumbnails/thumbnailer/ThumbnailerCommandLine.h"

#include "Consts.h"
#include "Exceptions.h"
#include "ImageFormats.h"
#include "JPEGImage.h"
#include "RegularFile.h"

#include <QFile>
#include <QGuiApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void RefuseOutput(const QString& path, const QString& reason)
{
    throw EFCreateError(QStringLiteral("%1: %2").arg(Format(SFCreateError(), { path }), reason));
}

// The thumbnail as an 8-bit RGBA PNG, made whole in memory and then written into the output,
// which must be a regular file or no file yet. A symbolic link (which would lead the write
// elsewhere), a device, a named pipe or a folder is refused before anything is opened; the file
// is then opened without following a link and without waiting, and its descriptor checked
// again. A write that fails removes the file it made.
void WritePng(const QImage& thumbnail, const QString& path)
{
    const QByteArray png = EncodeThumbnailPng(thumbnail);
    // A thumbnail is never empty: only a lack of memory keeps it from being encoded.
    if (png.isEmpty())
        throw EOutOfMemory();

    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    const bool existed = ::lstat(name.constData(), &status) == 0;
    if (existed && !S_ISREG(status.st_mode))
        RefuseOutput(path, TRegularFile::Refusal(status.st_mode));
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (existed ? 0 : O_EXCL);
    const int fd = ::open(name.constData(), flags, 0666);
    if (fd < 0)
        RefuseOutput(path, errno == ELOOP ? TRegularFile::Refusal(S_IFLNK) : QString::fromLocal8Bit(std::strerror(errno)));
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        RefuseOutput(path, TRegularFile::Refusal(status.st_mode));
    }
    const bool written = ::ftruncate(fd, 0) == 0 && WriteAll(fd, png);
    const int error = errno;
    if (::close(fd) != 0 || !written) {
        if (!existed)
            ::unlink(name.constData());
        RefuseOutput(path, QString::fromLocal8Bit(std::strerror(written ? errno : error)));
    }
}

// Makes and writes the thumbnail; the exception's message, on one line, when that fails.
int MakeThumbnail(const TThumbnailerCommandLine& line)
{
    try {
        // One thread converts: thumbnails are small, and file managers run several thumbnailers
        // at once.
        const TColorManager colors(1);
        const TThumbnail thumbnail = TThumbnailMaker(colors).Make(line.Input, line.Size);
        WritePng(thumbnail.Image, line.Output);
        return teMade;
    } catch (...) {
        const QString why = DescribedMessage(std::current_exception()).simplified();
        const QString message = QStringLiteral("%1: %2: %3\n").arg(QCoreApplication::applicationName(), line.Input, why);
        std::fputs(message.toLocal8Bit().constData(), stderr);
        return teFailed;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Metafiles draw their texts with QPainter, whose fonts need a QGuiApplication. The offscreen
    // platform gives one without a display: a thumbnailer shows nothing, and file managers may
    // run it in a sandbox without the display's socket, where a platform named in the session's
    // environment (xcb, wayland) would end the program before it starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarvenko-thumbnailer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZARVENKO_VERSION));
    const TTranslations translations;
    const TThumbnailerCommandLine line = ParseThumbnailerCommandLine(QCoreApplication::arguments());
    if (line.Exit) {
        std::fputs(line.Message.toLocal8Bit().constData(), line.ExitCode == teMade ? stdout : stderr);
        return line.ExitCode;
    }
    JPEGUnitStartup();
    ImageFormatsStartup();
    int result = teFailed;
    {
        // The picture of another library's format is read by a child forked from here, which
        // seals itself first: no second program starts, and nothing is kept for a next picture.
        TDecoderPoolSettings settings;
        settings.Timeout = std::chrono::seconds(20);
        const TDecoderHelpers helpers(TDecoderHelpers::dhForked, settings);
        result = MakeThumbnail(line);
    }
    ImageFormatsShutdown();
    JPEGUnitShutdown();
    // The thumbnail is written and its file closed, the decoding child gone: the process ends
    // here. The application object's teardown would start the font configuration only to let it
    // go, a third of the program's time on a small picture.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(result);
}
