// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/DesktopFixtures.h"

#include "ViewerFixtures.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QUrl>
#include <fcntl.h>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// Starts a program found on the PATH with the arguments, its output to nowhere (it holds none of
// the test's pipes) and its input from `input` when one is given; its process id, or -1. Not
// QProcess: Qt 6.4 starts a program through vfork, and ThreadSanitizer's bookkeeping of the calls
// the child makes before its exec is the parent's, which then looks as if it held no lock.
pid_t Spawn(const QStringList& arguments, int input = -1)
{
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Runs the program to its end; whether it ended with 0.
bool Run(const QStringList& arguments)
{
    const pid_t pid = Spawn(arguments);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QByteArray Path(const QString& folder, const char* name) { return QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(name))); }

// Notes the start of an application: its name and arguments, one a line, into a file of its
// own, renamed into place once whole.
const char* const RecordScript = "#!/bin/sh\n"
                                 "out=\"$(dirname \"$0\")/launched/$1-$$\"\n"
                                 "printf '%s\\n' \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n";

struct TEntry {
    const char* File;
    const char* Name;
    const char* Argument; // the Exec field's code for the files
    const char* Types;
    const char* Extra;
};

const TEntry Applications[] = {
    // Listed before Viewer A, which is the default all the same.
    { "viewer-b.desktop", "Viewer B", "%U", "image/jpeg;", "" },
    { "viewer-a.desktop", "Viewer A", "%F", "image/jpeg;image/png;", "Icon=viewer-a\n" },
    { "painter.desktop", "Painter", "%f", "image/png;", "" },
    { "hidden.desktop", "Hidden", "%F", "image/jpeg;", "NoDisplay=true\n" },
    { "io.github.zarvenko.Tavlimo.desktop", "Zarvenko", "%F", "image/jpeg;image/png;", "" },
    { "files.desktop", "Files", "%U", "inode/directory;", "" },
    { "editor.desktop", "Editor", "%F", "text/plain;", "" },
};

} // namespace

TTestDesktop& TTestDesktop::Instance()
{
    static TTestDesktop desktop;
    return desktop;
}

TTestDesktop::TTestDesktop()
{
    EXPECT_TRUE(FFolder.isValid());
    WriteApplications();
    WriteSchemas();
}

void TTestDesktop::WriteApplications() const
{
    const QDir root(Folder());
    for (const char* folder : { "share/applications", "config", "config-dirs", "home", "launched" })
        root.mkpath(QString::fromLatin1(folder));
    // The MIME database stays the system's.
    QFile::link(QStringLiteral("/usr/share/mime"), root.filePath(QStringLiteral("share/mime")));
    const QString script = root.filePath(QStringLiteral("record.sh"));
    WriteText(script, RecordScript);
    QByteArray cache = "[MIME Cache]\n";
    QMap<QByteArray, QByteArray> byType;
    for (const TEntry& entry : Applications) {
        const QByteArray name = QByteArray(entry.File).chopped(int(strlen(".desktop")));
        WriteText(root.filePath(QStringLiteral("share/applications/") + QString::fromLatin1(entry.File)),
            QByteArray("[Desktop Entry]\nType=Application\nName=") + entry.Name + "\nExec=/bin/sh " + QFile::encodeName(script)
                + " " + name + " " + entry.Argument + "\nMimeType=" + entry.Types + "\n" + entry.Extra);
        for (const QByteArray& type : QByteArray(entry.Types).split(';'))
            if (!type.isEmpty())
                byType[type] += QByteArray(entry.File) + ";";
    }
    // The index that update-desktop-database keeps, by which GIO finds an application for a type.
    for (auto it = byType.cbegin(); it != byType.cend(); ++it)
        cache += it.key() + "=" + it.value() + "\n";
    WriteText(root.filePath(QStringLiteral("share/applications/mimeinfo.cache")), cache);
    WriteText(root.filePath(QStringLiteral("config/mimeapps.list")),
        "[Default Applications]\nimage/jpeg=viewer-a.desktop\ninode/directory=files.desktop\n");
}

