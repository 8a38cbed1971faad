// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The crop as a command of the picture area, in the edit menu beside the turns: "Kırp" opens
// the crop over the picture shown (TCropOverlay), from the crop it has, over the whole picture;
// applying it hands the rectangle to the picture editor, whose change it is (shown at once, a
// step of undo, written by Kaydet). A JPEG is cropped on its block grid unless "Kayıpsız" is
// off. Not while the thumbnail grid or a view that stands in for the picture area shows. Its
// slice of the settings is the crop's.
// The window's thread.

#include "app/Capability.h"
#include "crop/CropSettings.h"

#include <QObject>
#include <QPointer>
#include <QRect>

class QScrollArea;
class TCropOverlay;
class THost;
class TImage;
class TPictureEditor;
class TShownPicture;

class TCropCommands : public QObject, public TCapability {
    Q_OBJECT
public:
    TCropCommands(THost& host, QScrollArea& area, TImage& image, TPictureEditor& editor);
    ~TCropCommands() override;

    // The crop open over the picture; none while it is closed.
    TCropOverlay* Overlay() const;
    void Open();
    // Closes the crop; the picture keeps the crop it had.
    void Leave();

    TCommandRows Rows() override;
    void ReadSettings(const QSettings& store) override;
    void WriteSettings(QSettings& store) const override;

private:
    bool Croppable() const;
    void PictureChanged();
    void Apply(const QRect& rect, bool lossless);
    void Close();

    THost& FHost;
    TShownPicture& FShown; // the picture area's, whose changes the editor holds
    QScrollArea& FArea;
    TImage& FImage;
    TPictureEditor& FEditor;
    TCropSettings FSettings;
    QPointer<TCropOverlay> FOverlay;
    const void* FGraphic = nullptr; // the picture it is open over
};
