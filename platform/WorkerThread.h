// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's own threads, all started here. Each carries a name the system shows (top -H,
// ps -L, gdb's "info threads"), so that a busy or stuck thread tells what it works for; a thread
// whose work may wait runs at a lower priority; and each is joined when its owner lets go of it,
// so that no thread outlives the objects it works on.
//
// A TWorkerThread belongs to the thread that started it, which alone may join it; the thread it
// stands for is its own.

#include <functional>
#include <string>
#include <thread>

enum TThreadPriority : uint8_t {
    tpNormal, // the priority of the thread that starts it
    tpLow,    // yields the processor to the window's thread and the decodes the user waits for
};

class TWorkerThread {
public:
    // None: nothing to join.
    TWorkerThread() = default;
    // Runs `run` on a new thread named `name`, of which the system keeps the first 15 bytes.
    // Raises std::system_error when the system gives no thread, as std::thread does.
    TWorkerThread(const std::string& name, std::function<void()> run, TThreadPriority priority = tpNormal);
    // Joins the thread.
    ~TWorkerThread();
    TWorkerThread(TWorkerThread&& other) noexcept = default;
    // Joins the thread held before taking the other's.
    TWorkerThread& operator=(TWorkerThread&& other) noexcept;
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Whether a thread was started and not joined yet.
    bool Joinable() const { return FThread.joinable(); }
    // Waits for the thread to end; nothing when there is none.
    void Join();

    // The niceness a tpLow thread runs at: the window's thread and the shown picture's decode
    // get the processor first, yet a busy machine never starves it.
    static constexpr int LowNiceness = 10;

private:
    std::thread FThread;
};

// Runs rows(first, last) over [0, height) in `bands` bands of about equal height (at most one a
// row), one a thread, the calling thread taking the first. The other bands' threads are named
// `name` and the band's number from 2 ("colour 2"). A band whose thread cannot be had runs on the
// calling thread. Returns once every band is done.
void ForEachBand(int height, int bands, const std::string& name, const std::function<void(int first, int last)>& rows);
