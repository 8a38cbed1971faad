// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The details panel in the window: a dock on the right, shown and hidden by its command of the
// view menu (not in full screen, where only the picture shows), at the width it had. Its slice of
// the settings is whether it shows, its width and the histogram's scale. The window's thread.

#include "app/Capability.h"

#include <QObject>

class TDetailsPanel;
class THost;

class TDetailsCommands : public QObject, public TCapability {
    Q_OBJECT
public:
    explicit TDetailsCommands(THost& host);

    TDetailsPanel& Panel() const { return *FPanel; }
    bool Wanted() const { return FWanted; }
    void SetPanel(bool on);
    // Full screen hides the panel for the while.
    void FullScreenChanged(bool fullScreen);

    TCommandRows Rows() override;
    void ReadSettings(const QSettings& store) override;
    void WriteSettings(QSettings& store) const override;

private:
    THost& FHost;
    TDetailsPanel* FPanel; // owned by the window
    bool FWanted = false;
    int FWidth = 280;
};
