// SPDX-License-Identifier: GPL-2.0-or-later
// A library with thread-local storage, loaded by the sanitized-exit test's child after its start,
// as Qt loads its image plugins and the libraries they bring. Its storage is then a block that
// the C library allocates at the first use.

namespace {
thread_local int Uses = 0;
}

// The block's address: the variable is its only content.
extern "C" void* ThreadLocalBlock()
{
    ++Uses;
    return &Uses;
}
