// SPDX-License-Identifier: GPL-2.0-or-later
// The sanitizers' settings built into every program of a sanitized build (the tests, the viewer,
// the thumbnailer, the helpers the tests start), so that a program behaves alike whatever its
// environment holds; ASAN_OPTIONS and TSAN_OPTIONS still override each of them.
//
// intercept_tls_get_addr=0: the runtime's record of the thread-local blocks of libraries loaded
// later (Qt's image plugins load libjpeg, for one) takes a block that starts 16 bytes into a page
// for one laid out as glibc 2.24 and older did, and reads its bounds from the 16 bytes before
// it. This glibc allocates the block with malloc, so those bytes are the allocator's header:
// the bounds are garbage, and LeakSanitizer, which scans the recorded blocks when the program
// ends, dies on them ("Tracer caught signal 11"; ThreadSanitizer would clear their shadow). Any
// change in the allocations made before (the environment, the fonts and caches installed) moves
// the block, and one position in each page does it. Nothing is lost without the record: the blocks
// are the dynamic linker's allocations, which LeakSanitizer takes as roots, and memory fresh
// from malloc has clean shadow.

#if defined(__SANITIZE_ADDRESS__)
// allocator_may_return_null=1: a request for more memory than can be had returns null, as the
// C library's does, so that the code's own refusal is what runs (tests ask for a memory stream
// of 2^63 bytes and expect the platform's exception).
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:intercept_tls_get_addr=0"; }
#endif

#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
