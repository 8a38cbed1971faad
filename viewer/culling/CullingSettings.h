// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The culling's slice of the settings: whether a mark moves on to the next photo, and where marks
// are written (into the files that take them, or sidecars, and the sidecars' name). Plain values;
// any thread.

#include "culling/MarksFile.h"

class QSettings;

struct TCullingSettings {
    bool NextAfterMark = true; // a rating, pick or reject key shows the next photo
    TMarksPlace Place;

    static TCullingSettings Read(const QSettings& store);
    void Write(QSettings& store) const;
    bool operator==(const TCullingSettings&) const = default;
};
