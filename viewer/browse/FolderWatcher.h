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
// The watches may also be added on another thread, the one that lists the folder, with AddWatch
// on a handle the watcher gives (a duplicate of its own, which that thread closes): adding a
// watch takes as long as the folder has entries cached (some 5 ms for 100,000), which the window
// does not wait for, and a folder watched before it is read misses no change. Expect() names the
// folder whose watches are coming; Adopt() takes each as it comes; the events of a watch come
// before it was adopted are kept till then. A watch nobody adopted (its listing was stopped) is
// removed at its first event once none is expected.
//
// For a recursive listing it watches the folder's sub-folders too, one inotify watch each (the
// user's limit, fs.inotify.max_user_watches, is 8,192 or more on Debian 12; a sub-folder past it
// is not watched). Their changes carry the sub-folder's path before the name ("2024/a.jpg"), and
// sub-folders created, deleted or moved come apart from the files, so that the list can read the
// tree again.
//
// It belongs to the thread that made it, whose event loop reads the events; AddWatch is for any
// thread.

#include "browse/WatchHandle.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <vector>

class QSocketNotifier;

// One batch of changes: paths of files under the watched folder, each once, in name order.
struct TFolderChanges {
    // Files created, deleted, or moved in or out (both names of a rename).
    QStringList Listing;
    // Files written and closed, or whose attributes changed.
    QStringList Contents;
    // Sub-folders created, deleted, or moved in or out.
    QStringList Folders;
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

    // The folder whose watches another thread adds, in place of the folder before.
    void Expect(const QString& folder);
    // A duplicate of the watcher's handle for AddWatch; none without inotify.
    TWatchHandle Handle() const;
    // An inotify handle for a watcher to come, and the watcher taking such a handle (with the
    // watches and events it holds) in place of its own.
    static TWatchHandle NewHandle();
    void UseHandle(TWatchHandle handle);
    // Any thread: watches the folder (its path in the file system's bytes) on the handle; the
    // watch, or -1.
    static int AddWatch(int handle, const QByteArray& path);
    // A watch added for the expected folder (an empty path) or one of its sub-folders.
    void Adopt(int watch, const QString& relativePath);
    // No more watches come: the events of others are dropped from now on.
    void EndExpecting();

signals:
    void Changed(const TFolderChanges& changes);

private:
    void ReadEvents();
    void Note(uint32_t mask, const QString& name);
    void NoteInSubFolder(int watch, const QString& folder, uint32_t mask, const QString& name);
    void Report();
    bool NoteEvent(int watch, uint32_t mask, const QString& name);
    void StartReport();
    void StopWatch();
    void StopSubWatches();

    int FHandle = -1;
    int FWatch = -1;
    QHash<int, QString> FSubWatches; // sub-folders' watches, and the paths they watch
    QString FFolder;
    std::unique_ptr<QSocketNotifier> FNotifier;
    QTimer FTimer;
    QElapsedTimer FFirstEvent;
    QSet<QString> FListing;
    QSet<QString> FContents;
    QSet<QString> FFolders;
    bool FEverything = false;
    // Events of watches not adopted yet, while watches are expected.
    struct TEarly {
        int Watch;
        uint32_t Mask;
        QString Name;
    };
    bool FExpecting = false;
    std::vector<TEarly> FEarly;
};
