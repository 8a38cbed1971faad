// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/CommandLine.h"

#include <QCommandLineParser>

TCommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("CommandLine", "A picture viewer for JPEG photographs."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("path"),
        QCoreApplication::translate("CommandLine", "A picture to show, or a folder to browse."),
        QStringLiteral("[FILE | FOLDER]"));

    TCommandLine result;
    if (!parser.parse(arguments)) {
        result.Exit = true;
        result.ExitCode = 1;
        result.Output = parser.errorText() + u'\n';
        return result;
    }
    if (parser.isSet(help) || parser.isSet(version)) {
        result.Exit = true;
        result.Output = parser.isSet(help)
            ? parser.helpText()
            : QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
        return result;
    }
    const QStringList paths = parser.positionalArguments();
    if (paths.size() > 1) {
        result.Exit = true;
        result.ExitCode = 1;
        result.Output = QCoreApplication::translate("CommandLine", "Only one file or folder can be opened.") + u'\n';
        return result;
    }
    if (!paths.isEmpty())
        result.Path = paths.first();
    return result;
}
