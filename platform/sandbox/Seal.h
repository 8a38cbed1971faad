// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The seal a decoder process puts on itself before it reads a byte of a file. Once sealed it can
// read only what it is handed over its socket, cannot open any path, make a socket, write a file
// or start a program, and its memory and processor time are bounded:
//
// - namespaces, where the kernel allows them (unprivileged user namespaces; not inside some
//   containers): a new user and mount namespace whose root is an empty, read-only tmpfs, so that
//   no path leads anywhere even for a call the filter let through;
// - a seccomp filter (libseccomp) that allows the calls decoding needs (memory, threads of the
//   process's own, time, the socket it was given, memfds for the pixels) and traps every other:
//   the trap records what was tried (the path of an open, a socket, a program) and fails the call
//   with EACCES or ENOSYS, so that a library that tries something is told no and goes on;
// - resource limits: the address space grows by at most the given budget, no core files, few
//   descriptors, a bound on processor time, and no new privileges.
//
// Without namespaces the filter and the limits alone hold: no path opens, since the filter
// traps every call that would open one. With a build under AddressSanitizer or ThreadSanitizer
// the same seal holds; their runtimes' calls that the filter traps (reading /proc for a report)
// fail, and a helper under them ends with _exit so that LeakSanitizer's exit check (which
// traces the process) does not run in it.
//
// Threads: EnterNamespaces before the process has a second thread; SealProcess on any one
// thread, after which it covers every thread the process has or starts.

#include <QString>
#include <QStringList>
#include <cstdint>

struct TSealReport {
    bool Namespaces = false; // in a user and mount namespace of its own, an empty root
    bool Filter = false;     // the system-call filter is in place
    QString Why;             // why a part is missing, for the record
};

// Enters a new user and mount namespace, the process's user mapped to itself; false (and the
// reason) where the kernel refuses, the process then being as before. Only while the process
// has one thread.
bool EnterNamespaces(QString* why = nullptr);

// Seals the process: an empty root when it entered namespaces, then the limits and the filter.
// `socket` is the one descriptor it keeps besides the standard error output (the standard input
// and output become /dev/null, the rest are closed), so that nothing it writes reaches a file. `memoryBytes` is how much its
// address space may still grow.
TSealReport SealProcess(int socket, int64_t memoryBytes);

// What the filter trapped since the last call, one line a call ("open /etc/passwd",
// "socket", "execve /bin/sh", "syscall 165"), and the record emptied.
QStringList TakeTrappedCalls();
