// SPDX-License-Identifier: GPL-2.0-or-later
// Showing files in the file manager, against a file manager of the test's own on a private bus,
// and the folder opened in the desktop's application for folders where none answers.

#include "desktop/DesktopFixtures.h"
#include "desktop/FileManager.h"
#include "ViewerFixtures.h"

#include <QDBusError>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>

namespace {

QString Uri(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

enum class TManager : uint8_t { Answers, Fails, None, NoBus };

} // namespace

TEST(FileManager, TheFileManagerShowsTheFilesOrTheFolderOpens)
{
    const TDesktopScope scope;
    QTemporaryDir folder;
    const QString one = folder.filePath(QStringLiteral("kış gölü.jpg"));
    const QString two = folder.filePath(QStringLiteral("b.jpg"));
    const struct {
        const char* Name;
        TManager Manager;
        bool FolderOpened;
    } cases[] = {
        { "a file manager on the bus", TManager::Answers, false },
        { "one that does not know the call", TManager::Fails, true },
        { "none on the bus", TManager::None, true },
        { "no session bus", TManager::NoBus, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestDesktop::Instance().Clear();
        TPrivateBus bus;
        ASSERT_TRUE(bus.IsRunning());
        TFakeService* manager = nullptr;
        if (c.Manager == TManager::Answers || c.Manager == TManager::Fails) {
            manager = &bus.Serve(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"));
            if (c.Manager == TManager::Fails)
                manager->Answer = [](const QDBusMessage& call) {
                    return QList<QDBusMessage> { call.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such call")) };
                };
        }
        const QDBusConnection connection = c.Manager == TManager::NoBus ? QDBusConnection(QStringLiteral("none")) : bus.Connect();
        QObject context;
        std::optional<QString> problem;
        ShowInFolder(connection, { one, two }, &context, [&](const QString& text) { problem = text; });
        ASSERT_TRUE(WaitFor([&] { return problem.has_value(); }));
        EXPECT_EQ(*problem, QString());
        if (manager) {
            ASSERT_EQ(manager->Calls.size(), 1);
            const QDBusMessage& call = manager->Calls.first();
            EXPECT_EQ(call.interface(), QStringLiteral("org.freedesktop.FileManager1"));
            EXPECT_EQ(call.member(), QStringLiteral("ShowItems"));
            EXPECT_EQ(call.arguments(), (QVariantList { QStringList { Uri(one), Uri(two) }, QString() }));
        }
        if (c.FolderOpened) {
            ASSERT_TRUE(TTestDesktop::Instance().WaitForLaunches(1));
            EXPECT_EQ(TTestDesktop::Instance().Launches(), (QList<QStringList> { { "files", folder.path() } }));
        } else {
            EXPECT_TRUE(TTestDesktop::Instance().Launches().isEmpty());
        }
    }
}
