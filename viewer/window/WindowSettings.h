// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window's own slice of the settings: its place and size, the widths of its panels and the
// options of the strip. Plain values; any thread.

#include <QByteArray>

class QSettings;

struct TWindowSettings {
    QByteArray Geometry;         // QWidget::saveGeometry; empty for the designed size
    bool FullScreen = false;
    int LeftPanelWidth = 129;
    int FolderListHeight = 120;
    int Scale = 0;               // the strip's item indexes
    int PixelFormat = 0;
    int ColorSpace = 0;
    int Performance = 0;
    bool ProgressiveDisplay = false;
    bool IncrementalDisplay = false;

    static TWindowSettings Read(const QSettings& store);
    void Write(QSettings& store) const;
    bool operator==(const TWindowSettings&) const = default;
};
