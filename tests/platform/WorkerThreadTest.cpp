// SPDX-License-Identifier: GPL-2.0-or-later
// The program's threads as the system sees them: their names and priorities, that they are
// joined, and the bands of rows run on them.

#include "WorkerThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// The name and the niceness of the calling thread, as top -H shows them.
struct TThreadFacts {
    std::string Name;
    int Niceness = 0;
};

TThreadFacts FactsOfThisThread()
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return { name, getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) };
}

} // namespace

TEST(WorkerThread, CarriesItsNameAndPriority)
{
    const int callers = FactsOfThisThread().Niceness;
    const struct {
        const char* Name;
        TThreadPriority Priority;
        const char* Shown;
        int Niceness;
    } cases[] = {
        { "decode", tpNormal, "decode", callers },
        { "thumbnail 12", tpLow, "thumbnail 12", TWorkerThread::LowNiceness },
        { "a name longer than fifteen bytes", tpNormal, "a name longer t", callers },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TThreadFacts seen;
        TWorkerThread(c.Name, [&] { seen = FactsOfThisThread(); }, c.Priority).Join();
        EXPECT_EQ(seen.Name, c.Shown);
        EXPECT_EQ(seen.Niceness, c.Niceness);
    }
    EXPECT_EQ(FactsOfThisThread().Niceness, callers) << "the starting thread keeps its own";
}

TEST(WorkerThread, IsJoinedWhenItsOwnerLetsGo)
{
    const auto slowly = [](std::atomic<bool>& done) {
        return [&done] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            done = true;
        };
    };
    std::atomic<bool> first { false }, second { false };
    {
        TWorkerThread thread("first", slowly(first));
        EXPECT_TRUE(thread.Joinable());
        thread = TWorkerThread("second", slowly(second));
        EXPECT_TRUE(first) << "the thread held before is joined first";
    }
    EXPECT_TRUE(second) << "the destructor waits for the thread";
    TWorkerThread none;
    EXPECT_FALSE(none.Joinable());
    none.Join();
}

TEST(WorkerThread, BandsCoverEveryRowOnceOnNamedThreads)
{
    const struct {
        int Height;
        int Bands;
        int Expected; // bands run
    } cases[] = { { 100, 4, 4 }, { 7, 3, 3 }, { 3, 8, 3 }, { 50, 1, 1 }, { 0, 4, 1 }, { 10, 0, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Height << " rows in " << c.Bands);
        std::mutex mutex;
        std::vector<int> runs(size_t(c.Height), 0);
        std::map<std::string, std::pair<int, int>> bandOf; // thread name: first and last row
        const pthread_t caller = pthread_self();
        ForEachBand(c.Height, c.Bands, "colour", [&](int first, int last) {
            std::lock_guard lock(mutex);
            for (int y = first; y < last; ++y)
                ++runs[size_t(y)];
            bandOf[pthread_equal(pthread_self(), caller) ? "caller" : FactsOfThisThread().Name] = { first, last };
        });
        EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), c.Height) << "each row once";
        ASSERT_EQ(int(bandOf.size()), c.Expected);
        EXPECT_EQ(bandOf["caller"].first, 0) << "the caller takes the first band";
        for (int band = 2; band <= c.Expected; ++band)
            EXPECT_EQ(bandOf.count("colour " + std::to_string(band)), 1u) << band;
    }
}
