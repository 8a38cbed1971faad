// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One view of a comparison: a picture of its own (a model that the shared decode service decodes
// at the scale this view needs, with the picture area's choices of decode and display options)
// in a scrolling area without scroll bars, under a caption with the file's name, its rating, its
// size and the zoom. The active view is framed and captioned in the highlight colour. The
// window's thread.

#include "compare/SharedView.h"
#include "picture/ShownPicture.h"

#include <QFrame>
#include <functional>

class QLabel;
class QScrollArea;
class TImage;

class TComparePane : public QFrame {
    Q_OBJECT
public:
    // The pane takes its choices from `choices`, the picture area's picture, which outlives it.
    TComparePane(TDecodeService& service, const TShownPicture& choices, QWidget* parent);
    ~TComparePane() override;

    TShownPicture& Model() { return FModel; }
    const TShownPicture& Model() const { return FModel; }
    TImage& Image() const { return *FImage; }
    QScrollArea& Area() const { return *FArea; }

    // Shows the file; one that cannot be read leaves the pane empty, its caption saying why.
    void Load(const QString& path);
    // The file the pane was asked to show.
    QString Path() const { return FPath; }
    // Takes the picture area's decode and display options, and whether RAW files are always
    // developed, when they changed.
    void FollowChoices();

    bool IsActive() const { return FActive; }
    void SetActive(bool on);

    // The room for the picture, and the picture's size, for the shared zoom.
    TPaneGeometry Geometry() const;
    // Shows the picture in the view and scrolls it as the shared view says; what the user
    // scrolled is told through OnScrolled, this not.
    void Apply(const TSharedView& shared);
    QPoint Scroll() const;
    // Where the picture is drawn in the widget the area scrolls.
    QRectF Target() const;
    // The height the caption takes above the picture.
    int CaptionHeight() const;
    void UpdateCaption();

    // The user scrolled the picture (the wheel, the keys, a drag).
    std::function<void()> OnScrolled;
    // The picture, its decode or its caption changed.
    std::function<void()> OnChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyChoices();

    TShownPicture FModel;
    const TShownPicture& FChoices;
    QLabel* FCaption;
    QScrollArea* FArea;
    TImage* FImage;
    QString FPath;
    bool FActive = false;
    bool FApplying = false;
};
