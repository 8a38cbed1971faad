// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/WindowSettings.h"

#include "app/Settings.h"

#include <QSettings>

using namespace settings;

TWindowSettings TWindowSettings::Read(const QSettings& store)
{
    TWindowSettings s;
    if (store.status() != QSettings::NoError)
        return s;
    const QVariant geometry = store.value(QStringLiteral("window/geometry"));
    if (geometry.typeId() == QMetaType::QByteArray && geometry.toByteArray().size() < 4096)
        s.Geometry = geometry.toByteArray();
    s.FullScreen = BoolOr(store, "window/fullScreen", false);
    s.LeftPanelWidth = IntOr(store, "window/leftPanelWidth", s.LeftPanelWidth, 60, 4000);
    s.FolderListHeight = IntOr(store, "window/folderListHeight", s.FolderListHeight, 30, 4000);
    s.Scale = IntOr(store, "decode/scale", 0, 0, 3);
    s.PixelFormat = IntOr(store, "decode/pixelFormat", 0, 0, 1);
    s.ColorSpace = IntOr(store, "decode/colorSpace", 0, 0, 1);
    s.Performance = IntOr(store, "decode/performance", 0, 0, 1);
    s.ProgressiveDisplay = BoolOr(store, "decode/progressiveDisplay", false);
    s.IncrementalDisplay = BoolOr(store, "decode/incrementalDisplay", false);
    return s;
}

void TWindowSettings::Write(QSettings& store) const
{
    store.setValue(QStringLiteral("window/geometry"), Geometry);
    store.setValue(QStringLiteral("window/fullScreen"), FullScreen);
    store.setValue(QStringLiteral("window/leftPanelWidth"), LeftPanelWidth);
    store.setValue(QStringLiteral("window/folderListHeight"), FolderListHeight);
    store.setValue(QStringLiteral("decode/scale"), Scale);
    store.setValue(QStringLiteral("decode/pixelFormat"), PixelFormat);
    store.setValue(QStringLiteral("decode/colorSpace"), ColorSpace);
    store.setValue(QStringLiteral("decode/performance"), Performance);
    store.setValue(QStringLiteral("decode/progressiveDisplay"), ProgressiveDisplay);
    store.setValue(QStringLiteral("decode/incrementalDisplay"), IncrementalDisplay);
}
