// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The marks of the folder's photos for the window: read off the window's thread and kept by each
// file's stamps (its own and its sidecars'), so that a folder read again reads only the files
// that changed; and written off the window's thread, in the order asked, each write shown at
// once and taken back as a step of undo.
//
// Threads: the service belongs to the window's thread; a reader thread (at a low priority) and a
// writer thread of its own work for it. The window's thread queues reads (a path, the stamps of
// the marks it knows, the generation of its entry) and writes (the files of the items, the
// change, a serial number, the generation each file's entry took); the reader posts the marks it
// read with their stamps, or that the stamps are unchanged; the writer posts the marks each file
// has after its write with their stamps, or, when the write failed, why and the marks the files
// have. The results go to the window's thread through one queue under the mutex and a wake-up of
// its event loop. A result whose entry has been written since it was asked for is dropped: the
// later write decides. A read asked for no more (another folder read) is dropped as well; a write
// is never dropped, and the service, when it goes, waits for the writes queued.

#include "culling/MarksFile.h"
#include "WorkerThread.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class TWakeup;

class TMarksService : public QObject {
    Q_OBJECT
public:
    TMarksService();
    ~TMarksService() override;
    TMarksService(const TMarksService&) = delete;
    TMarksService& operator=(const TMarksService&) = delete;

    // Where marks are written, and which sidecar is read first; a change reads the folder anew.
    const TMarksPlace& Place() const { return FPlace; }
    void SetPlace(const TMarksPlace& place);

    // The file's marks as far as they are known; none until they are read.
    std::optional<TMarks> Marks(const QString& path) const;
    // The files whose marks are wanted, in the order they are read: each is read unless its
    // stamps are those of the marks known. The marks of other files are forgotten, and their
    // reads not done yet dropped.
    void Read(const QStringList& paths);
    // Reads the file's marks before the others asked for (the photo shown).
    void ReadFirst(const QString& path);
    // Whether the marks of every file asked for are known.
    bool AllKnown() const;

    // Writes the change into the files of each item; the marks it gives show at once, where the
    // file's marks are known. Its serial number, to take it back with Undo.
    int Write(const QList<QStringList>& items, const TMarksChange& change);
    // Takes the write back, after whatever is queued before: its files get their earlier marks.
    void Undo(int serial);
    // Nothing is read, written or waiting to be taken (tests and benchmarks wait for it).
    bool IsIdle() const;

signals:
    // The marks of the files became known, or changed.
    void Changed(const QStringList& paths);
    // A write, or taking one back, failed: why, for the user. The files keep the marks they had.
    void Failed(const QString& message);
    // The write of the serial number is on the disk.
    void Written(int serial);

private:
    struct TEntry {
        std::optional<TMarks> Marks;
        TMarksStamp Stamp;
        quint64 Generation = 0;
    };
    struct TReadJob {
        QString Path;
        TMarksStamp Known;
        quint64 Generation = 0;
    };
    struct TWriteJob {
        int Serial = 0;
        bool Undo = false;
        QList<QStringList> Items;
        TMarksChange Change;
        TMarksPlace Place;
        QHash<QString, quint64> Generations;
    };
    struct TResult {
        QString Path;
        std::optional<TMarks> Marks; // none: the stamps were unchanged
        TMarksStamp Stamp;
        quint64 Generation = 0;
    };
    struct TWriteResult {
        int Serial = 0;
        std::vector<TResult> Files;
        QString Error;
    };

    void ReadLoop();
    void WriteLoop();
    std::vector<TResult> DoWrite(TWriteJob& job, QString& error);
    void Deliver();
    void Accept(const TResult& result, QStringList& changed);

    TMarksPlace FPlace;
    QHash<QString, TEntry> FEntries;
    QStringList FAsked;
    int FSerial = 0;
    // The files of each write, while it may be taken back.
    QHash<int, QStringList> FFilesOf;
    std::unique_ptr<TWakeup> FWakeup;

    // Under FMutex: the queues, the results, and what the threads are doing.
    mutable std::mutex FMutex;
    std::condition_variable FWork;
    std::deque<TReadJob> FReads;
    std::deque<TWriteJob> FWrites;
    std::vector<TResult> FReadResults;
    std::vector<TWriteResult> FWriteResults;
    bool FReading = false;
    bool FWriting = false;
    bool FStopping = false;
    // The writer thread's own: what each write did, to be taken back.
    std::map<int, QList<TMarksWrite>> FDone;

    TWorkerThread FReader;
    TWorkerThread FWriter;
};
