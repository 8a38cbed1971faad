// SPDX-License-Identifier: GPL-2.0-or-later
// The program: the application object, its languages and command line, the removal of what
// saves killed in an earlier run left, the start-up of the JPEG unit and the other picture
// formats and their decoder helpers before any window, the listing of the folder opened, the main
// window with the user's settings and the message loop, then the shutdown in reverse order.

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Settings.h"
#include "app/Translations.h"
#include "browse/BrowseController.h"
#include "browse/FolderListing.h"
#include "files/WriteRecord.h"
#include "HugePages.h"
#include "ImageFormats.h"
#include "JPEGImage.h"
#include "print/Printer.h"
#include "sandbox/DecoderHelpers.h"
#include "window/Form1.h"
#include "window/WindowSettings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>

int main(int argc, char** argv)
{
    const QDateTime started = QDateTime::currentDateTime();
    // Before anything is allocated: this may start the program afresh with large allocations
    // on huge pages.
    UseHugePagesForLargeAllocations(argv);
    KeepLargeBlocksForReuse();
    TApplication application(argc, argv);
    const TTranslations translations;
    const TCommandLine commandLine = ParseCommandLine(QCoreApplication::arguments());
    if (commandLine.Exit) {
        std::fputs(commandLine.Output.toLocal8Bit().constData(), commandLine.ExitCode ? stderr : stdout);
        return commandLine.ExitCode;
    }
    // What saves killed in an earlier run left behind.
    RemoveLeftoverTemporaries(started);
    application.setWindowIcon(ApplicationIcon());
    JPEGUnitStartup();
    ImageFormatsStartup();
    int result = 0;
    {
        // Started before the window, so that its helpers are ready when the first picture is.
        const TDecoderHelpers helpers(TDecoderHelpers::dhPool);
        auto settings = std::make_unique<QSettings>(DefaultSettingsFile(), QSettings::IniFormat);
        // Listed while the window is built: a large folder is ready sooner.
        TBrowseController::ListAhead(commandLine.Path, *settings);
        TForm1 form;
        const bool firstRun = TWindowSettings::Read(*settings).Geometry.isEmpty();
        form.ApplySettings(*settings);
        form.SetSettingsStore(std::move(settings));
        if (firstRun && QFileInfo(commandLine.Path).isFile())
            form.SuitFirstRunToPicture();
        form.show();
        if (!commandLine.Path.isEmpty())
            form.Browse().OpenPath(commandLine.Path);
        TFolderListing::DropAhead();
        result = application.exec();
    }
    FreePrinter();
    ImageFormatsShutdown();
    JPEGUnitShutdown();
    return result;
}
