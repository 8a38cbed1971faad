// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TImage: the picture control. It holds a TPicture, takes the picture's size when AutoSize is
// on, and draws the graphic at its natural size at its top-left corner. Progress events of the
// graphic repaint it at once when IncrementalDisplay is on, then go to OnProgress.
//
// Beyond that plain control, its picture lives in a model of the shown picture (TShownPicture),
// which decodes a JPEG off the window's thread at the scale the view needs; the control tells the
// model the view, sizes itself for it and paints what the model has. The model is another's and
// outlives the control, so that views of other pictures can stand beside it. The window's thread
// only.

#include "Graphic.h"
#include "Picture.h"
#include "picture/ShownPicture.h"
#include "view/Backdrop.h"
#include "view/ViewGeometry.h"

#include <QWidget>
#include <functional>

class TImage : public QWidget {
public:
    TImage(QWidget* parent, TShownPicture& model);
    ~TImage() override;

    TPicture& Picture() { return FModel.Picture(); }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool IncrementalDisplay() const { return FIncrementalDisplay; }
    void SetIncrementalDisplay(bool value);
    TProgressEvent OnProgress;

    // The shown picture: its file, its decode, what is drawn.
    TShownPicture& Model() { return FModel; }
    const TShownPicture& Model() const { return FModel; }

    const TViewGeometry& View() const { return FModel.View(); }
    void SetView(const TViewGeometry& view) { FModel.SetView(view); }
    // Scroll bars' extents, for the size the view needs in zoom mode.
    void SetScrollBarExtents(QSize extents) { FScrollBarExtents = extents; }

    // Where the picture is drawn, in this control's coordinates.
    QRectF TargetRect() const;
    // What shows through a picture's transparent parts.
    TBackdrop Backdrop() const { return FBackdrop; }
    void SetBackdrop(TBackdrop backdrop);

    // Something the status line shows changed: the picture, its decode's state or progress, or
    // the view.
    std::function<void()> OnStateChange;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ModelChanged();
    void UpdateGeometry();
    void Progress(TObject* sender, TProgressStage stage, uint8_t percentDone, bool redrawNow, const TRect& r,
        const QString& msg);

    TShownPicture& FModel;
    bool FAutoSize = false;
    bool FIncrementalDisplay = false;
    QSize FScrollBarExtents;
    TBackdrop FBackdrop = bdCheckerboard;
};
