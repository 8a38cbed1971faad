// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The desktop's applications that open files, as the freedesktop.org desktop entry and MIME
// applications databases give them through GLib's GIO: those for a file's MIME type (the desktop's
// default first), every application that opens files, and their start with the files; and the
// desktop's application for folders. Entries the desktop hides are never offered. The window's
// thread.

#include <QList>
#include <QString>
#include <QStringList>

struct TDesktopApplication {
    QString Id;   // the desktop entry's id, "org.example.Viewer.desktop"
    QString Name; // as the desktop names it, in the user's language
    QString Icon; // the name of a themed icon, or the path of an icon file; empty for none
    bool operator==(const TDesktopApplication&) const = default;
};

// The file's MIME type from its name and, for a regular file, its first bytes (anything else is
// not opened, so that nothing waits on a pipe); "application/octet-stream" when unknown.
QString MimeTypeOf(const QString& path);

// The applications that open files of every one of the types, the default application of the
// first type first, then in the desktop's order; the entry `excluded` (this program's) is left out.
QList<TDesktopApplication> ApplicationsFor(const QStringList& mimeTypes, const QString& excluded);
// The applications for the files' types, as ApplicationsFor gives them.
QList<TDesktopApplication> ApplicationsForFiles(const QStringList& paths, const QString& excluded);
// Every application that opens files, by name.
QList<TDesktopApplication> AllApplications(const QString& excluded);

// Starts the application with the files, as paths or file URIs as its entry asks (once for each
// file when it takes only one). Raises Exception when it is not installed or cannot start.
void LaunchApplication(const QString& id, const QStringList& paths);

// Opens the folder with the desktop's default application for folders (inode/directory). Raises
// Exception when the desktop has none or it cannot start.
void OpenFolder(const QString& folder);
