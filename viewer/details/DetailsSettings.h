// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The details panel's slice of the settings. Plain values; any thread.

class QSettings;

struct TDetailsSettings {
    bool Panel = false; // the details dock beside the picture
    int Width = 280;
    bool HistogramLogarithmic = false;

    static TDetailsSettings Read(const QSettings& store);
    void Write(QSettings& store) const;
    bool operator==(const TDetailsSettings&) const = default;
};
