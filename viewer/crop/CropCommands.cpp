// SPDX-License-Identifier: GPL-2.0-or-later
#include "crop/CropCommands.h"

#include "app/Host.h"
#include "app/Messages.h"
#include "browse/Browsing.h"
#include "crop/CropBar.h"
#include "crop/CropOverlay.h"
#include "files/PictureEditor.h"
#include "picture/ShownPicture.h"
#include "view/ImageWidget.h"

#include <QScrollArea>

TCropCommands::TCropCommands(THost& host, QScrollArea& area, TImage& image, TPictureEditor& editor)
    : FHost(host)
    , FShown(host.Shown())
    , FArea(area)
    , FImage(image)
    , FEditor(editor)
{
    // Another picture shown closes the crop of the one before.
    connect(&FShown, &TShownPicture::Changed, this, [this] { PictureChanged(); });
}

TCropCommands::~TCropCommands() { delete FOverlay.data(); }

TCropOverlay* TCropCommands::Overlay() const { return FOverlay; }

TCommandRows TCropCommands::Rows()
{
    TCommandRows rows;
    rows.Commands = {
        { .Id = QStringLiteral("crop.crop"), .Text = tr("K&ırp"), .Keys = { Qt::SHIFT | Qt::Key_C }, .Run = [this] { Open(); },
            .Enabled = [this] { return !FOverlay && Croppable(); },
            .Places = { { QStringLiteral("edit"), 205 }, { menus::PictureArea, 407 } } },
    };
    return rows;
}

void TCropCommands::ReadSettings(const QSettings& store) { FSettings = TCropSettings::Read(store); }

void TCropCommands::WriteSettings(QSettings& store) const { FSettings.Write(store); }

// Another picture shown closes the crop of the one before; the picture turned while the crop is
// open opens it anew, from the crop turned with it.
void TCropCommands::PictureChanged()
{
    if (!FOverlay)
        return;
    const TShownPicture& shown = FShown;
    if (shown.Graphic() != FGraphic) {
        Close();
        return;
    }
    if (shown.WholeSize() != FOverlay->Frame().Picture()) {
        Close();
        Open();
    }
}

// The picture area's picture, shown there: not while the grid or a view that stands in for the
// picture area shows.
bool TCropCommands::Croppable() const { return !FHost.Browsing().GridShown() && !FHost.StandIn() && FEditor.CanCrop(); }

void TCropCommands::Open()
{
    if (FOverlay || !Croppable())
        return;
    TShownPicture& shown = FShown;
    // The whole picture is shown while the crop is open, the crop it has as the rectangle.
    FGraphic = shown.Graphic();
    shown.ShowWhole(true);
    const TCropFrame frame(shown.WholeSize(), shown.Crop());
    FOverlay = new TCropOverlay(FImage, *FArea.viewport(), frame, FEditor.CropGrid(), FSettings.Lossless, FSettings.Aspect);
    FOverlay->OnApply = [this](const QRect& rect, bool lossless) { Apply(rect, lossless); };
    FOverlay->OnLeave = [this] { Leave(); };
    FHost.StateChanged();
}

void TCropCommands::Leave() { Close(); }

void TCropCommands::Apply(const QRect& rect, bool lossless)
{
    if (!FOverlay)
        return;
    TCropSettings chosen = FSettings;
    chosen.Aspect = FOverlay->Bar().AspectChoice();
    if (FEditor.CropGrid())
        chosen.Lossless = lossless;
    Close();
    Guarded([&] { FEditor.Crop(rect, lossless); });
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
    FShown.ShowWhole(false);
    FArea.setFocus(Qt::OtherFocusReason);
    FHost.StateChanged();
}
