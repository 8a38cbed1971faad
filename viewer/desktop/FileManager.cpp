// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/FileManager.h"

#include "desktop/Applications.h"
#include "Exceptions.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QUrl>

namespace {

void OpenFolderOf(const QString& path, const std::function<void(const QString&)>& done)
{
    try {
        OpenFolder(QFileInfo(path).absolutePath());
    } catch (const Exception& e) {
        done(e.Message());
        return;
    }
    done(QString());
}

} // namespace

void ShowInFolder(const QDBusConnection& bus, const QStringList& paths, QObject* context,
    std::function<void(const QString& problem)> done)
{
    if (paths.isEmpty())
        return;
    if (!bus.isConnected()) {
        OpenFolderOf(paths.first(), done);
        return;
    }
    QStringList uris;
    for (const QString& path : paths)
        uris.append(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded));
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // No startup notification id: the file manager's window comes up without one.
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, ShowItemsMilliseconds), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
        [watcher, path = paths.first(), done = std::move(done)] {
            watcher->deleteLater();
            // Whatever went wrong (no file manager on the bus, one that does not know the call), the
            // folder still opens.
            if (watcher->isError())
                OpenFolderOf(path, done);
            else
                done(QString());
        });
}
