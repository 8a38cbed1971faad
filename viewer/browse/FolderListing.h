// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Listing folders off the window's thread. Start() hands a request to a thread of its own
// ("listing"), where its job (browse/ListingJob) reads the folder; the job posts its batches to
// this object's mailbox, and the window's thread takes them in order and gives them to OnBatch.
// Only the last job started is heard: Start and Stop tell the job before to stop and drop
// whatever it still posts.
//
// The window never waits for a file system. A job's reading that hangs in a system call holds its
// own reader (browse/ListingJob), never the job's thread, which answers a stop within
// milliseconds: the next job starts on another thread meanwhile. A thread is joined once its
// job's last batch was taken, which it posts as the last thing it does, and when the listing
// goes, after its job was told to stop.
//
// The window's thread; the jobs' threads are their own.

#include "browse/FolderReader.h"
#include "browse/ListingJob.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

template <typename T>
class TMailbox;
class TWorkerThread;

class TFolderListing {
public:
    // Without an opener, each job takes the program's as it starts (DirectoryOpener).
    explicit TFolderListing(TDirectoryOpener opener = TDirectoryOpener());
    ~TFolderListing();
    TFolderListing(const TFolderListing&) = delete;
    TFolderListing& operator=(const TFolderListing&) = delete;

    // Starts a listing in place of the one running; the job's number, from 1.
    uint64_t Start(TListingRequest request);
    // The job running says nothing more.
    void Stop();
    // Whether a job was started whose last batch has not come yet.
    bool Running() const { return FRunning; }
    uint64_t Job() const { return FJob; }

    // The batches of the job running, in order; the last one's End is not eRunning.
    std::function<void(TListingBatch&& batch)> OnBatch;

    // Whether no listing of the program is running (tests wait for it).
    static bool AllIdle();

    // A listing started ahead of the window that will ask for it: the program's folder, listed
    // (and watched, with an inotify handle of its own) while the window is built. TakeAhead gives
    // it, with the batches it received so far and its handle, to the first that asks for the same
    // (its watch handle aside); DropAhead ends it when none took it.
    struct TTaken {
        std::unique_ptr<TFolderListing> Listing;
        std::vector<TListingBatch> Received;
        TWatchHandle Watcher; // the handle the batches' watches belong to
    };
    static void StartAhead(TListingRequest request);
    static std::optional<TTaken> TakeAhead(const TListingRequest& request);
    static void DropAhead();

private:
    struct TChannel;
    struct TThread {
        uint64_t Job;
        std::shared_ptr<std::atomic<bool>> StopFlag;
        std::unique_ptr<TWorkerThread> Thread;
        bool Ended = false;
    };
    void Receive(TListingBatch&& batch);
    void SetRunning(bool running);
    void JoinEnded();

    struct TAhead;
    static std::unique_ptr<TAhead>& Ahead();

    TDirectoryOpener FOpener;
    std::shared_ptr<TChannel> FChannel;
    std::unique_ptr<TMailbox<TListingBatch>> FMailbox;
    std::vector<TThread> FThreads;
    uint64_t FJob = 0;
    bool FRunning = false;
};
