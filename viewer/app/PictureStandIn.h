// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A view that takes the picture area's place for a while (the comparison of pictures side by
// side). While it stands in, the picture active in it is the one the commands act on (THost's
// Shown()), the view commands fit and zoom it, the file chosen in the lists is shown in it, and
// Esc gives the place back. The window's thread.

#include <QString>

class QWidget;
class TShownPicture;

class TPictureStandIn {
public:
    virtual ~TPictureStandIn() = default;
    // The widget in the picture area's place: the picture area's keys are its keys.
    virtual QWidget& Widget() = 0;
    // The picture the commands act on.
    virtual TShownPicture& Active() = 0;
    // The file chosen in the lists, to be shown in the view.
    virtual void ShowFile(const QString& path) = 0;
    // The view commands: whether the pictures are fitted, fitting them, one picture pixel per
    // device pixel, and a zoom step in (direction > 0) or out.
    virtual bool Fitted() const = 0;
    virtual void Fit() = 0;
    virtual void ActualSize() = 0;
    virtual void ZoomStep(int direction) = 0;
    // Something the view may show changed (a rating set by a command).
    virtual void StateChanged() = 0;
    // Gives the place back to the picture area, which shows the picture that was active.
    virtual void Leave() = 0;
};
