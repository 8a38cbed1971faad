// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Sets a picture file as the desktop's background. Where an xdg-desktop-portal runs with its
// Wallpaper interface, the portal sets it (SetWallpaperFile, given the file's descriptor; it may
// show the user a preview to confirm first); elsewhere the desktop's own setting does, where the
// desktop (XDG_CURRENT_DESKTOP) is one it knows: the GSettings keys of GNOME (and the desktops on
// its settings), Cinnamon and MATE, Plasma's D-Bus scripting call, Xfce's xfconf properties;
// elsewhere it says that it cannot. The file is set where it is, not copied.
//
// Nothing waits: a request's outcome comes to its function once the portal or the desktop
// answered (a portal's preview waits for the user). A new request forgets the one before, whose
// outcome is then never told. The window's thread.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

enum class TWallpaperWay : uint8_t { Portal, Gnome, Cinnamon, Mate, Plasma, Xfce, None };
enum class TWallpaperResult : uint8_t { Set, Cancelled, Failed };

struct TWallpaperOutcome {
    TWallpaperWay Way = TWallpaperWay::None;
    TWallpaperResult Result = TWallpaperResult::Failed;
    QString Problem; // why it failed, for the user
};

class TWallpaper : public QObject {
    Q_OBJECT
public:
    using TDone = std::function<void(const TWallpaperOutcome& outcome)>;

    // How long the portal and the desktops' services may take to answer a call (not the user).
    static constexpr int CallMilliseconds = 5000;

    explicit TWallpaper(const QDBusConnection& bus, QObject* parent = nullptr);
    ~TWallpaper() override;

    // The desktop's own way, for the names of XDG_CURRENT_DESKTOP ("ubuntu:GNOME"): the first name
    // it knows decides.
    static TWallpaperWay DesktopWay(const QString& currentDesktop);

    // `parentWindow` is the portal's name of the window that asks ("x11:1c00007"), empty for none.
    void Set(const QString& path, const QString& currentDesktop, const QString& parentWindow, TDone done);

private slots:
    void PortalResponse(uint response, const QVariantMap& results);

private:
    struct TRequest {
        quint64 Serial = 0;
        QString Path;
        QString Desktop;
        QString ParentWindow;
        TDone Done;
        QString Handle; // the portal's request object, whose Response is listened to
    };

    void CallPortal();
    void ListenTo(const QString& handle);
    void StopListening();
    void SetDesktopsOwn();
    void SetPlasma();
    void SetXfce();
    void SetXfceProperties(const QStringList& properties);
    // Runs the reply's function when it comes for the request that runs now.
    void OnReply(const QDBusMessage& call, std::function<void(const QDBusMessage& reply)> reply);
    void Finish(TWallpaperWay way, TWallpaperResult result, const QString& problem = QString());

    QDBusConnection FBus;
    TRequest FRequest;
};
