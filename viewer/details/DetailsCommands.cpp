// SPDX-License-Identifier: GPL-2.0-or-later
#include "details/DetailsCommands.h"

#include "app/Host.h"
#include "details/DetailsPanel.h"
#include "details/DetailsSettings.h"

#include <QMainWindow>
#include <algorithm>

TDetailsCommands::TDetailsCommands(THost& host)
    : FHost(host)
    , FPanel(new TDetailsPanel(host.Shown(), &host.Window()))
{
    // Narrower, its names and values would be cut off.
    FPanel->setMinimumWidth(200);
    host.Window().addDockWidget(Qt::RightDockWidgetArea, FPanel);
    FPanel->hide();
    connect(FPanel, &TDetailsPanel::Closed, this, [this] {
        if (!FHost.IsFullScreen())
            SetPanel(false);
    });
    connect(FPanel, &TDetailsPanel::ChoiceChanged, this, [this] { FHost.SettingsChanged(*this); });
}

// After full screen and the slideshow in the view menu.
TCommandRows TDetailsCommands::Rows()
{
    TCommandRows rows;
    rows.Commands = {
        { .Id = QStringLiteral("details.panel"), .Text = tr("Ö&zellikler"),
            .Keys = { Qt::ALT | Qt::Key_Return, Qt::ALT | Qt::Key_Enter }, .Run = [this] { SetPanel(!FWanted); },
            .Checked = [this] { return FWanted; }, .Places = { { QStringLiteral("view"), 260 } } },
    };
    return rows;
}

void TDetailsCommands::SetPanel(bool on)
{
    if (!on && FPanel->isVisible())
        FWidth = FPanel->width();
    const bool shown = FPanel->isVisible();
    FWanted = on;
    FPanel->setVisible(on && !FHost.IsFullScreen());
    // Shown again at the width it had.
    if (!shown && FPanel->isVisible())
        FHost.Window().resizeDocks({ FPanel }, { FWidth }, Qt::Horizontal);
    FHost.SettingsChanged(*this);
    FHost.StateChanged();
}

void TDetailsCommands::FullScreenChanged(bool fullScreen) { FPanel->setVisible(FWanted && !fullScreen); }

void TDetailsCommands::ReadSettings(const QSettings& store)
{
    const TDetailsSettings s = TDetailsSettings::Read(store);
    FPanel->SetLogarithmic(s.HistogramLogarithmic);
    FWidth = s.Width;
    SetPanel(s.Panel);
}

void TDetailsCommands::WriteSettings(QSettings& store) const
{
    TDetailsSettings s;
    s.Panel = FWanted;
    s.Width = FPanel->isVisible() ? std::clamp(FPanel->width(), 120, 2000) : FWidth;
    s.HistogramLogarithmic = FPanel->HistogramView().Logarithmic();
    s.Write(store);
}
