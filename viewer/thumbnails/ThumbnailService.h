// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The thumbnails of a folder's pictures, made on worker threads and held for the window.
//
// The window gives the files in the order it shows them (a TFileSequence it keeps, and tells of
// again whenever they changed) and tells which of them are in view;
// the workers take those first, then the ones nearest to them, and the order follows every
// scroll. A thumbnail comes from the desktop's cache when it holds a valid one; otherwise it is
// made and stored there (or its failure recorded), so that nothing is made twice, by this
// program or another. Memory is bounded: the thumbnails kept are those of the entries nearest to
// the view, as many as the budget holds; the others are read back from the cache when they come
// near again. Nothing is kept for a file without a thumbnail, a failure or a task: a folder of a
// million files costs the service as little as one of a hundred.
//
// The workers run one a core, at a lower priority than the window's thread and the decode of the
// shown picture, which the user waits for. They never touch the list: each takes a task (a path,
// a size and a serial number) from a queue the window's thread orders under a mutex, and posts its
// result to a TMailbox, which the window's thread empties. It keeps a result only while its entry
// still asks for that serial number: a thumbnail of a file listed no more, of another size, or of
// a file changed since, is dropped.

#include "picture/Mailbox.h"
#include "thumbnails/FileSequence.h"
#include "thumbnails/ThumbnailCache.h"
#include "thumbnails/ThumbnailMaker.h"
#include "WorkerThread.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

class TColorManager;

// The picture of one entry as far as it is known.
struct TThumbnailEntry {
    enum TState : uint8_t { Waiting, Ready, Failed };
    TState State = Waiting;
    QImage Image;  // Ready: at most the size's pixels on its longer side
    QString Error; // Failed: why, for the user
};

class TThumbnailService : public QObject {
    Q_OBJECT
public:
    // workers: how many threads make thumbnails; 0 for one a core.
    explicit TThumbnailService(const TColorManager& colors, TThumbnailCache cache = TThumbnailCache(), int workers = 0);
    ~TThumbnailService() override;
    TThumbnailService(const TThumbnailService&) = delete;
    TThumbnailService& operator=(const TThumbnailService&) = delete;

    // The files, in the order shown, read from the sequence, which stays while the service shows
    // it; given again whenever they changed. The thumbnails of files still listed are kept; work
    // for the others stops.
    void SetFiles(const TFileSequence& files);
    const TFileSequence& Files() const { return *FFiles; }
    int Count() const { return FFiles->Count(); }
    // The size the thumbnails are made at (their folder in the cache); a change makes them anew.
    void SetSize(TThumbnailSize size);
    TThumbnailSize Size() const { return FSize; }
    // The entries in view, first to last; an empty range (last < first) when none is, and then
    // nothing is made.
    void SetVisible(int first, int last);
    // The files changed on disk: their thumbnails are made again.
    void Refresh(const QStringList& paths);

    // The entry at the index; Waiting for an index out of range.
    const TThumbnailEntry& Entry(int index) const;

    // Bytes of thumbnail pixels held, and the most that may be held (256 MiB unless set).
    qint64 MemoryUsed() const { return FMemoryUsed; }
    void SetBudget(qint64 bytes);
    // Nothing queued, being made, or made and not yet taken (tests wait for it).
    bool IsIdle() const;

signals:
    // The entry's thumbnail is ready, failed, or was dropped and waits again.
    void Changed(int index);

private:
    struct TTask {
        QString Path;
        TThumbnailSize Size;
        uint64_t Serial;
    };
    struct TResult {
        TTask Task;
        TThumbnailEntry Entry;
    };
    // A file that has a thumbnail, a failure or a task.
    struct TItem {
        TThumbnailEntry Entry;
        uint64_t Serial = 0; // of the task asked for; 0 when none is
    };

    void WorkerLoop();
    TThumbnailEntry Make(const TTask& task) const;
    void Receive(TResult result);
    void Reorder();
    std::vector<int> PriorityOrder() const;
    int Capacity() const;
    void Forget(const QString& path);

    const TThumbnailCache FCache;
    const TThumbnailMaker FMaker;

    // The window's thread only.
    const TFileSequence* FFiles;
    QHash<QString, TItem> FItems; // by path
    TThumbnailSize FSize = tsLarge;
    int FFirstVisible = 0;
    int FLastVisible = -1;
    qint64 FMemoryUsed = 0;
    qint64 FBudget = qint64(256) << 20;
    uint64_t FNextSerial = 1;

    // Shared with the workers, under FMutex.
    mutable std::mutex FMutex;
    std::condition_variable FWork;
    std::deque<TTask> FQueue;
    int FRunning = 0;
    bool FStopping = false;

    TMailbox<TResult> FMailbox { [this](TResult result) { Receive(std::move(result)); } };
    std::vector<TWorkerThread> FWorkers;
};
