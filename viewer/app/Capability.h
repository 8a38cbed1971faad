// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A capability of the window: rows of commands, and a slice of the user's settings. The window
// hosts capabilities: it builds its menus from their rows, gives each its slice of the settings
// at the start, and writes a slice when its capability says that it changed (THost).

#include "app/Commands.h"

class QSettings;

class TCapability {
public:
    virtual ~TCapability() = default;
    virtual TCommandRows Rows() = 0;
    // The capability's part of the store; what is missing or wrong gives the defaults.
    virtual void ReadSettings(const QSettings& store) = 0;
    virtual void WriteSettings(QSettings& store) const = 0;
};
