// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The view of the picture area as commands: fit, actual size and zoom steps (in the grid, the
// cells' size; in a view that stands in for the picture area, its pictures'), full screen, the next
// and previous picture, the pages and frames of a picture, what shows through transparency,
// turning pictures upright and converting their colours, developing camera RAW files, and
// cancelling. Its rows are most of the view menu and the picture area's context menu; its slice of
// the settings is the view's. It holds the controller of the user's zoom and pan. The window's
// thread.

#include "app/Capability.h"
#include "view/ViewSettings.h"

#include <QObject>
#include <memory>

class QScrollArea;
class THost;
class TImage;
class TViewController;

class TViewCommands : public QObject, public TCapability {
    Q_OBJECT
public:
    TViewCommands(THost& host, QScrollArea& area, TImage& image);
    ~TViewCommands() override;

    TViewController& View() const { return *FView; }
    // Full screen fits the picture for the while; the user's own view comes back after it.
    void EnterFullScreen();
    void LeaveFullScreen();

    TCommandRows Rows() override;
    void ReadSettings(const QSettings& store) override;
    void WriteSettings(QSettings& store) const override;

private:
    void Zoom(int direction);
    void Fit();
    void ActualSize();
    void Cancel();
    void SetBackdrop(TBackdrop backdrop);
    void DisplayOptionsChanged();
    void ShowAlone(bool on);
    TViewSettings Current() const;

    THost& FHost;
    QScrollArea& FArea;
    TImage& FImage;
    TViewController* FView; // owned by the picture area
    bool FOrientation = true;
    bool FColorManagement = true;
    struct {
        TViewMode Mode = vmNatural;
        double Zoom = 1;
    } FBeforeFullScreen;
};
