// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The views of a comparison, in the picture area's place: two to four panes arranged to show
// their pictures largest (CompareLayout.h), each decoding its own picture at the scale it needs,
// with the zoom and pan they share (TSharedView). One pane is active: the one clicked, zoomed with
// the wheel or stepped to. Dragging a picture or scrolling it with the wheel or the keys pans
// them all; Ctrl and the wheel zoom them all around the pointer. The window's thread.

#include "compare/SharedView.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class TComparePane;
class TDecodeService;
class TShownPicture;

class TCompareView : public QWidget {
public:
    // The panes decode through the service and take their decode and display options from
    // `choices`, the picture area's picture; both outlive the view.
    TCompareView(TDecodeService& service, const TShownPicture& choices, QWidget* parent);
    ~TCompareView() override;

    // Shows the files, one a pane, fitted; the pane of `active` is the active one.
    void Show(const QStringList& paths, int active);
    // No panes: their pictures are let go.
    void Clear();
    int Count() const { return int(FPanes.size()); }
    TComparePane& Pane(int index) const { return *FPanes.at(size_t(index)); }
    QStringList Paths() const;
    int IndexOf(const QString& path) const;

    int ActiveIndex() const { return FActive; }
    TComparePane& ActivePane() const { return Pane(FActive); }
    void SetActive(int index);
    // The active pane shows another file.
    void ShowInActive(const QString& path);
    // A pane of its own for the file, at the index (the end for one beyond), made active.
    void Insert(int index, const QString& path);
    // The pane goes; the one after it (or before the last) becomes active when it was.
    void Remove(int index);

    const TSharedView& Shared() const { return FShared; }
    void SetZoom(TCompareZoom zoom);
    void Fit();
    // One zoom step of the active pane's picture (of the pane under the point, when it is in one,
    // which becomes active), around the point (in this widget) or the middle of the pane.
    void ZoomStep(int direction, std::optional<QPoint> at = std::nullopt);
    // Every picture at one picture pixel per device pixel, whatever the zoom mode, around the
    // point in the picture under it (which becomes active) or the middle of the active pane.
    void ActualSize(std::optional<QPoint> at = std::nullopt);
    // The picture panes decode and take their options from.
    void FollowChoices();

    // The active pane changed, by the user's hand or by a command.
    std::function<void()> OnActiveChanged;
    // A pane's picture, its decode or its caption changed.
    std::function<void(int index)> OnPaneChanged;
    // A pane's picture is shown as it will stay for its view.
    std::function<void(int index)> OnPaneReady;
    // The zoom or pan changed.
    std::function<void()> OnViewChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TComparePane* AddPane(const QString& path);
    void Delete(TComparePane* pane);
    int PaneAt(QObject* watched) const;
    int IndexOfPane(const TComparePane* pane) const;
    // The pane under the point (in this widget) made active, and the point in its viewport.
    std::pair<int, QPointF> Anchor(std::optional<QPoint> at);
    void ZoomTo(double scale, int pane, QPointF anchor);
    void Arrange();
    void Apply();
    void Scrolled(int index);
    bool CanPan(int index) const;

    TDecodeService& FService;
    const TShownPicture& FChoices;
    std::vector<TComparePane*> FPanes; // children of this widget
    int FActive = 0;
    TSharedView FShared;
    std::optional<int> FPanning;
    QPoint FPanFrom;
};
