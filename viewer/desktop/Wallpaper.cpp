// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/Wallpaper.h"

#include "desktop/GLib_p.h"
#include "Exceptions.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <memory>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Wallpaper", text); }

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString PortalInterface = QStringLiteral("org.freedesktop.portal.Wallpaper");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");

QString UriOf(const QString& path) { return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded); }

struct TSchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};

// Sets each of the keys that the schema has to the value, and writes them out. Raises when the
// schema is not installed, has none of the keys, or the desktop's administrator locked a key.
void SetSettingKeys(const char* schemaId, std::initializer_list<const char*> keys, const QString& value)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    const std::unique_ptr<GSettingsSchema, TSchemaUnref> schema(
        source ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr);
    if (!schema)
        throw Exception(Tr(QT_TRANSLATE_NOOP("Wallpaper", "The desktop's background settings (%1) are not installed"))
                            .arg(QString::fromLatin1(schemaId)));
    const TGObject<GSettings> settings(g_settings_new_full(schema.get(), nullptr, nullptr));
    const QByteArray text = value.toUtf8();
    int written = 0;
    for (const char* key : keys) {
        if (!g_settings_schema_has_key(schema.get(), key))
            continue;
        if (!g_settings_set_string(settings.get(), key, text.constData()))
            throw Exception(Tr(QT_TRANSLATE_NOOP("Wallpaper", "The desktop's background setting %1 cannot be changed"))
                                .arg(QString::fromLatin1(key)));
        ++written;
    }
    if (written == 0)
        throw Exception(Tr(QT_TRANSLATE_NOOP("Wallpaper", "The desktop's background settings (%1) are not installed"))
                            .arg(QString::fromLatin1(schemaId)));
    g_settings_sync();
}

// Plasma's scripting call: the picture on every desktop, through its image wallpaper.
QString PlasmaScript(const QString& uri)
{
    // A JSON string is a string in JavaScript too, whatever the name holds.
    const QByteArray quoted = QJsonDocument(QJsonArray { uri }).toJson(QJsonDocument::Compact);
    const QString literal = QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
    return QStringLiteral("var all = desktops();\n"
                          "for (var i = 0; i < all.length; i++) {\n"
                          "    var d = all[i];\n"
                          "    d.wallpaperPlugin = \"org.kde.image\";\n"
                          "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                          "    d.writeConfig(\"Image\", %1);\n"
                          "}\n")
        .arg(literal);
}

QString CallProblem(const QDBusMessage& reply) { return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage(); }

} // namespace

TWallpaper::TWallpaper(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , FBus(bus)
{
}

TWallpaper::~TWallpaper() { StopListening(); }

TWallpaperWay TWallpaper::DesktopWay(const QString& currentDesktop)
{
    for (const QString& name : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        const QString desktop = name.trimmed().toUpper();
        if (desktop == QLatin1String("GNOME") || desktop == QLatin1String("UNITY") || desktop == QLatin1String("BUDGIE")
            || desktop == QLatin1String("PANTHEON"))
            return TWallpaperWay::Gnome;
        if (desktop == QLatin1String("X-CINNAMON") || desktop == QLatin1String("CINNAMON"))
            return TWallpaperWay::Cinnamon;
        if (desktop == QLatin1String("MATE"))
            return TWallpaperWay::Mate;
        if (desktop == QLatin1String("KDE"))
            return TWallpaperWay::Plasma;
        if (desktop == QLatin1String("XFCE"))
            return TWallpaperWay::Xfce;
    }
    return TWallpaperWay::None;
}

void TWallpaper::Set(const QString& path, const QString& currentDesktop, const QString& parentWindow, TDone done)
{
    StopListening();
    FRequest = { FRequest.Serial + 1, path, currentDesktop, parentWindow, std::move(done), QString() };
    if (!FBus.isConnected()) {
        SetDesktopsOwn();
        return;
    }
    // A portal that runs without a backend for wallpapers has no such interface: its version
    // property says whether it has.
    QDBusMessage probe = QDBusMessage::createMethodCall(
        PortalService, PortalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    probe << PortalInterface << QStringLiteral("version");
    OnReply(probe, [this](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage)
            CallPortal();
        else
            SetDesktopsOwn();
    });
}

void TWallpaper::OnReply(const QDBusMessage& call, std::function<void(const QDBusMessage& reply)> reply)
{
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(call, CallMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, serial = FRequest.Serial, reply = std::move(reply)] {
        watcher->deleteLater();
        if (serial == FRequest.Serial)
            reply(watcher->reply());
    });
}

// The portal answers the call with the request object at once and tells the outcome by that
// object's Response signal, once the user has seen the preview. The object's path follows from
// the token given, so the signal is listened to before the call, which it may follow closely.
void TWallpaper::CallPortal()
{
    std::unique_ptr<TRegularFile> file;
    try {
        file = std::make_unique<TRegularFile>(FRequest.Path);
    } catch (const Exception& e) {
        Finish(TWallpaperWay::Portal, TWallpaperResult::Failed, e.Message());
        return;
    }
    const QString token = QStringLiteral("zarvenko%1").arg(FRequest.Serial);
    QString sender = FBus.baseService();
    sender.remove(0, sender.startsWith(u':') ? 1 : 0).replace(u'.', u'_');
    ListenTo(QStringLiteral("%1/request/%2/%3").arg(PortalPath, sender, token));
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, PortalInterface, QStringLiteral("SetWallpaperFile"));
    const QVariantMap options {
        { QStringLiteral("handle_token"), token },
        { QStringLiteral("show-preview"), true },
        { QStringLiteral("set-on"), QStringLiteral("background") },
    };
    call << FRequest.ParentWindow << QVariant::fromValue(QDBusUnixFileDescriptor(file->Descriptor())) << options;
    OnReply(call, [this](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage) {
            StopListening();
            Finish(TWallpaperWay::Portal, TWallpaperResult::Failed, CallProblem(reply));
            return;
        }
        // An older portal makes up its own path.
        const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
        if (!handle.isEmpty() && handle != FRequest.Handle) {
            StopListening();
            ListenTo(handle);
        }
    });
}

