// SPDX-License-Identifier: GPL-2.0-or-later
#include "culling/FilterCommands.h"

#include "app/Host.h"
#include "culling/CullingCommands.h"
#include "culling/FilterBar.h"

#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>

TFilterCommands::TFilterCommands(THost& host, TCullingCommands& culling)
    : FHost(host)
    , FCulling(culling)
    , FBar(new TFilterBar(&host.Window()))
{
    host.Window().addToolBar(Qt::TopToolBarArea, FBar);
    FBar->hide();
    FBar->OnChanged = [this] { SetFilter(FBar->Filter()); };
    connect(&culling, &TCullingCommands::Listed, this, [this] { FBar->SetCount(FCulling.KeptCount(), FCulling.ListedCount()); });
    FBar->SetCount(culling.KeptCount(), culling.ListedCount());
    host.Window().installEventFilter(this);
}

TFilterCommands::~TFilterCommands() { FHost.Window().removeEventFilter(this); }

void TFilterCommands::SetFilter(const TListFilter& filter)
{
    FCulling.SetFilter(filter);
    FHost.SettingsChanged(*this);
}

void TFilterCommands::SetBar(bool on)
{
    FBarWanted = on;
    ShowBar();
    if (on)
        FBar->Name().setFocus();
    FHost.SettingsChanged(*this);
    FHost.StateChanged();
}

// The bar shows when wanted, but never in full screen, where only the picture shows.
void TFilterCommands::ShowBar() { FBar->setVisible(FBarWanted && !FHost.IsFullScreen()); }

bool TFilterCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange)
        ShowBar();
    return QObject::eventFilter(watched, event);
}

TCommandRows TFilterCommands::Rows()
{
    const QString menu = QStringLiteral("culling");
    TCommandRows rows;
    rows.Commands = {
        { .Id = QStringLiteral("filter.bar"), .Text = tr("Süzgeç &Çubuğu"), .Keys = { Qt::CTRL | Qt::Key_F },
            .Run = [this] { SetBar(!FBarWanted); }, .Checked = [this] { return FBarWanted; }, .Places = { { menu, 500 } } },
        { .Id = QStringLiteral("filter.clear"), .Text = tr("Süzgeci &Boşalt"),
            .Run = [this] {
                FBar->SetFilter({});
                SetFilter({});
            },
            .Enabled = [this] { return FCulling.Filter().IsActive(); }, .Places = { { menu, 501 } } },
    };
    return rows;
}

void TFilterCommands::ReadSettings(const QSettings& store)
{
    const TFilterSettings s = TFilterSettings::Read(store);
    FBar->SetFilter(s.Filter);
    FCulling.SetFilter(s.Filter);
    FBarWanted = s.BarShown;
    ShowBar();
}

void TFilterCommands::WriteSettings(QSettings& store) const { TFilterSettings { FBarWanted, FCulling.Filter() }.Write(store); }
