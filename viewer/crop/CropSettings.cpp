// SPDX-License-Identifier: GPL-2.0-or-later
#include "crop/CropSettings.h"

#include "app/Settings.h"

#include <QSettings>

using namespace settings;

TCropSettings TCropSettings::Read(const QSettings& store)
{
    TCropSettings s;
    // A store in error is not read at all: the defaults stand, lossless on and aspect 0.
    if (store.status() != QSettings::NoError)
        return s;
    s.Lossless = BoolOr(store, "crop/lossless", true);
    s.Aspect = IntOr(store, "crop/aspect", 0, 0, 13);
    return s;
}

void TCropSettings::Write(QSettings& store) const
{
    // Both keys must stay as Read spells them, or the choices are lost at the next start.
    store.setValue(QStringLiteral("crop/lossless"), Lossless);
    store.setValue(QStringLiteral("crop/aspect"), Aspect);
}
