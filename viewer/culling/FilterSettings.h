// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The filter's slice of the settings: the filter of the listed files and whether its bar shows.
// Plain values; any thread.

#include "browse/ListFilter.h"

class QSettings;

struct TFilterSettings {
    bool BarShown = false;
    TListFilter Filter;

    static TFilterSettings Read(const QSettings& store);
    void Write(QSettings& store) const;
    bool operator==(const TFilterSettings&) const = default;
};
