#pragma once
// Scope guards for the platform's global overrides: each sets its override for its own life
// and restores the default when it goes, so that a failing assertion cannot leave the override
// on for the tests that follow.

#include "Gdi.h"

#include <cstdint>

// A clock for the progress throttle that advances by a step at every reading. Readings may
// come from any thread (a decoding thread's progress monitor); the platform serialises them.
class SteppingClock {
public:
    explicit SteppingClock(uint32_t step, uint32_t start = 100000)
        : FNow(start)
    {
        SetTickCountSource([this, step] { return FNow += step; });
    }
    ~SteppingClock() { SetTickCountSource(nullptr); }
    SteppingClock(const SteppingClock&) = delete;
    SteppingClock& operator=(const SteppingClock&) = delete;

private:
    uint32_t FNow;
};

// A screen of the given colour depth.
class ScreenDepth {
public:
    explicit ScreenDepth(int bits) { SetScreenBitsPerPixelOverride(bits); }
    ~ScreenDepth() { SetScreenBitsPerPixelOverride(0); }
    ScreenDepth(const ScreenDepth&) = delete;
    ScreenDepth& operator=(const ScreenDepth&) = delete;
};
