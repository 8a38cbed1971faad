// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Watching one folder for changes on disk, through Linux's inotify. Files created, deleted or
// moved in or out change the listing; files written and closed, or whose attributes (the
// modification time among them) changed, changed their contents. QFileSystemWatcher does not
// serve: it does not report a file rewritten in place.
//
// Events are gathered until the folder has been quiet for QuietTime, but for no longer than
// LongestDelay after the first, so that a file written on and on is still reported within a
// second; then one Changed signal carries the batch. When the kernel's queue overflowed, the
// batch says that anything may have changed; so it does when the folder itself was deleted or
// moved away, and then the watch ends. Without inotify (no handles, no watches left) nothing is
// watched and nothing is reported.
//
// It belongs to the thread that made it, whose event loop reads the events.

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

class QSocketNotifier;

// One batch of changes: file names within the watched folder, each once, in name order.
struct TFolderChanges {
    // Names created, deleted, or moved in or out (both names of a rename).
    QStringList Listing;
    // Names written and closed, or whose attributes changed.
    QStringList Contents;
    // Events were lost, or the folder itself went away: anything may have changed.
    bool Everything = false;
};

class TFolderWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int QuietTime = 200;    // milliseconds
    static constexpr int LongestDelay = 700; // milliseconds after a batch's first event

    explicit TFolderWatcher(QObject* parent = nullptr);
    ~TFolderWatcher() override;

    // Watches the folder in place of the one before, dropping changes not yet reported; an empty
    // text watches none. False when the folder cannot be watched.
    bool SetFolder(const QString& folder);
    QString Folder() const { return FFolder; }
    // Whether the folder is watched: false after a failure, or once the folder went away.
    bool Watching() const { return FWatch >= 0; }

signals:
    void Changed(const TFolderChanges& changes);

private:
    void ReadEvents();
    void Note(uint32_t mask, const QString& name);
    void Report();
    void StopWatch();

    int FHandle = -1;
    int FWatch = -1;
    QString FFolder;
    std::unique_ptr<QSocketNotifier> FNotifier;
    QTimer FTimer;
    QElapsedTimer FFirstEvent;
    QSet<QString> FListing;
    QSet<QString> FContents;
    bool FEverything = false;
};
