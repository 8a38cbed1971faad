// SPDX-License-Identifier: GPL-2.0-or-later
#include "details/DetailsSettings.h"

#include "app/Settings.h"

#include <QSettings>

using namespace settings;

TDetailsSettings TDetailsSettings::Read(const QSettings& store)
{
    TDetailsSettings s;
    if (store.status() != QSettings::NoError)
        return s;
    s.Panel = BoolOr(store, "details/panel", false);
    s.Width = IntOr(store, "details/width", s.Width, 120, 2000);
    s.HistogramLogarithmic = BoolOr(store, "details/histogramLogarithmic", false);
    return s;
}

void TDetailsSettings::Write(QSettings& store) const
{
    store.setValue(QStringLiteral("details/panel"), Panel);
    store.setValue(QStringLiteral("details/width"), Width);
    store.setValue(QStringLiteral("details/histogramLogarithmic"), HistogramLogarithmic);
}
