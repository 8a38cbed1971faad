// SPDX-License-Identifier: GPL-2.0-or-later
#include "compare/CompareSettings.h"

#include "app/Settings.h"

#include <QSettings>

using namespace settings;

// Keeps the zoom mode under a single key; a store in an error state reads as the default, and
// IntOr is given the first and last modes as bounds.
TCompareSettings TCompareSettings::Read(const QSettings& store)
{
    TCompareSettings s;
    if (store.status() != QSettings::NoError)
        return s;
    s.Zoom = static_cast<TCompareZoom>(IntOr(store, "compare/zoom", czSameSize, czSameSize, czSameScale));
    return s;
}

void TCompareSettings::Write(QSettings& store) const { store.setValue(QStringLiteral("compare/zoom"), int(Zoom)); }
