// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A descriptor of an inotify handle: a duplicate of a folder watcher's, owned by the listing that
// adds its watches with it and closed when that listing is done, or a handle made for a watcher
// to come (TFolderWatcher::NewHandle). A movable value; the thread that holds it.

class TWatchHandle {
public:
    TWatchHandle() = default;
    // Takes the descriptor; -1 for none.
    explicit TWatchHandle(int fd)
        : FFd(fd)
    {
    }
    ~TWatchHandle();
    TWatchHandle(TWatchHandle&& other) noexcept;
    TWatchHandle& operator=(TWatchHandle&& other) noexcept;
    TWatchHandle(const TWatchHandle&) = delete;
    TWatchHandle& operator=(const TWatchHandle&) = delete;

    int Get() const { return FFd; }
    // Another descriptor of the same handle, or none.
    TWatchHandle Duplicate() const;
    // Gives the descriptor up, to its caller.
    int Release();

private:
    int FFd = -1;
};
