// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Shows files in the desktop's file manager: its folder's window with the files selected, through
// the file managers' org.freedesktop.FileManager1 D-Bus interface (ShowItems); where no file
// manager answers on the session bus, the folder opens in the desktop's application for folders.
// The call does not wait: `done` is told how it went, with an empty text when the files are shown.
// The window's thread.

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// How long a file manager that D-Bus starts for the call may take to answer it.
inline constexpr int ShowItemsMilliseconds = 10000;

// The files lie in one folder. `context` ends the wait when it goes first.
void ShowInFolder(const QDBusConnection& bus, const QStringList& paths, QObject* context,
    std::function<void(const QString& problem)> done);
