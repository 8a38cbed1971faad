// SPDX-License-Identifier: GPL-2.0-or-later
#include "WorkerThread.h"

#include <algorithm>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Linux keeps 16 bytes of a thread's name, its end included; a longer name is refused whole.
constexpr size_t NameBytes = 15;

// On the new thread, before its work: the name and the priority are the thread's own.
void BecomeWorker(const std::string& name, TThreadPriority priority)
{
    pthread_setname_np(pthread_self(), name.substr(0, NameBytes).c_str());
    if (priority == tpLow)
        // Linux gives every thread a niceness of its own.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), TWorkerThread::LowNiceness);
}

} // namespace

TWorkerThread::TWorkerThread(const std::string& name, std::function<void()> run, TThreadPriority priority)
    : FThread([name, run = std::move(run), priority] {
        BecomeWorker(name, priority);
        run();
    })
{
}

TWorkerThread::~TWorkerThread() { Join(); }

TWorkerThread& TWorkerThread::operator=(TWorkerThread&& other) noexcept
{
    if (this != &other) {
        Join();
        FThread = std::move(other.FThread);
    }
    return *this;
}

void TWorkerThread::Join()
{
    if (FThread.joinable())
        FThread.join();
}

void ForEachBand(int height, int bands, const std::string& name, const std::function<void(int first, int last)>& rows)
{
    bands = std::clamp(bands, 1, std::max(height, 1));
    std::vector<TWorkerThread> helpers;
    helpers.reserve(static_cast<size_t>(bands - 1));
    for (int band = 1; band < bands; ++band) {
        const int first = height * band / bands;
        const int last = height * (band + 1) / bands;
        try {
            helpers.emplace_back(name + ' ' + std::to_string(band + 1), [&rows, first, last] { rows(first, last); });
        } catch (...) {
            rows(first, last);
        }
    }
    rows(0, height / bands);
    // The helpers' destructors wait for their bands, also when this one's raised.
}
