// SPDX-License-Identifier: GPL-2.0-or-later
#include "TestSetup.h"

// The platform layer has no unit start-up of its own: its registry is made on first use.
void StartGraphicUnits() { }
void StopGraphicUnits() { }

#if defined(__SANITIZE_ADDRESS__)
// Tests ask for memory that cannot be had (a memory stream of 2^63 bytes) to see the failure
// reported as the platform's exception. AddressSanitizer would end the program at such a
// request; with this it returns null, as the C library does.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif
