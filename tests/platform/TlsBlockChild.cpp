// SPDX-License-Identifier: GPL-2.0-or-later
// Started by the sanitized-exit test: loads a library with thread-local storage after the start,
// has its block allocated 16 bytes into a page, just past the allocator's header, and ends
// normally, so that LeakSanitizer's check at the exit meets the block there. Ends with 0, 2 when
// the library cannot be loaded, 3 when the block lies elsewhere.

#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <cstdlib>

namespace {

constexpr uintptr_t PageSize = 4096;
constexpr int MostBlocks = 8192;

// Small blocks that stay reachable to the end, so that they are no leaks.
void* Kept[MostBlocks];

} // namespace

int main()
{
    void* module = dlopen(TLS_MODULE, RTLD_NOW);
    const auto block = module ? reinterpret_cast<void* (*)()>(dlsym(module, "ThreadLocalBlock")) : nullptr;
    if (!block) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    // Blocks of the thread-local block's size until one ends a page: the next one of that size
    // starts 16 bytes into the page after it.
    int count = 0;
    do
        Kept[count] = std::malloc(sizeof(int));
    while ((reinterpret_cast<uintptr_t>(Kept[count++]) % PageSize) != PageSize - 16 && count < MostBlocks);
    const uintptr_t placed = reinterpret_cast<uintptr_t>(block());
    if (placed % PageSize != 16) {
        std::fprintf(stderr, "the thread-local block lies at %#zx\n", static_cast<size_t>(placed));
        return 3;
    }
    return 0;
}
