// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/DesktopCommands.h"

#include "app/Host.h"
#include "app/Messages.h"
#include "desktop/ApplicationChooser.h"
#include "desktop/FileManager.h"
#include "desktop/Wallpaper.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>

TDesktopCommands::TDesktopCommands(THost& host, TBus bus, QString ownId)
    : FHost(host)
    , FBus(std::move(bus))
    , FOwnId(std::move(ownId))
{
}

TDesktopCommands::~TDesktopCommands() = default;

// After Open in the file menu; a section of their own at the end of the context menus.
TCommandRows TDesktopCommands::Rows()
{
    const QString openWith = QStringLiteral("file/openWith");
    const auto some = [this] { return !CommandFiles(FHost).isEmpty(); };
    TCommandRows rows;
    rows.Menus = {
        { .Id = openWith, .Text = tr("&Birlikte Aç"),
            .Places = { { QStringLiteral("file"), 110 }, { menus::PictureArea, 800 }, { menus::Grid, 300 } },
            .Items = [this] { return OpenWithItems(); }, .Enabled = some },
    };
    rows.Commands = {
        { .Id = QStringLiteral("desktop.openWithOther"), .Text = tr("&Diğer Uygulama..."),
            .Run = [this] { ChooseApplication(); }, .Enabled = some, .Places = { { openWith, 100 } } },
        { .Id = QStringLiteral("desktop.showInFolder"), .Text = tr("Klasörde G&öster"), .Run = [this] { ShowInFolder(); },
            .Enabled = some,
            .Places = { { QStringLiteral("file"), 120 }, { menus::PictureArea, 801 }, { menus::Grid, 301 } } },
        { .Id = QStringLiteral("desktop.setWallpaper"), .Text = tr("&Masaüstü Arka Planı Yap"), .Run = [this] { SetWallpaper(); },
            .Enabled = [this] { return !CommandFile(FHost).isEmpty(); },
            .Places = { { QStringLiteral("file"), 130 }, { menus::PictureArea, 802 }, { menus::Grid, 302 } } },
    };
    return rows;
}

QList<TDesktopApplication> TDesktopCommands::Offered() const
{
    const QStringList files = CommandFiles(FHost);
    return files.isEmpty() ? QList<TDesktopApplication>() : ApplicationsForFiles(files, FOwnId);
}

QList<TMenuItem> TDesktopCommands::OpenWithItems() const
{
    const QStringList files = CommandFiles(FHost);
    QList<TMenuItem> items;
    for (const TDesktopApplication& app : Offered())
        items.append({ .Text = app.Name, .Icon = DesktopIcon(app), .Run = [id = app.Id, files] { LaunchApplication(id, files); } });
    return items;
}

void TDesktopCommands::ChooseApplication()
{
    const QStringList files = CommandFiles(FHost);
    if (files.isEmpty())
        return;
    const QString named = files.size() == 1 ? QFileInfo(files.first()).fileName() : tr("%n files", nullptr, int(files.size()));
    const QPointer<TApplicationChooser> chooser
        = new TApplicationChooser(Offered(), AllApplications(FOwnId), named, &FHost.Window());
    chooser->setObjectName(QStringLiteral("ApplicationChooser"));
    const bool chosen = chooser->exec() == QDialog::Accepted && chooser;
    const QString id = chooser ? chooser->Chosen() : QString();
    delete chooser.data();
    if (chosen && !id.isEmpty())
        LaunchApplication(id, files);
}

void TDesktopCommands::ShowInFolder()
{
    const QStringList files = CommandFiles(FHost);
    ::ShowInFolder(Bus(), files, this, [](const QString& problem) {
        if (!problem.isEmpty())
            Tell({ TMessageKind::Error, tr("The folder could not be shown: %1").arg(problem), {} });
    });
}

void TDesktopCommands::SetWallpaper()
{
    const QString file = CommandFile(FHost);
    if (file.isEmpty())
        return;
    if (!FWallpaper)
        FWallpaper = std::make_unique<TWallpaper>(Bus());
    const QString name = QFileInfo(file).fileName();
    FWallpaper->Set(file, qEnvironmentVariable("XDG_CURRENT_DESKTOP"), ParentWindow(), [name](const TWallpaperOutcome& outcome) {
        switch (outcome.Result) {
        case TWallpaperResult::Set: TellNotice(tr("%1 is the desktop background now").arg(name)); break;
        case TWallpaperResult::Cancelled: break;
        case TWallpaperResult::Failed:
            Tell({ TMessageKind::Error, tr("The desktop background could not be set: %1").arg(outcome.Problem), {} });
            break;
        }
    });
}

QDBusConnection TDesktopCommands::Bus()
{
    if (!FConnection)
        FConnection = std::make_unique<QDBusConnection>(FBus());
    return *FConnection;
}

// On X11 the portal names a window by its id; elsewhere the program gives none.
QString TDesktopCommands::ParentWindow() const
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QString();
    return QStringLiteral("x11:%1").arg(FHost.Window().winId(), 0, 16);
}
