// SPDX-License-Identifier: GPL-2.0-or-later
#include "HugePages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/auxv.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Carries the process's name across the new start. The kernel names a process after the file it
// executes, and the new start executes /proc/self/exe (the same file even if the one at the
// program's path was replaced meanwhile): without this, ps, top, pgrep and killall would see
// "exe".
constexpr const char* NameVariable = "ZARVENKO_PROCESS_NAME";

// Gives the process back the name it had before the new start, and takes the variable out of the
// environment, so that the programs it starts do not see it.
void RestoreName()
{
    const char* name = std::getenv(NameVariable);
    if (!name)
        return;
    prctl(PR_SET_NAME, name, 0, 0, 0);
    unsetenv(NameVariable);
}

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
    RestoreName();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' allocators do not use glibc's malloc: the tunable would change nothing.
    (void)argv;
    return;
#else
    // A privileged (set-user-ID) start drops the tunables: starting again would never end.
    if (!argv || !argv[0] || std::getenv("GLIBC_TUNABLES") || getauxval(AT_SECURE) || !HugePagesOnAdvice())
        return;
    char name[16] = {}; // the kernel's limit, with the terminating zero
    if (prctl(PR_GET_NAME, name, 0, 0, 0) != 0 || setenv(NameVariable, name, 1) != 0)
        return;
    if (setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1) == 0)
        execv("/proc/self/exe", argv);
    unsetenv("GLIBC_TUNABLES");
    unsetenv(NameVariable);
#endif
}

void KeepLargeBlocksForReuse()
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}
