// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The comparison's slice of the settings: how the compared pictures are zoomed together. Plain
// values; any thread.

#include "compare/SharedView.h"

class QSettings;

struct TCompareSettings {
    TCompareZoom Zoom = czSameSize;

    static TCompareSettings Read(const QSettings& store);
    void Write(QSettings& store) const;
    bool operator==(const TCompareSettings&) const = default;
};
