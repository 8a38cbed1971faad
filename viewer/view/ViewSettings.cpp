// SPDX-License-Identifier: GPL-2.0-or-later
#include "view/ViewSettings.h"

#include "app/Settings.h"

#include <QSettings>

using namespace settings;

// Loads and stores the view's settings under "view/" keys. Read and Write must use the same key
// names, or a saved value is not found again.
TViewSettings TViewSettings::Read(const QSettings& store)
{
    TViewSettings s;
    // A store already in an error state gives the struct's member defaults, with no key read.
    if (store.status() != QSettings::NoError)
        return s;
    s.ViewMode = static_cast<TViewMode>(IntOr(store, "view/mode", vmNatural, vmNatural, vmZoom));
    // The lower bound is 1/8 / 8 = 1/64, well below the smallest zoom step; the upper is the
    // largest step, 8.
    s.Zoom = DoubleOr(store, "view/zoom", 1, MinZoom / 8, MaxZoom);
    s.Orientation = BoolOr(store, "view/orientation", true);
    s.ColorManagement = BoolOr(store, "view/colorManagement", true);
    s.CacheMiB = IntOr(store, "view/cacheMiB", s.CacheMiB, 0, MaxCacheMiB);
    s.Backdrop = static_cast<TBackdrop>(IntOr(store, "view/backdrop", bdCheckerboard, bdCheckerboard, bdWhite));
    s.AlwaysDevelop = BoolOr(store, "view/alwaysDevelop", false);
    return s;
}

void TViewSettings::Write(QSettings& store) const
{
    // Stored as the enumerator's number, so reordering TViewMode would change what saved settings
    // mean; the same holds for the backdrop below.
    store.setValue(QStringLiteral("view/mode"), int(ViewMode));
    store.setValue(QStringLiteral("view/zoom"), Zoom);
    store.setValue(QStringLiteral("view/orientation"), Orientation);
    store.setValue(QStringLiteral("view/colorManagement"), ColorManagement);
    store.setValue(QStringLiteral("view/cacheMiB"), CacheMiB);
    store.setValue(QStringLiteral("view/backdrop"), int(Backdrop));
    store.setValue(QStringLiteral("view/alwaysDevelop"), AlwaysDevelop);
}
