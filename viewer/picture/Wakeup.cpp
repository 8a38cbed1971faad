// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/Wakeup.h"

#include "Exceptions.h"

#include <QSocketNotifier>
#include <sys/eventfd.h>
#include <unistd.h>

TWakeup::TWakeup(std::function<void()> handler, QObject* parent)
    : QObject(parent)
    , FHandler(std::move(handler))
{
    FFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (FFd < 0)
        throw Exception(QStringLiteral("No event descriptor for a worker thread"));
    FNotifier = new QSocketNotifier(FFd, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(FFd, &count, sizeof count);
        FHandler();
    });
}

TWakeup::~TWakeup()
{
    delete FNotifier;
    close(FFd);
}

void TWakeup::Wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(FFd, &one, sizeof one);
}
