// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Wakes the thread that made the object from any other thread: Wake() writes to an event
// descriptor, and its notifier calls the handler on the owning thread's event loop. What the
// threads hand over travels beside it under their own mutex, so that every hand-over is visible
// to ThreadSanitizer (Qt's queued events are not: Qt is not built for it).

#include <QObject>
#include <functional>

class QSocketNotifier;

class TWakeup : public QObject {
public:
    // Raises Exception when the system has no event descriptor to give.
    explicit TWakeup(std::function<void()> handler, QObject* parent = nullptr);
    ~TWakeup() override;
    TWakeup(const TWakeup&) = delete;
    TWakeup& operator=(const TWakeup&) = delete;

    // Any thread. Wakes calls made before the handler runs come to one call.
    void Wake();

private:
    int FFd = -1;
    QSocketNotifier* FNotifier = nullptr;
    std::function<void()> FHandler;
};
