// SPDX-License-Identifier: GPL-2.0-or-later
#include "culling/FilterSettings.h"

#include "app/Settings.h"

#include <QSettings>

TFilterSettings TFilterSettings::Read(const QSettings& store)
{
    TFilterSettings s;
    s.BarShown = settings::BoolOr(store, "filter/bar", false);
    s.Filter = TListFilter::Read(store);
    return s;
}

void TFilterSettings::Write(QSettings& store) const
{
    store.setValue(QStringLiteral("filter/bar"), BarShown);
    Filter.Write(store);
}