void TTestDesktop::WriteSchemas() const
{
    const QString folder = QDir(Folder()).filePath(QStringLiteral("schemas"));
    QDir().mkpath(folder);
    WriteText(QDir(folder).filePath(QStringLiteral("backgrounds.gschema.xml")),
        "<schemalist>\n"
        "  <schema id=\"org.gnome.desktop.background\" path=\"/org/gnome/desktop/background/\">\n"
        "    <key name=\"picture-uri\" type=\"s\"><default>''</default></key>\n"
        "    <key name=\"picture-uri-dark\" type=\"s\"><default>''</default></key>\n"
        "  </schema>\n"
        "  <schema id=\"org.cinnamon.desktop.background\" path=\"/org/cinnamon/desktop/background/\">\n"
        "    <key name=\"picture-uri\" type=\"s\"><default>''</default></key>\n"
        "  </schema>\n"
        "  <schema id=\"org.mate.background\" path=\"/org/mate/desktop/background/\">\n"
        "    <key name=\"picture-filename\" type=\"s\"><default>''</default></key>\n"
        "  </schema>\n"
        "</schemalist>\n");
    EXPECT_TRUE(Run({ QStringLiteral("glib-compile-schemas"), folder })) << "glib-compile-schemas (package libglib2.0-bin)";
}

QList<QStringList> TTestDesktop::Launches() const
{
    QList<QStringList> launches;
    const QDir folder(QDir(Folder()).filePath(QStringLiteral("launched")));
    for (const QString& name : folder.entryList({ QStringLiteral("*-*") }, QDir::Files)) {
        if (name.endsWith(QLatin1String(".part")))
            continue;
        QStringList arguments = QString::fromUtf8(ReadAll(folder.filePath(name))).split(u'\n', Qt::SkipEmptyParts);
        // An entry that takes URIs may get a local file's path or its URI, as GIO chooses.
        for (QString& argument : arguments)
            if (argument.startsWith(QLatin1String("file:")))
                argument = QUrl(argument).toLocalFile();
        launches.append(arguments);
    }
    return launches;
}

bool TTestDesktop::WaitForLaunches(int count) const
{
    return WaitFor([&] { return Launches().size() >= count; });
}

QString TTestDesktop::SettingsFile() const { return QDir(Folder()).filePath(QStringLiteral("config/glib-2.0/settings/keyfile")); }

void TTestDesktop::Clear() const
{
    QDir(QDir(Folder()).filePath(QStringLiteral("launched"))).removeRecursively();
    QDir(Folder()).mkpath(QStringLiteral("launched"));
    QFile::remove(SettingsFile());
}

TDesktopScope::TDesktopScope()
    : FDesktop(TTestDesktop::Instance())
    , FDataDirs("XDG_DATA_DIRS", Path(FDesktop.Folder(), "share"))
    , FDataHome("XDG_DATA_HOME", Path(FDesktop.Folder(), "home"))
    , FConfigHome("XDG_CONFIG_HOME", Path(FDesktop.Folder(), "config"))
    , FConfigDirs("XDG_CONFIG_DIRS", Path(FDesktop.Folder(), "config-dirs"))
    , FCurrentDesktop("XDG_CURRENT_DESKTOP", nullptr)
    , FSchemas("GSETTINGS_SCHEMA_DIR", Path(FDesktop.Folder(), "schemas"))
    , FBackend("GSETTINGS_BACKEND", QByteArray("keyfile"))
    // GIO tells the session bus of each start; there is none to tell, and it must not find the
    // user's.
    , FSessionBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + Path(FDesktop.Folder(), "no-bus"))
{
    FDesktop.Clear();
}

bool TFakeService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    Calls.append(message);
    for (const QDBusMessage& answer : Answer ? Answer(message) : QList<QDBusMessage> { message.createReply() })
        connection.send(answer);
    return true;
}

