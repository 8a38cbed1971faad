// SPDX-License-Identifier: GPL-2.0-or-later
// The batch's workers: every step runs once and comes back, failures as words, the end after
// the last; a cancel starts no further step, lets the running ones finish and report, and a job
// that goes while its steps run waits for them.

#include "export/BatchJob.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Lets steps through one at a time as the test allows.
class TGate {
public:
    void Allow(int steps)
    {
        std::lock_guard lock(FMutex);
        FAllowed += steps;
        FChanged.notify_all();
    }
    void Pass(int index)
    {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [&] { return FAllowed > index; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    int FAllowed = 0;
};

bool RunUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(BatchJob, EveryStepRunsOnceAndComesBackBeforeTheEnd)
{
    for (const int threads : { 1, 3 }) {
        SCOPED_TRACE(threads);
        std::vector<TBatchOutcome> outcomes;
        bool ended = false;
        bool outcomeAfterEnd = false;
        TBatchJob job(
            20, threads,
            [](int i) {
                if (i % 7 == 3)
                    throw EInvalidGraphic(QStringLiteral("step %1 failed").arg(i));
                return QStringLiteral("made %1").arg(i);
            },
            [&](const TBatchOutcome& o) {
                outcomeAfterEnd = outcomeAfterEnd || ended;
                outcomes.push_back(o);
            },
            [&] { ended = true; });
        ASSERT_TRUE(RunUntil([&] { return ended; }));
        EXPECT_FALSE(outcomeAfterEnd);
        ASSERT_EQ(outcomes.size(), 20u);
        std::set<int> seen;
        for (const TBatchOutcome& o : outcomes) {
            seen.insert(o.Index);
            if (o.Index % 7 == 3)
                EXPECT_EQ(o.Error, QStringLiteral("step %1 failed").arg(o.Index));
            else
                EXPECT_EQ(o.Made, QStringLiteral("made %1").arg(o.Index));
        }
        EXPECT_EQ(seen.size(), 20u);
    }
}

TEST(BatchJob, ACancelStartsNoFurtherStepAndTheRunningOneReports)
{
    TGate gate;
    std::atomic<int> started { 0 };
    std::vector<int> back;
    bool ended = false;
    TBatchJob job(
        10, 1,
        [&](int i) {
            ++started;
            gate.Pass(i);
            return QString::number(i);
        },
        [&](const TBatchOutcome& o) { back.push_back(o.Index); }, [&] { ended = true; });
    gate.Allow(2);
    ASSERT_TRUE(RunUntil([&] { return back.size() == 2; }));
    job.Cancel();
    gate.Allow(10);
    ASSERT_TRUE(RunUntil([&] { return ended; }));
    // The worker may have taken the third step before the cancel came: it finishes and reports.
    EXPECT_LE(started.load(), 3);
    EXPECT_EQ(int(back.size()), started.load());
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[1], 1);
}

TEST(BatchJob, AJobThatGoesWaitsForItsRunningSteps)
{
    TGate gate;
    std::atomic<int> started { 0 }, finished { 0 };
    std::thread opener;
    {
        TBatchJob job(
            400, 2,
            [&](int i) {
                ++started;
                gate.Pass(i);
                ++finished;
                return QString();
            },
            [](const TBatchOutcome&) {}, [] {});
        while (started < 2)
            std::this_thread::yield();
        // Both workers wait in a step while the job goes; they are let through only then.
        opener = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate.Allow(1000);
        });
    }
    opener.join();
    EXPECT_EQ(started.load(), 2);
    EXPECT_EQ(finished.load(), 2);
}
