// SPDX-License-Identifier: GPL-2.0-or-later
#include "thumbnails/thumbnailer/ThumbnailerCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QUrl>
#include <algorithm>

namespace {

// The local path of a file:// URI (factories pass one for %u); anything else is a path already.
// Only "file://" makes a URI: a local name may hold a colon.
QString LocalPathOf(const QString& input)
{
    if (!input.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        return input;
    const QUrl url(input);
    return url.isValid() && url.isLocalFile() ? url.toLocalFile() : input;
}

// The error, then the usage line, for the standard error output.
TThumbnailerCommandLine UsageError(const QString& error)
{
    TThumbnailerCommandLine result;
    result.Exit = true;
    result.ExitCode = teUsage;
    result.Message = QCoreApplication::applicationName() + QStringLiteral(": ") + error + u'\n'
        + QCoreApplication::translate("ThumbnailerCommandLine", "Usage: %1 -s SIZE INPUT OUTPUT")
              .arg(QCoreApplication::applicationName())
        + u'\n';
    return result;
}

} // namespace

TThumbnailerCommandLine ParseThumbnailerCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("ThumbnailerCommandLine",
        "Makes the thumbnail of a picture file (JPEG, BMP, ICO, EMF or WMF) as a PNG, for the desktop's file managers."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption size({ QStringLiteral("s"), QStringLiteral("size") },
        QCoreApplication::translate("ThumbnailerCommandLine", "The thumbnail's longer side at most, in pixels."),
        QStringLiteral("SIZE"));
    parser.addOption(size);
    parser.addPositionalArgument(QStringLiteral("INPUT"),
        QCoreApplication::translate("ThumbnailerCommandLine", "The picture file: a path or a file:// URI."));
    parser.addPositionalArgument(QStringLiteral("OUTPUT"),
        QCoreApplication::translate("ThumbnailerCommandLine", "The PNG file to write."));

    if (!parser.parse(arguments))
        return UsageError(parser.errorText());
    if (parser.isSet(help) || parser.isSet(version)) {
        TThumbnailerCommandLine result;
        result.Exit = true;
        result.Message = parser.isSet(help)
            ? parser.helpText()
            : QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
        return result;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2)
        return UsageError(QCoreApplication::translate("ThumbnailerCommandLine", "An input and an output file are needed."));
    bool number = false;
    const qlonglong pixels = parser.value(size).toLongLong(&number);
    if (!number || pixels <= 0)
        return UsageError(
            QCoreApplication::translate("ThumbnailerCommandLine", "The size (-s SIZE) must be a positive number of pixels."));

    TThumbnailerCommandLine result;
    result.Input = LocalPathOf(files[0]);
    result.Output = files[1];
    result.Size = int(std::min<qlonglong>(pixels, MaxThumbnailerSize));
    return result;
}
