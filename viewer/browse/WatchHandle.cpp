// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/WatchHandle.h"

#include <fcntl.h>
#include <unistd.h>
#include <utility>

TWatchHandle::~TWatchHandle()
{
    if (FFd >= 0)
        close(FFd);
}

TWatchHandle::TWatchHandle(TWatchHandle&& other) noexcept
    : FFd(std::exchange(other.FFd, -1))
{
}

TWatchHandle& TWatchHandle::operator=(TWatchHandle&& other) noexcept
{
    if (this != &other) {
        if (FFd >= 0)
            close(FFd);
        FFd = std::exchange(other.FFd, -1);
    }
    return *this;
}

TWatchHandle TWatchHandle::Duplicate() const { return TWatchHandle(FFd >= 0 ? fcntl(FFd, F_DUPFD_CLOEXEC, 0) : -1); }

int TWatchHandle::Release() { return std::exchange(FFd, -1); }
