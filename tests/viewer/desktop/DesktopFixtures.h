// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A desktop of the tests' own, so that no test reaches the user's: applications whose entries run
// a script that notes what they were started with, a MIME applications list with the defaults, the
// GSettings schemas of the desktops' backgrounds over a key file, and private D-Bus buses with
// services played by the test.
//
// GIO reads its databases once in a process, so the desktop is made once, before GIO is first
// asked, and never changed; a test points the environment at it for its own life (TDesktopScope).
//
// The applications (all but the last two take pictures):
//   Viewer A   viewer-a.desktop  JPEG, PNG        %F (paths)  the default for JPEG
//   Viewer B   viewer-b.desktop  JPEG             %U (URIs)
//   Painter    painter.desktop   PNG              %f (one path a start)
//   Hidden     hidden.desktop    JPEG, NoDisplay
//   Zarvenko   io.github.zarvenko.Tavlimo.desktop JPEG, PNG (the program itself)
//   Files      files.desktop     folders          %U          the default for folders
//   Editor     editor.desktop    text

#include "files/FileFixtures.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <vector>

inline const QString OwnDesktopEntry = QStringLiteral("io.github.zarvenko.Tavlimo.desktop");

class TTestDesktop {
public:
    static TTestDesktop& Instance();

    QString Folder() const { return FFolder.path(); }
    // How each application was started since the scope began, in no order: its name, then its
    // arguments, a file's URI as its path.
    QList<QStringList> Launches() const;
    // Waits until the applications were started that often; whether they were.
    bool WaitForLaunches(int count) const;
    // The GSettings key file the desktops' settings are written to.
    QString SettingsFile() const;
    void Clear() const;

private:
    TTestDesktop();
    void WriteApplications() const;
    void WriteSchemas() const;

    QTemporaryDir FFolder;
};

// The environment points at the test desktop while the scope lives; what was written to the
// desktop's settings and what was launched is cleared when it starts.
class TDesktopScope {
public:
    TDesktopScope();

private:
    TTestDesktop& FDesktop;
    EnvironmentGuard FDataDirs, FDataHome, FConfigHome, FConfigDirs, FCurrentDesktop, FSchemas, FBackend, FSessionBus;
};

// A service of the test on a bus: answers every call to its object with Answer's reply (a plain
// reply when none; a signal may follow it), and keeps the calls.
class TFakeService : public QDBusVirtualObject {
public:
    std::function<QList<QDBusMessage>(const QDBusMessage& call)> Answer;
    QList<QDBusMessage> Calls;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString&) const override { return QString(); }
};

// A D-Bus bus of the test's own: a dbus-daemon that knows no services but those the test
// registers, gone with the object (or with the test's process, however it ends).
class TPrivateBus {
public:
    TPrivateBus();
    ~TPrivateBus();
    TPrivateBus(const TPrivateBus&) = delete;
    TPrivateBus& operator=(const TPrivateBus&) = delete;

    bool IsRunning() const { return !FAddress.isEmpty(); }
    // A new connection to the bus (the program's side).
    QDBusConnection Connect();
    // A service of the test, owning the name, at the object path.
    TFakeService& Serve(const QString& name, const QString& path);
    // A desktop portal with the wallpaper interface: it answers SetWallpaperFile with the request
    // object that the call's token names, then sends that request's Response with `response` as it
    // is at the time.
    TFakeService& ServePortal(const uint& response);

private:
    QTemporaryDir FFolder;
    pid_t FDaemon = -1;  // the shell that runs the daemon while FKeepAlive is open
    int FKeepAlive = -1;
    QString FAddress;
    QStringList FConnections;
    std::vector<std::unique_ptr<TFakeService>> FServices;
};
