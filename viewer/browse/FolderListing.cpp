// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/FolderListing.h"

#include "browse/FolderWatcher.h"
#include "picture/Mailbox.h"
#include "WorkerThread.h"

#include <algorithm>
#include <mutex>

namespace {

// The listings running in the program, counted on the window's thread.
int RunningListings = 0;

} // namespace

// Where the jobs post: the mailbox while the listing lives, nothing after.
struct TFolderListing::TChannel {
    // Held while posting and while the destructor clears Mailbox, so the mailbox cannot go away in
    // the middle of a Post.
    std::mutex Mutex;
    TMailbox<TListingBatch>* Mailbox = nullptr;

    void Post(TListingBatch&& batch)
    {
        std::lock_guard lock(Mutex);
        if (Mailbox)
            Mailbox->Post(std::move(batch));
    }
};

TFolderListing::TFolderListing(TDirectoryOpener opener)
    : FOpener(std::move(opener))
    , FChannel(std::make_shared<TChannel>())
    , FMailbox(std::make_unique<TMailbox<TListingBatch>>([this](TListingBatch batch) { Receive(std::move(batch)); }))
{
    FChannel->Mailbox = FMailbox.get();
}

// Closes the channel first, so that a job still running posts into nothing. The lock is let go
// before the threads are ended, since a job on its way out may need it for its last Post.
TFolderListing::~TFolderListing()
{
    {
        std::lock_guard lock(FChannel->Mutex);
        FChannel->Mailbox = nullptr;
    }
    SetRunning(false);
    // A job answers its stop at once; its reader is left to a file system that hangs.
    for (TThread& thread : FThreads)
        thread.StopFlag->store(true);
    FThreads.clear();
}

uint64_t TFolderListing::Start(TListingRequest request)
{
    // Must come before FJob goes up: Stop finds the thread to flag by the current number.
    Stop();
    JoinEnded();
    const uint64_t job = ++FJob;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // Held apart: a request owns its watch handle, and a thread's function is copied.
    auto held = std::make_shared<TListingRequest>(std::move(request));
    // The job gets the channel and not this object, which may be gone when it posts. The opener is
    // picked here, on the calling thread; it and the request are moved out when the function runs,
    // so it can run only once.
    auto run = [job, stop, channel = FChannel, opener = FOpener ? FOpener : DirectoryOpener(), held]() mutable {
        TListingJob listing(job, std::move(*held), std::move(opener));
        listing.Run([&](TListingBatch batch) { channel->Post(std::move(batch)); }, *stop);
    };
    FThreads.push_back({ job, stop, std::make_unique<TWorkerThread>("listing", std::move(run)) });
    SetRunning(true);
    return job;
}

// Raises the flag without waiting: the thread stays in FThreads until its last batch arrives.
// Clearing FRunning makes Receive drop batches of this job that are already queued, though FJob
// still matches.
void TFolderListing::Stop()
{
    for (TThread& thread : FThreads)
        if (thread.Job == FJob)
            thread.StopFlag->store(true);
    SetRunning(false);
}

// Marks the thread ended even for a job that was stopped or replaced, as otherwise JoinEnded would
// not collect it.
void TFolderListing::Receive(TListingBatch&& batch)
{
    const bool last = batch.End != TListingBatch::eRunning;
    if (last)
        for (TThread& thread : FThreads)
            if (thread.Job == batch.Job)
                thread.Ended = true;
    if (batch.Job == FJob && FRunning) {
        // Cleared before the callback, which then sees Running() false with the last batch.
        if (last)
            SetRunning(false);
        if (OnBatch)
            OnBatch(std::move(batch));
    }
    JoinEnded();
}

// A thread whose last batch came returns right after posting it.
void TFolderListing::JoinEnded()
{
    std::erase_if(FThreads, [](TThread& thread) {
        if (!thread.Ended)
            return false;
        thread.Thread->Join();
        return true;
    });
}

// Counts changes only, so Stop followed by the destructor lowers RunningListings once.
void TFolderListing::SetRunning(bool running)
{
    if (running != FRunning)
        RunningListings += running ? 1 : -1;
    FRunning = running;
}

bool TFolderListing::AllIdle() { return RunningListings == 0; }

// The listing started ahead, what it was asked and the batches it received meanwhile.
struct TFolderListing::TAhead {
    std::unique_ptr<TFolderListing> Listing = std::make_unique<TFolderListing>();
    TListingRequest Request;
    std::vector<TListingBatch> Received;
    TWatchHandle Watcher = TFolderWatcher::NewHandle();
};

std::unique_ptr<TFolderListing::TAhead>& TFolderListing::Ahead()
{
    static std::unique_ptr<TAhead> ahead;
    return ahead;
}

void TFolderListing::StartAhead(TListingRequest request)
{
    auto ahead = std::make_unique<TAhead>();
    TAhead& started = *ahead;
    // Copied field by field, as the request itself moves to the job; TakeAhead compares these
    // fields.
    started.Request.Folder = request.Folder;
    started.Request.Listed = request.Listed;
    started.Request.Mask = request.Mask;
    started.Request.Order = request.Order;
    started.Request.Recursive = request.Recursive;
    started.Request.Pairing = request.Pairing;
    started.Request.MaxFiles = request.MaxFiles;
    started.Request.MaxFolders = request.MaxFolders;
    // The reference stays good when the pointer moves into Ahead(), because the TAhead itself
    // stays where it is.
    started.Listing->OnBatch = [&started](TListingBatch&& batch) { started.Received.push_back(std::move(batch)); };
    // Both descriptors name one inotify instance, so watches added through the duplicate report on
    // the handle kept here for the taker.
    request.Watch = started.Watcher.Duplicate();
    started.Listing->Start(std::move(request));
    Ahead() = std::move(ahead);
}

std::optional<TFolderListing::TTaken> TFolderListing::TakeAhead(const TListingRequest& request)
{
    std::unique_ptr<TAhead>& ahead = Ahead();
    const auto same = [&](const TListingRequest& a) {
        return a.Folder == request.Folder && a.Listed == request.Listed && a.Mask == request.Mask && a.Order == request.Order
            && a.Recursive == request.Recursive && a.Pairing == request.Pairing && a.MaxFiles == request.MaxFiles && a.MaxFolders == request.MaxFolders
            && request.Previous.IsEmpty();
    };
    if (!ahead || !same(ahead->Request))
        return std::nullopt;
    TTaken taken { std::move(ahead->Listing), std::move(ahead->Received), std::move(ahead->Watcher) };
    // The callback writes into the TAhead freed on the next line. Until the taker sets its own,
    // Receive discards what arrives.
    taken.Listing->OnBatch = nullptr;
    ahead.reset();
    return taken;
}

void TFolderListing::DropAhead() { Ahead().reset(); }
