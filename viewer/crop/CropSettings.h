// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The crop's slice of the settings: whether a JPEG is cropped on its block grid, and the aspect
// chosen last. Plain values; any thread.

class QSettings;

struct TCropSettings {
    bool Lossless = true;
    int Aspect = 0; // the bar's choice: free, the picture's own, 1:1, ...; turned from 7 on

    static TCropSettings Read(const QSettings& store);
    void Write(QSettings& store) const;
    bool operator==(const TCropSettings&) const = default;
};
