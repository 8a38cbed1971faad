// SPDX-License-Identifier: GPL-2.0-or-later
#include "print/PrintCommands.h"

#include "app/Host.h"
#include "picture/ShownPicture.h"
#include "print/Printer.h"
#include "print/PrintPicture.h"

#include <QMainWindow>

TPrintCommands::TPrintCommands(THost& host)
    : FHost(host)
{
}

// After the print item.
TCommandRows TPrintCommands::Rows()
{
    TCommandRows rows;
    rows.Commands = {
        { .Id = QStringLiteral("file.printPreview"), .Text = tr("Baskı Ö&nizleme"),
            .Keys = { Qt::CTRL | Qt::SHIFT | Qt::Key_P },
            .Run = [this] {
            if (FHost.Shown().Graphic())
                PreviewPicture(FHost.Shown(), Printer(), FOptions, &FHost.Window());
        },
            .Enabled = [this] { return FHost.Shown().Graphic() != nullptr; },
            .Places = { { QStringLiteral("file"), 210 } } },
    };
    return rows;
}
