// SPDX-License-Identifier: GPL-2.0-or-later
#include "culling/CullingSettings.h"

#include "app/Settings.h"

#include <QSettings>

using namespace settings;

TCullingSettings TCullingSettings::Read(const QSettings& store)
{
    TCullingSettings s;
    if (store.status() != QSettings::NoError)
        return s;
    s.NextAfterMark = BoolOr(store, "culling/nextAfterMark", s.NextAfterMark);
    s.Place.InFile = BoolOr(store, "culling/marksInFile", false);
    s.Place.Naming = static_cast<TSidecarNaming>(IntOr(store, "culling/sidecarNaming", 0, 0, int(TSidecarNaming::FullName)));
    return s;
}

void TCullingSettings::Write(QSettings& store) const
{
    store.setValue(QStringLiteral("culling/nextAfterMark"), NextAfterMark);
    store.setValue(QStringLiteral("culling/marksInFile"), Place.InFile);
    store.setValue(QStringLiteral("culling/sidecarNaming"), int(Place.Naming));
}
