// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The filter of the folder's files in the window: its bar over the window's client area (hidden
// in full screen), its commands in the Derecelendir menu (the bar, Ctrl+F; clearing the filter)
// and its slice of the settings. The culling commands list the files through the filter it sets.
// The window's thread.

#include "app/Capability.h"
#include "culling/FilterSettings.h"

#include <QObject>

class TCullingCommands;
class TFilterBar;
class THost;

class TFilterCommands : public QObject, public TCapability {
    Q_OBJECT
public:
    TFilterCommands(THost& host, TCullingCommands& culling);
    ~TFilterCommands() override;

    TFilterBar& Bar() const { return *FBar; }
    bool BarWanted() const { return FBarWanted; }
    void SetBar(bool on);

    TCommandRows Rows() override;
    void ReadSettings(const QSettings& store) override;
    void WriteSettings(QSettings& store) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetFilter(const TListFilter& filter);
    void ShowBar();

    THost& FHost;
    TCullingCommands& FCulling;
    TFilterBar* FBar; // the window's
    bool FBarWanted = false;
};
