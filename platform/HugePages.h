// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Transparent huge pages for the large blocks malloc hands out, in the whole process.
//
// Memory written for the first time costs a page fault per page: with 4 KiB pages a decode into
// large buffers spends most of its time on faults and TLB misses. Blocks of 2 MiB and more of
// the bitmaps come from huge-page mappings of their own (PixelMemory.h); the other large blocks
// (the JPEG library's coefficient buffers and quantiser buffers, Qt's images) come from malloc,
// which puts them on huge pages only when glibc's tunable glibc.malloc.hugetlb is 1. Tunables
// are read once, when the program starts, so setting one means starting the program afresh.

// The first call in main(), before any thread or Qt object exists. When the system's
// transparent huge pages are in "madvise" mode (in "always" mode every large mapping gets them
// already, in "never" mode none can) and the environment has no GLIBC_TUNABLES (the user's own
// setting is left alone, and the started program sees the variable set), sets
// GLIBC_TUNABLES=glibc.malloc.hugetlb=1 and executes the program again with the same arguments;
// the new start takes back the process's name (what ps, top, pgrep and killall see), which the
// kernel would otherwise give it after /proc/self/exe. Returns without doing anything otherwise,
// and silently when the new start fails.
void UseHugePagesForLargeAllocations(char** argv);

// Called next in main(): large blocks that malloc hands out stay in its heap when freed, for the
// next picture. glibc maps each block above its mmap threshold afresh and unmaps it when freed; the
// threshold starts at 128 KiB and only rises as such blocks are freed, in an order that depends on
// whatever ran before, so a decode's buffers (tens of MiB of coefficients for a large progressive
// photo) could be faulted in page by page at every picture. A fixed threshold of 32 MiB (glibc's
// largest dynamic one) and a trim threshold of 128 MiB keep them. Nothing under the sanitizers,
// whose allocators are not glibc's.
void KeepLargeBlocksForReuse();