TPrivateBus::TPrivateBus()
{
    EXPECT_TRUE(FFolder.isValid());
    const QString config = FFolder.filePath(QStringLiteral("bus.conf"));
    // A session bus that starts no service of the system: only the test's own are there. Its
    // address is the test's, so that nothing needs reading from the daemon.
    const QString socket = FFolder.filePath(QStringLiteral("bus"));
    WriteText(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                      "<busconfig>\n"
                      "  <type>session</type>\n"
                      "  <listen>unix:path="
            + QFile::encodeName(socket)
            + "</listen>\n"
              "  <auth>EXTERNAL</auth>\n"
              "  <policy context=\"default\">\n"
              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
              "    <allow eavesdrop=\"true\"/>\n"
              "    <allow own=\"*\"/>\n"
              "  </policy>\n"
              "</busconfig>\n");
    // The daemon goes when the test's end of the pipe closes, also when the test dies.
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return;
    }
    FDaemon = Spawn({ QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                        QStringLiteral("dbus-daemon --config-file=\"$1\" --nofork & read -r _; kill $!; wait"),
                        QStringLiteral("sh"), config },
        pipe[0]);
    ::close(pipe[0]);
    FKeepAlive = pipe[1];
    const QString address = QStringLiteral("unix:path=") + socket;
    // Up once a connection is taken.
    const auto answers = [&] {
        const QString probe = QStringLiteral("test-bus-probe");
        const bool connected = QDBusConnection::connectToBus(address, probe).isConnected();
        QDBusConnection::disconnectFromBus(probe);
        return connected;
    };
    if (FDaemon <= 0 || !WaitFor([&] { return QFileInfo::exists(socket) && answers(); })) {
        ADD_FAILURE() << "dbus-daemon (package dbus) did not start";
        return;
    }
    FAddress = address;
}

TPrivateBus::~TPrivateBus()
{
    for (const QString& name : FConnections)
        QDBusConnection::disconnectFromBus(name);
    if (FKeepAlive >= 0)
        ::close(FKeepAlive);
    if (FDaemon > 0)
        ::waitpid(FDaemon, nullptr, 0);
}

QDBusConnection TPrivateBus::Connect()
{
    static int made = 0;
    const QString name = QStringLiteral("test-bus-%1").arg(++made);
    FConnections.append(name);
    QDBusConnection connection = QDBusConnection::connectToBus(FAddress, name);
    EXPECT_TRUE(connection.isConnected()) << connection.lastError().message().toStdString();
    return connection;
}

TFakeService& TPrivateBus::Serve(const QString& name, const QString& path)
{
    QDBusConnection connection = Connect();
    EXPECT_TRUE(connection.registerService(name)) << name.toStdString();
    FServices.push_back(std::make_unique<TFakeService>());
    EXPECT_TRUE(connection.registerVirtualObject(path, FServices.back().get()));
    return *FServices.back();
}

TFakeService& TPrivateBus::ServePortal(const uint& response)
{
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    TFakeService& portal = Serve(QStringLiteral("org.freedesktop.portal.Desktop"), path);
    portal.Answer = [path, &response](const QDBusMessage& call) {
        if (call.member() == QLatin1String("Get"))
            return QList<QDBusMessage> { call.createReply(QVariant::fromValue(QDBusVariant(uint(1)))) };
        // The request's path: the caller's unique name without its colon, dots as underscores.
        const QString token = qdbus_cast<QVariantMap>(call.arguments().value(2)).value(QStringLiteral("handle_token")).toString();
        const QString request = path + QStringLiteral("/request/") + call.service().mid(1).replace(u'.', u'_') + u'/' + token;
        QDBusMessage answer = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        answer << response << QVariantMap();
        return QList<QDBusMessage> { call.createReply(QVariant::fromValue(QDBusObjectPath(request))), answer };
    };
    return portal;
}
