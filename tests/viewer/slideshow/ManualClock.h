// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A slideshow clock that the test moves by hand.

#include "slideshow/Slideshow.h"

class TManualClock : public TSlideClock {
public:
    void Start(int milliseconds, std::function<void()> due) override
    {
        FDue = std::move(due);
        FRemaining = milliseconds;
        FRunning = true;
    }
    void Stop() override { FRunning = false; }
    // Lets the time pass; an interval that ends in it calls its handler.
    void Advance(int milliseconds)
    {
        if (!FRunning)
            return;
        FRemaining -= milliseconds;
        if (FRemaining <= 0) {
            FRunning = false;
            FDue();
        }
    }
    bool Running() const { return FRunning; }
    int Remaining() const { return FRemaining; }

private:
    std::function<void()> FDue;
    int FRemaining = 0;
    bool FRunning = false;
};
