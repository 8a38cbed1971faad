// SPDX-License-Identifier: GPL-2.0-or-later
#include "HugePages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/auxv.h>
#include <unistd.h>

namespace {

// Whether /sys/kernel/mm/transparent_hugepage/enabled selects "madvise" (the selected mode is
// the one in brackets).
bool HugePagesOnAdvice()
{
    std::FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!file)
        return false;
    char modes[128] = {};
    const bool read = std::fgets(modes, sizeof modes, file) != nullptr;
    std::fclose(file);
    return read && std::strstr(modes, "[madvise]") != nullptr;
}

} // namespace

void UseHugePagesForLargeAllocations(char** argv)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' allocators do not use glibc's malloc: the tunable would change nothing.
    (void)argv;
    return;
#else
    // A privileged (set-user-ID) start drops the tunables: starting again would never end.
    if (!argv || !argv[0] || std::getenv("GLIBC_TUNABLES") || getauxval(AT_SECURE) || !HugePagesOnAdvice())
        return;
    if (setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    unsetenv("GLIBC_TUNABLES");
#endif
}

void KeepLargeBlocksForReuse()
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}
