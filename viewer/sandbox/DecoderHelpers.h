// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The decoder helpers of a program, for its life: the viewer keeps a pool of helper processes
// of the program zarvenko-decoder (beside the viewer, else in its installed place), the desktop
// thumbnailer forks one from itself for its one picture (sandbox/DecoderPool.h). Without its
// helpers a picture of those formats is not decoded at all: it fails with the reason, it never
// falls back to a decode in the viewer's own process.
//
// Threads: the program's main thread, before any picture is read and after the last.

#include "sandbox/DecoderPool.h"

class TDecoderHelpers {
public:
    enum TKind : uint8_t { dhPool, dhForked };
    explicit TDecoderHelpers(TKind kind, TDecoderPoolSettings settings = {});
    ~TDecoderHelpers();
    TDecoderHelpers(const TDecoderHelpers&) = delete;
    TDecoderHelpers& operator=(const TDecoderHelpers&) = delete;
};
