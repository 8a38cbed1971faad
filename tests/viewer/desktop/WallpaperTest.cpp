// SPDX-License-Identifier: GPL-2.0-or-later
// Setting the desktop's background: through a portal of the test's own on a private bus (the file
// it was given and how it answered), else through each desktop's own setting (GSettings keys in
// a key file of the test's, Plasma's and Xfce's services of the test's own), else a clear refusal.

#include "desktop/DesktopFixtures.h"
#include "desktop/Wallpaper.h"
#include "ViewerFixtures.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

const QString PortalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

QString Uri(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

QByteArray BytesOf(const QDBusUnixFileDescriptor& file)
{
    QByteArray bytes(4096, '\0');
    const ssize_t got = ::pread(file.fileDescriptor(), bytes.data(), size_t(bytes.size()), 0);
    bytes.resize(got > 0 ? qsizetype(got) : 0);
    return bytes;
}

class WallpaperTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Bus.IsRunning());
        WriteText(Picture, "\xff\xd8\xff the picture");
    }
    // Sets the picture and waits for the outcome.
    std::optional<TWallpaperOutcome> Set(TWallpaper& wallpaper, const QString& desktop, const QString& parentWindow = QString())
    {
        std::optional<TWallpaperOutcome> outcome;
        wallpaper.Set(Picture, desktop, parentWindow, [&](const TWallpaperOutcome& o) { outcome = o; });
        WaitFor([&] { return outcome.has_value(); });
        return outcome;
    }
    uint Response = 0; // what the portal answers
    TDesktopScope Scope;
    TPrivateBus Bus;
    QTemporaryDir Folder;
    QString Picture = Folder.filePath(QStringLiteral("kış gölü.jpg"));
};

} // namespace

TEST(Wallpaper, TheDesktopsNamesChooseItsWay)
{
    const struct {
        const char* Desktop;
        TWallpaperWay Way;
    } cases[] = {
        { "GNOME", TWallpaperWay::Gnome }, { "ubuntu:GNOME", TWallpaperWay::Gnome }, { "Budgie:GNOME", TWallpaperWay::Gnome },
        { "X-Cinnamon", TWallpaperWay::Cinnamon }, { "MATE", TWallpaperWay::Mate }, { "KDE", TWallpaperWay::Plasma },
        { "XFCE", TWallpaperWay::Xfce }, { "LXQt", TWallpaperWay::None }, { "", TWallpaperWay::None },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Desktop);
        EXPECT_EQ(TWallpaper::DesktopWay(QString::fromLatin1(c.Desktop)), c.Way);
    }
}

// The portal gets the file itself (its descriptor) and shows its preview; what it answers is the
// outcome. The desktop's own setting is not touched.
TEST_F(WallpaperTest, APortalGetsTheFileAndItsAnswerIsTheOutcome)
{
    const struct {
        uint Response;
        TWallpaperResult Result;
    } cases[] = { { 0, TWallpaperResult::Set }, { 1, TWallpaperResult::Cancelled }, { 2, TWallpaperResult::Failed } };
    TFakeService& portal = Bus.ServePortal(Response);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Response);
        Response = c.Response;
        portal.Calls.clear();
        TWallpaper wallpaper(Bus.Connect());
        const std::optional<TWallpaperOutcome> outcome = Set(wallpaper, QStringLiteral("GNOME"), QStringLiteral("x11:4a00007"));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->Way, TWallpaperWay::Portal);
        EXPECT_EQ(outcome->Result, c.Result);
        EXPECT_EQ(outcome->Problem.isEmpty(), c.Result != TWallpaperResult::Failed) << outcome->Problem.toStdString();
        ASSERT_EQ(portal.Calls.size(), 2) << "the version, then the picture";
        const QDBusMessage& call = portal.Calls[1];
        EXPECT_EQ(call.interface(), QStringLiteral("org.freedesktop.portal.Wallpaper"));
        EXPECT_EQ(call.member(), QStringLiteral("SetWallpaperFile"));
        ASSERT_EQ(call.arguments().size(), 3);
        EXPECT_EQ(call.arguments()[0].toString(), QStringLiteral("x11:4a00007"));
        EXPECT_EQ(BytesOf(call.arguments()[1].value<QDBusUnixFileDescriptor>()), QByteArray("\xff\xd8\xff the picture"));
        const QVariantMap options = qdbus_cast<QVariantMap>(call.arguments()[2]);
        EXPECT_EQ(options.value(QStringLiteral("show-preview")), QVariant(true));
        EXPECT_EQ(options.value(QStringLiteral("set-on")), QVariant(QStringLiteral("background")));
    }
    EXPECT_FALSE(QFileInfo::exists(TTestDesktop::Instance().SettingsFile()));
}

