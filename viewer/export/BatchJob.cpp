// SPDX-License-Identifier: GPL-2.0-or-later
#include "export/BatchJob.h"

#include "Exceptions.h"

#include <QCoreApplication>
#include <algorithm>
#include <new>
#include <thread>

// Starts worker threads that share one atomic index counter, and hands their results to the
// owner's callbacks through the mailbox. Work claims an index, runs the step and posts one
// outcome; the thread that brings FWorking to zero posts a default outcome, whose index of -1
// Receive takes as the end. An Exception or std::exception from a step becomes error text, so
// later indexes still run.
TBatchJob::TBatchJob(int count, int threads, TStep step, std::function<void(const TBatchOutcome&)> outcome,
    std::function<void()> ended)
    : FCount(count)
    , FStep(std::move(step))
    , FOutcome(std::move(outcome))
    , FEnded(std::move(ended))
    , FMailbox([this](TBatchOutcome value) { Receive(std::move(value)); })
{
    // With a count of 0 one worker still starts, finds no index and posts the end.
    const int workers = std::clamp(threads, 1, std::max(1, count));
    // Set before any thread starts, or a quick worker could count down too early.
    FWorking = workers;
    FWorkers.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i)
        FWorkers.emplace_back("batch " + std::to_string(i + 1), [this] { Work(); }, tpLow);
}

TBatchJob::~TBatchJob()
{
    Cancel();
    for (TWorkerThread& worker : FWorkers)
        worker.Join();
}

// hardware_concurrency may give 0 when unknown; the clamp makes that 1.
int TBatchJob::DefaultThreads() { return std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 4); }

// A worker's thread.
void TBatchJob::Work()
{
    for (;;) {
        if (FCancelled)
            break;
        // One atomic step, so no two workers get the same index.
        const int index = FNext++;
        if (index >= FCount)
            break;
        TBatchOutcome outcome;
        outcome.Index = index;
        try {
            outcome.Made = FStep(index);
        } catch (const Exception& e) {
            outcome.Error = e.Message();
        } catch (const std::bad_alloc&) {
            outcome.Error = EOutOfMemory().Message();
        } catch (const std::exception& e) {
            outcome.Error = QString::fromLocal8Bit(e.what());
        }
        FMailbox.Post(std::move(outcome));
    }
    // The last worker out tells that the batch is over.
    if (--FWorking == 0)
        FMailbox.Post(TBatchOutcome {});
}

void TBatchJob::Receive(TBatchOutcome outcome)
{
    if (outcome.Index >= 0) {
        FOutcome(outcome);
        return;
    }
    FEndedAll = true;
    FEnded();
}
