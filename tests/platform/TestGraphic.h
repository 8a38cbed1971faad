// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A small graphic class of the tests' own: its stored form is the bytes "TG" followed by a
// payload, so that a test can write such a file by hand. Reading reports progress at the
// start, half way and the end, and counts how often the stream operations ran.

#include "Graphic.h"

#include <QByteArray>

class TTestGraphic : public TGraphic {
    DECLARE_CLASS_INFO()
public:
    TTestGraphic() { ++Alive; }
    ~TTestGraphic() override { --Alive; }

    void DrawInto(TCanvas&, const TRect&) override { }
    bool IsEmpty() override { return Payload.isEmpty(); }
    int32_t Width() override { return int32_t(Payload.size()); }
    int32_t Height() override { return Payload.isEmpty() ? 0 : 1; }
    void SetWidth(int32_t) override { }
    void SetHeight(int32_t) override { }
    // Raises EInvalidGraphic "Test graphic is not valid" without the "TG" mark.
    void ReadFromStream(TStream& stream) override;
    void WriteToStream(TStream& stream) override;
    void ReadClipboardData(uint16_t, THandle, HPALETTE) override { }
    void WriteClipboardData(uint16_t&, THandle&, HPALETTE&) override { }

    QByteArray Payload;
    int StreamReads = 0;
    int StreamWrites = 0;
    static inline int Alive = 0;
};

// A second class, derived from the first, for registrations that must be told apart.
class TOtherTestGraphic : public TTestGraphic {
    DECLARE_CLASS_INFO()
};

// Writes a file of the given bytes; returns false when it cannot.
bool WriteFile(const QString& fileName, const QByteArray& bytes);
