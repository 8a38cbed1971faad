// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The print preview in the file menu, and the placement of the next print and preview, as the
// preview last chose it (it is not kept between runs). The window's thread.

#include "app/Capability.h"
#include "print/PrintLayout.h"

#include <QObject>

class THost;

class TPrintCommands : public QObject, public TCapability {
    Q_OBJECT
public:
    explicit TPrintCommands(THost& host);

    TPrintOptions& Options() { return FOptions; }

    TCommandRows Rows() override;
    void ReadSettings(const QSettings&) override {}
    void WriteSettings(QSettings&) const override {}

private:
    THost& FHost;
    TPrintOptions FOptions;
};
