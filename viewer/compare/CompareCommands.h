// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Comparing two to four pictures side by side, in the picture area's place: the grid's
// selection, or the picture shown and the next. Its rows are Karşılaştır in the view menu and the
// grid's and picture area's context menus, and a submenu of the keys while comparing (Tab and
// Shift+Tab move the active view, Z shows all at 100 % around the pointer, and fitted again) and
// of the zoom modes; its slice of the settings is the zoom mode.
//
// While comparing it stands in for the picture area (TPictureStandIn): the commands act on the
// active view's picture, the view commands zoom the views together, the file chosen in the lists
// comes into the active view (the lists select the active view's file), and Esc shows the active
// picture alone. A compared file that goes (to the trash, or away on disk) leaves the comparison;
// with one left, it is shown alone; taken back from the trash, it comes back. The window's
// thread.

#include "app/Capability.h"
#include "app/PictureStandIn.h"
#include "compare/CompareSettings.h"

#include <QObject>
#include <QStringList>

class QWidget;
class TAlignLayout;
class TCompareView;
class THost;

class TCompareCommands : public QObject, public TCapability, public TPictureStandIn {
    Q_OBJECT
public:
    static constexpr int MaxPictures = 4;

    // The views go into the client area's layout, in the picture area's place.
    TCompareCommands(THost& host, QWidget& client, TAlignLayout& layout);
    ~TCompareCommands() override;

    TCompareView& View() const { return *FView; }
    bool Comparing() const { return FComparing; }
    // What Karşılaştır compares: the grid's selection in the list's order (its first four; with
    // one selected, it and the next), or the picture shown and the next (the previous for the
    // last); none when there are not two.
    QStringList Candidates() const;
    // Compares the files (two to four), the one at `active` active.
    void Compare(const QStringList& paths, int active = 0);

    // TCapability
    TCommandRows Rows() override;
    void ReadSettings(const QSettings& store) override;
    void WriteSettings(QSettings& store) const override;

    // TPictureStandIn
    QWidget& Widget() override;
    TShownPicture& Active() override;
    void ShowFile(const QString& path) override;
    bool Fitted() const override;
    void Fit() override;
    void ActualSize() override;
    void ZoomStep(int direction) override;
    void StateChanged() override;
    void Leave() override;

private:
    bool CanCompare() const;
    void Start();
    void StepActive(int direction);
    void ActualSizeOrFit();
    void SetZoom(TCompareZoom zoom);
    void SelectActive();
    void DecodeAhead(int index);
    bool AnyGone() const;
    void DropGone();
    std::optional<QPoint> Pointer() const;

    THost& FHost;
    // The picture area's picture: the views take its decode and display options.
    const TShownPicture& FChoices;
    TCompareView* FView; // in the client area, deleted with this
    TCompareSettings FSettings;
    // The compared files that went, where they were: one that comes back (the trash taken back)
    // joins the comparison again.
    QList<std::pair<QString, int>> FGone;
    bool FComparing = false;
    bool FChoicesPending = false;
    bool FDropPending = false;
};
