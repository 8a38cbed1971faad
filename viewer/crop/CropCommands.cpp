// SPDX-License-Identifier: GPL-2.0-or-later
#include "crop/CropCommands.h"

#include "app/Host.h"
#include "app/Messages.h"
#include "crop/CropBar.h"
#include "crop/CropOverlay.h"
#include "files/PictureEditor.h"
#include "picture/ShownPicture.h"
#include "view/ImageWidget.h"

#include <QScrollArea>

TCropCommands::TCropCommands(THost& host, QScrollArea& area, TImage& image, TPictureEditor& editor)
    : FHost(host)
    , FArea(area)
    , FImage(image)
    , FEditor(editor)
{
    // Another picture shown closes the crop of the one before.
    connect(&FHost.Shown(), &TShownPicture::Changed, this, [this] {
        if (FOverlay && FHost.Shown().Graphic() != FGraphic)
            Close();
    });
}

TCropCommands::~TCropCommands() { delete FOverlay.data(); }

TCommandRows TCropCommands::Rows()
{
    TCommandRows rows;
    rows.Commands = {
        { .Id = QStringLiteral("crop.crop"), .Text = tr("K&ırp"), .Keys = { Qt::SHIFT | Qt::Key_C }, .Run = [this] { Open(); },
            .Enabled = [this] { return !FOverlay && FEditor.CanCrop(); },
            .Places = { { QStringLiteral("view"), 600 }, { menus::PictureArea, 410 } } },
    };
    return rows;
}

void TCropCommands::ReadSettings(const QSettings& store) { FSettings = TCropSettings::Read(store); }

void TCropCommands::WriteSettings(QSettings& store) const { FSettings.Write(store); }

void TCropCommands::Open()
{
    if (FOverlay || !FEditor.CanCrop())
        return;
    TShownPicture& shown = FHost.Shown();
    // The whole picture is shown while the crop is open, the crop it had as the rectangle.
    FBefore = shown.Crop();
    FGraphic = shown.Graphic();
    shown.SetCrop(QRect());
    const TCropFrame frame(shown.WholeSize(), FBefore);
    FOverlay = new TCropOverlay(FImage, *FArea.viewport(), frame, FEditor.CropGrid(), FSettings.Lossless, FSettings.Aspect);
    FOverlay->OnApply = [this](const QRect& rect, bool lossless) { Apply(rect, lossless); };
    FOverlay->OnLeave = [this] { Leave(); };
    FHost.StateChanged();
}

void TCropCommands::Leave()
{
    if (!FOverlay)
        return;
    Close();
    FHost.Shown().SetCrop(FBefore);
}

void TCropCommands::Apply(const QRect& rect, bool lossless)
{
    if (!FOverlay)
        return;
    TCropSettings chosen = FSettings;
    chosen.Aspect = FOverlay->Bar().AspectChoice();
    if (FEditor.CropGrid())
        chosen.Lossless = lossless;
    Guarded([&] {
        // The editor's step starts from the crop of before, so that undo brings that back.
        FHost.Shown().SetCrop(FBefore);
        Close();
        FEditor.Crop(rect, lossless);
    });
    if (chosen != FSettings) {
        FSettings = chosen;
        FHost.SettingsChanged(*this);
    }
}

// The overlay and its bar go once the event that closed them is done with them.
void TCropCommands::Close()
{
    if (!FOverlay)
        return;
    FOverlay->hide();
    FOverlay->Bar().hide();
    FOverlay->deleteLater();
    FOverlay = nullptr;
    FArea.setFocus(Qt::OtherFocusReason);
    FHost.StateChanged();
}
