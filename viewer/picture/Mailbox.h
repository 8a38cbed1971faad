// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TMailbox: values handed from other threads to the thread that made the mailbox. Post() queues a
// value from any thread and wakes the owner's event loop (TWakeup); there the values go to the
// receiver one at a time, in the order they were posted. The queue lies under a mutex of its own,
// so that every hand-over is visible to ThreadSanitizer. What is posted and what it means is the
// protocol of the unit that uses the mailbox, named in that unit's header.
//
// The mailbox belongs to the thread that made it, where the receiver runs; Post and IsEmpty may
// be called from any thread. Whoever posts must be done before the mailbox goes.

#include "picture/Wakeup.h"

#include <deque>
#include <functional>
#include <mutex>

template <typename T>
class TMailbox {
public:
    // Raises Exception as TWakeup does.
    explicit TMailbox(std::function<void(T)> receive)
        : FReceive(std::move(receive))
        , FWakeup([this] { Deliver(); })
    {
    }
    TMailbox(const TMailbox&) = delete;
    TMailbox& operator=(const TMailbox&) = delete;

    // Any thread.
    void Post(T value)
    {
        {
            std::lock_guard lock(FMutex);
            FValues.push_back(std::move(value));
        }
        FWakeup.Wake();
    }
    // Any thread: whether no value waits (one the receiver has already is not waiting).
    bool IsEmpty() const
    {
        std::lock_guard lock(FMutex);
        return FValues.empty();
    }

private:
    // The owner's thread. The mutex is let go while a value is received: the receiver may post,
    // and the workers go on posting meanwhile.
    void Deliver()
    {
        for (;;) {
            std::unique_lock lock(FMutex);
            if (FValues.empty())
                return;
            T value = std::move(FValues.front());
            FValues.pop_front();
            lock.unlock();
            FReceive(std::move(value));
        }
    }

    std::function<void(T)> FReceive;
    mutable std::mutex FMutex;
    std::deque<T> FValues;
    TWakeup FWakeup;
};
