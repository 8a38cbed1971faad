// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's thumbnailer: zarvenko-thumbnailer -s SIZE INPUT OUTPUT writes to OUTPUT, as a
// PNG, the thumbnail the viewer's grid shows of the picture INPUT, its longer side at most SIZE
// pixels. File managers run it for the types data/zarvenko.thumbnailer names, often without a
// display. Ends with 0 when the thumbnail is written, 1 when the picture could not be read or the
// thumbnail not written (a line on the standard error output says why), 2 on a wrong command
// line (with the usage line). A picture of another library's format is decoded in a sealed child
// process (sandbox/DecoderPool.h).

#include "app/Errors.h"
#include "app/Translations.h"
#include "color/ColorManagement.h"
#include "sandbox/DecoderHelpers.h"
#include "thumbnails/ThumbnailMaker.h"
#include "thumbnails/thumbnailer/ThumbnailerCommandLine.h"

#include "Consts.h"
#include "Exceptions.h"
#include "ImageFormats.h"
#include "JPEGImage.h"

#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <cstdio>

namespace {

// The thumbnail as an 8-bit RGBA PNG, written to a temporary file in the output's folder and
// renamed over the output only when whole: a reader never sees a part of it, and a failure
// leaves nothing behind (QSaveFile drops its temporary file unless committed).
void WritePng(const QImage& thumbnail, const QString& path)
{
    QSaveFile file(path);
    QString error;
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
    } else {
        QImageWriter writer(&file, "png");
        if (!writer.write(thumbnail.convertToFormat(QImage::Format_ARGB32)))
            error = writer.errorString();
        else if (!file.commit())
            error = file.errorString();
    }
    if (!error.isEmpty())
        throw EFCreateError(QStringLiteral("%1: %2").arg(Format(SFCreateError(), { path }), error));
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
    return result;
}