void TWallpaper::ListenTo(const QString& handle)
{
    FRequest.Handle = handle;
    FBus.connect(PortalService, handle, RequestInterface, QStringLiteral("Response"), this,
        SLOT(PortalResponse(uint, QVariantMap)));
}

void TWallpaper::StopListening()
{
    if (FRequest.Handle.isEmpty())
        return;
    FBus.disconnect(PortalService, FRequest.Handle, RequestInterface, QStringLiteral("Response"), this,
        SLOT(PortalResponse(uint, QVariantMap)));
    FRequest.Handle.clear();
}

// 0: set; 1: the user cancelled; anything else: the portal could not.
void TWallpaper::PortalResponse(uint response, const QVariantMap&)
{
    StopListening();
    if (response == 0)
        Finish(TWallpaperWay::Portal, TWallpaperResult::Set);
    else if (response == 1)
        Finish(TWallpaperWay::Portal, TWallpaperResult::Cancelled);
    else
        Finish(TWallpaperWay::Portal, TWallpaperResult::Failed, Tr(QT_TRANSLATE_NOOP("Wallpaper", "The desktop refused the picture")));
}

void TWallpaper::SetDesktopsOwn()
{
    const TWallpaperWay way = DesktopWay(FRequest.Desktop);
    try {
        switch (way) {
        case TWallpaperWay::Gnome:
            SetSettingKeys("org.gnome.desktop.background", { "picture-uri", "picture-uri-dark" }, UriOf(FRequest.Path));
            break;
        case TWallpaperWay::Cinnamon:
            SetSettingKeys("org.cinnamon.desktop.background", { "picture-uri" }, UriOf(FRequest.Path));
            break;
        case TWallpaperWay::Mate:
            SetSettingKeys("org.mate.background", { "picture-filename" }, QFileInfo(FRequest.Path).absoluteFilePath());
            break;
        case TWallpaperWay::Plasma: SetPlasma(); return;
        case TWallpaperWay::Xfce: SetXfce(); return;
        default:
            Finish(way, TWallpaperResult::Failed,
                Tr(QT_TRANSLATE_NOOP("Wallpaper", "No desktop portal sets the background here, and the program does not know how "
                                                  "this desktop (%1) keeps it"))
                    .arg(FRequest.Desktop.isEmpty() ? Tr(QT_TRANSLATE_NOOP("Wallpaper", "unknown")) : FRequest.Desktop));
            return;
        }
    } catch (const Exception& e) {
        Finish(way, TWallpaperResult::Failed, e.Message());
        return;
    }
    Finish(way, TWallpaperResult::Set);
}

void TWallpaper::SetPlasma()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
        QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    call << PlasmaScript(UriOf(FRequest.Path));
    OnReply(call, [this](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage)
            Finish(TWallpaperWay::Plasma, TWallpaperResult::Set);
        else
            Finish(TWallpaperWay::Plasma, TWallpaperResult::Failed, CallProblem(reply));
    });
}

// Xfce keeps a picture for each workspace of each monitor, as the property "last-image" under
// /backdrop; each that exists gets the file.
void TWallpaper::SetXfce()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"), QStringLiteral("org.xfce.Xfconf"), QStringLiteral("GetAllProperties"));
    call << QStringLiteral("xfce4-desktop") << QStringLiteral("/backdrop");
    OnReply(call, [this](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage) {
            Finish(TWallpaperWay::Xfce, TWallpaperResult::Failed, CallProblem(reply));
            return;
        }
        static const QRegularExpression lastImage(QStringLiteral("^/backdrop/screen[0-9]+/[^/]+/workspace[0-9]+/last-image$"));
        QStringList properties;
        for (const QString& property : qdbus_cast<QVariantMap>(reply.arguments().value(0)).keys())
            if (lastImage.match(property).hasMatch())
                properties.append(property);
        if (properties.isEmpty())
            Finish(TWallpaperWay::Xfce, TWallpaperResult::Failed,
                Tr(QT_TRANSLATE_NOOP("Wallpaper", "The Xfce desktop keeps no background picture to change")));
        else
            SetXfceProperties(properties);
    });
}

void TWallpaper::SetXfceProperties(const QStringList& properties)
{
    auto waiting = std::make_shared<int>(int(properties.size()));
    auto problem = std::make_shared<QString>();
    for (const QString& property : properties) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"), QStringLiteral("org.xfce.Xfconf"), QStringLiteral("SetProperty"));
        call << QStringLiteral("xfce4-desktop") << property
             << QVariant::fromValue(QDBusVariant(QFileInfo(FRequest.Path).absoluteFilePath()));
        OnReply(call, [this, waiting, problem](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage && problem->isEmpty())
                *problem = CallProblem(reply);
            if (--*waiting > 0)
                return;
            Finish(TWallpaperWay::Xfce, problem->isEmpty() ? TWallpaperResult::Set : TWallpaperResult::Failed, *problem);
        });
    }
}

void TWallpaper::Finish(TWallpaperWay way, TWallpaperResult result, const QString& problem)
{
    // The request is over: later replies for it are not its.
    ++FRequest.Serial;
    if (const TDone done = std::exchange(FRequest.Done, {}))
        done({ way, result, problem });
}
