// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A host of capabilities without the window, for testing a capability alone: a shown picture
// with a decode service of its own, a folder's files in a list of its own (by name, RAW+JPEG
// pairs as one item, through the list's step), a grid that is a list of paths, and a count of
// what the capability told the host.

#include "app/Host.h"
#include "app/PictureStandIn.h"
#include "browse/Browsing.h"
#include "browse/PhotoPairs.h"
#include "picture/DecodeService.h"
#include "picture/ShownPicture.h"

#include <QMainWindow>
#include <QStringList>

class TFakeHost : public THost, public TBrowsing {
public:
    explicit TFakeHost(const QString& folder);
    ~TFakeHost() override;

    bool Grid = false;
    QStringList GridFiles; // the grid's selection, its current file first
    int StateChanges = 0;
    int SettingsChanges = 0;

    // THost
    TShownPicture& Shown() override { return FStandIn ? FStandIn->Active() : FShown; }
    TDecodeService& Decoder() override { return FDecoder; }
    TBrowsing& Browsing() override { return *this; }
    void OpenFile(const QString& path) override;
    void ShowFile(const QString& path) override { FShown.Load(path); }
    void PictureReplaced() override {}
    bool IsFullScreen() const override { return false; }
    void SetFullScreen(bool) override {}
    void StateChanged() override { ++StateChanges; }
    void SettingsChanged(const TCapability&) override { ++SettingsChanges; }
    QMainWindow& Window() override { return FWindow; }
    TPictureStandIn* StandIn() override { return FStandIn; }
    void SetStandIn(TPictureStandIn* standIn) override { FStandIn = standIn; }

    // TBrowsing
    QString Folder() const override { return FFolder; }
    QStringList Files() const override;
    int Count() const override { return int(FItems.size()); }
    int SelectedRow() const override { return FSelected; }
    QString SelectedFile() const override;
    bool GridShown() const override { return Grid; }
    QStringList GridSelection() const override { return GridFiles; }
    QString GridCurrent() const override { return GridFiles.value(0); }
    QStringList Companions(const QString& path) const override;
    void SetGrid(bool on, bool) override { Grid = on; }
    void ZoomGrid(int) override {}
    void Refresh(const QString& renamedTo = QString()) override;
    void RefreshThumbnails(const QStringList&) override {}
    bool Next() override;
    bool Previous() override;
    void SetListStep(TListStep step) override;
    void Relist() override { Refresh(); }
    void SetCellMarks(TCellMarks marks) override { CellMarks = std::move(marks); }
    void UpdateCells() override { ++CellUpdates; }

    TCellMarks CellMarks;
    int CellUpdates = 0;
    bool Listing() const override { return false; }
    void StopListing() override {}
    void Forget(const QStringList&) override { Refresh(); }

private:
    int RowOf(const QString& name) const;

    QString FFolder;
    QList<TPhotoItem> FItems;
    int FSelected = -1;
    TListStep FStep;
    TDecodeService FDecoder;
    TShownPicture FShown;
    QMainWindow FWindow;
    TPictureStandIn* FStandIn = nullptr;
};
