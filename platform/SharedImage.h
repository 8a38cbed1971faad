// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A holder shared by reference count: the last Release frees its handles and destroys it.

#include "Persistent.h"

#include <atomic>

class TSharedImage : public TObject {
    DECLARE_CLASS_INFO()
public:
    // The count is atomic, so that holders may be let go on any thread.
    void Reference() { FRefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            FreeHandle();
            delete this;
        }
    }
    int RefCount() const { return FRefCount.load(std::memory_order_relaxed); }

protected:
    TSharedImage() = default;
    ~TSharedImage() override = default;
    virtual void FreeHandle() = 0;

private:
    std::atomic<int> FRefCount { 0 };
};
