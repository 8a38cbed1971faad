// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Scope guards for the platform's global settings that tests change: each installs a value for
// its lifetime and puts back the one it found, so a failing assertion cannot leak the change
// into the tests that follow.

#include "Bitmap.h"
#include "Gdi.h"

#include <functional>

// Lowers the bitmap memory limit.
struct MaxBytesGuard {
    explicit MaxBytesGuard(int64_t bytes) { TBitmap::SetMaxBytes(bytes); }
    ~MaxBytesGuard() { TBitmap::SetMaxBytes(Saved); }
    int64_t Saved = TBitmap::MaxBytes();
};

// Stands for a screen of the given bits per pixel (0: the real screen).
struct ScreenDepthGuard {
    explicit ScreenDepthGuard(int bits)
        : Saved(SetScreenBitsPerPixelOverride(bits))
    {
    }
    ~ScreenDepthGuard() { SetScreenBitsPerPixelOverride(Saved); }
    int Saved;
};

// Installs a tick count source (empty: the system clock).
struct TickSourceGuard {
    explicit TickSourceGuard(std::function<uint32_t()> source)
        : Saved(SetTickCountSource(std::move(source)))
    {
    }
    ~TickSourceGuard() { SetTickCountSource(std::move(Saved)); }
    std::function<uint32_t()> Saved;
};

// A clock for the progress throttle that advances by a step at every reading. Readings may come
// from any thread (a decoding thread's progress monitor); the platform serialises them.
class SteppingClock {
public:
    explicit SteppingClock(uint32_t step, uint32_t start = 100000)
        : FNow(start)
        , FGuard([this, step] { return FNow += step; })
    {
    }
    SteppingClock(const SteppingClock&) = delete;
    SteppingClock& operator=(const SteppingClock&) = delete;

private:
    uint32_t FNow;
    TickSourceGuard FGuard;
};
