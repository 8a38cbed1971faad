// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A picture format for the sandbox's tests alone, whose decoder does what its file asks: a file
// "ZHOSTILE crash" crashes the decode, "hang" never ends it ("hang in the header" never ends
// reading the header), "allocate" asks for memory without
// bound, "probe PATH" tries what a sealed decoder must not be able to do (open PATH and another
// file, create a file beside PATH, make a socket, start a program) and gives one pixel per
// attempt, 255 where it succeeded; any other command gives a 4 x 4 picture of solid red. It is
// registered (extension "zhostile") in the tests' helper program and in the tests.

#include "RasterImage.h"

class THostileImage : public TRasterImage {
    DECLARE_CLASS_INFO()
public:
    // The attempts of a probe, in the order of its pixels.
    static constexpr int ProbeAttempts = 5;
    static void Register();
    static void Unregister();

protected:
    TImageInfo ReadInfo(const QByteArray& data) const override;
    std::unique_ptr<TFrameReader> NewReader(const QByteArray& data, const TImageInfo& info) const override;
    QString InvalidText() const override { return QStringLiteral("Hostile image is not valid"); }
};
