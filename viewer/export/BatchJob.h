// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A batch of work on files, one step a file, run off the window's thread by a few workers
// (threads of platform/WorkerThread.h) so that the window stays live and shows the progress.
//
// Protocol: the workers take the steps' indexes in order from one counter and run each step;
// every step that started comes back through a mailbox (picture/Mailbox.h) as one outcome (what
// it made, or why it failed), then one end when the last worker is done. Cancel stops the
// workers from starting further steps: a step that runs finishes, and its outcome comes back as
// any other, so that what was done is known and listed; a step never started gives no outcome.
//
// The job belongs to the window's thread, where its outcomes and its end are received; a step
// runs on a worker and must share nothing with the window but what it was given. The job joins
// its workers when it goes (after cancelling them).

#include "picture/Mailbox.h"
#include "WorkerThread.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct TBatchOutcome {
    int Index = -1;  // the step; -1 for the end
    QString Made;    // what the step made (a path), empty when it failed
    QString Error;   // why it failed, in words
};

class TBatchJob {
public:
    // Does step `index` on a worker: returns what it made, raises Exception when it fails.
    using TStep = std::function<QString(int index)>;

    // Starts `threads` workers (at least one, at most one a step) over `count` steps.
    // `outcome` receives each step's outcome and `ended` the end, on this thread.
    TBatchJob(int count, int threads, TStep step, std::function<void(const TBatchOutcome&)> outcome,
        std::function<void()> ended);
    ~TBatchJob();
    TBatchJob(const TBatchJob&) = delete;
    TBatchJob& operator=(const TBatchJob&) = delete;

    void Cancel() { FCancelled = true; }
    bool Cancelled() const { return FCancelled; }
    bool Ended() const { return FEndedAll; }

    // The workers a batch of pictures gets on this machine: one a core but the window's, at most four.
    static int DefaultThreads();

private:
    void Work();
    void Receive(TBatchOutcome outcome);

    int FCount;
    TStep FStep;
    std::function<void(const TBatchOutcome&)> FOutcome;
    std::function<void()> FEnded;
    std::atomic<int> FNext { 0 };
    std::atomic<int> FWorking { 0 };
    std::atomic<bool> FCancelled { false };
    bool FEndedAll = false;
    TMailbox<TBatchOutcome> FMailbox;
    std::vector<TWorkerThread> FWorkers;
};