// Without a portal, or with one that has no wallpaper interface, the desktop's own keys are set.
TEST_F(WallpaperTest, WithoutAPortalTheDesktopsOwnSettingIsWritten)
{
    TFakeService& portal = Bus.Serve(PortalName, PortalPath);
    portal.Answer = [](const QDBusMessage& call) {
        return QList<QDBusMessage> { call.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("no wallpapers here")) };
    };
    const struct {
        const char* Desktop;
        TWallpaperWay Way;
        QStringList Lines; // of the settings' key file
    } cases[] = {
        { "ubuntu:GNOME", TWallpaperWay::Gnome,
            { "[org/gnome/desktop/background]", "picture-uri='" + Uri(Picture) + "'", "picture-uri-dark='" + Uri(Picture) + "'" } },
        { "X-Cinnamon", TWallpaperWay::Cinnamon, { "[org/cinnamon/desktop/background]", "picture-uri='" + Uri(Picture) + "'" } },
        { "MATE", TWallpaperWay::Mate, { "[org/mate/desktop/background]", "picture-filename='" + Picture + "'" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Desktop);
        TTestDesktop::Instance().Clear();
        TWallpaper wallpaper(Bus.Connect());
        const std::optional<TWallpaperOutcome> outcome = Set(wallpaper, QString::fromLatin1(c.Desktop));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->Way, c.Way);
        EXPECT_EQ(outcome->Result, TWallpaperResult::Set) << outcome->Problem.toStdString();
        // The desktop's group of the key file. (GLib's backend may still hold an earlier row's
        // group, until it hears that the file was removed: that group is not this row's.)
        QStringList group;
        ASSERT_TRUE(WaitFor([&] {
            const QStringList lines = QString::fromUtf8(ReadAll(TTestDesktop::Instance().SettingsFile())).split(u'\n', Qt::SkipEmptyParts);
            group.clear();
            for (qsizetype i = lines.indexOf(c.Lines.first()); i >= 0 && i < lines.size(); ++i) {
                if (!group.isEmpty() && lines[i].startsWith(u'['))
                    break;
                group.append(lines[i]);
            }
            return !group.isEmpty();
        }));
        EXPECT_EQ(group, c.Lines);
    }
}

TEST_F(WallpaperTest, PlasmaRunsItsScriptForTheFile)
{
    TFakeService& plasma = Bus.Serve(QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"));
    TWallpaper wallpaper(Bus.Connect());
    std::optional<TWallpaperOutcome> outcome = Set(wallpaper, QStringLiteral("KDE"));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->Result, TWallpaperResult::Set);
    ASSERT_EQ(plasma.Calls.size(), 1);
    EXPECT_EQ(plasma.Calls[0].member(), QStringLiteral("evaluateScript"));
    const QString script = plasma.Calls[0].arguments().value(0).toString();
    EXPECT_TRUE(script.contains(QStringLiteral("d.writeConfig(\"Image\", \"%1\");").arg(Uri(Picture)))) << script.toStdString();

    plasma.Answer = [](const QDBusMessage& call) {
        return QList<QDBusMessage> { call.createErrorReply(QStringLiteral("org.kde.Error"), QStringLiteral("the shell is busy")) };
    };
    outcome = Set(wallpaper, QStringLiteral("KDE"));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->Result, TWallpaperResult::Failed);
    EXPECT_EQ(outcome->Problem, QStringLiteral("the shell is busy"));
}

// Each monitor's and workspace's picture gets the file; the other properties stay.
TEST_F(WallpaperTest, XfceGetsTheFileForEachOfItsBackgrounds)
{
    TFakeService& xfconf = Bus.Serve(QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"));
    const QString first = QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/last-image");
    const QString second = QStringLiteral("/backdrop/screen0/monitoreDP-1/workspace1/last-image");
    xfconf.Answer = [&](const QDBusMessage& call) {
        if (call.member() != QLatin1String("GetAllProperties"))
            return QList<QDBusMessage> { call.createReply() };
        const QVariantMap properties { { first, QStringLiteral("/old.jpg") }, { second, QStringLiteral("/old.jpg") },
            { QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/image-style"), 5 } };
        return QList<QDBusMessage> { call.createReply(QVariant::fromValue(properties)) };
    };
    TWallpaper wallpaper(Bus.Connect());
    const std::optional<TWallpaperOutcome> outcome = Set(wallpaper, QStringLiteral("XFCE"));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->Result, TWallpaperResult::Set) << outcome->Problem.toStdString();
    QStringList set;
    for (const QDBusMessage& call : xfconf.Calls)
        if (call.member() == QLatin1String("SetProperty"))
            set << call.arguments().value(0).toString() + u' ' + call.arguments().value(1).toString() + u' '
                    + qvariant_cast<QDBusVariant>(call.arguments().value(2)).variant().toString();
    set.sort();
    EXPECT_EQ(set, (QStringList { "xfce4-desktop " + first + u' ' + Picture, "xfce4-desktop " + second + u' ' + Picture }));
}

TEST_F(WallpaperTest, ADesktopItDoesNotKnowIsToldOfClearly)
{
    const struct {
        const char* Desktop;
        const char* Says;
    } cases[] = { { "LXQt", "this desktop (LXQt)" }, { "", "this desktop (unknown)" }, { "KDE", "org.kde.plasmashell" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Desktop);
        TWallpaper wallpaper(Bus.Connect());
        const std::optional<TWallpaperOutcome> outcome = Set(wallpaper, QString::fromLatin1(c.Desktop));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->Result, TWallpaperResult::Failed);
        EXPECT_TRUE(outcome->Problem.contains(QString::fromLatin1(c.Says))) << outcome->Problem.toStdString();
    }
}
