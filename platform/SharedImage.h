#pragma once
// A holder shared by reference count: the last Release frees its handles and destroys it.

#include "Persistent.h"

class TSharedImage : public TObject {
    DECLARE_CLASS_INFO()
public:
    void Reference() { ++FRefCount; }
    void Release()
    {
        if (--FRefCount == 0) {
            FreeHandle();
            delete this;
        }
    }
    int RefCount() const { return FRefCount; }

protected:
    TSharedImage() = default;
    ~TSharedImage() override = default;
    virtual void FreeHandle() = 0;

private:
    int FRefCount = 0;
};
