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
