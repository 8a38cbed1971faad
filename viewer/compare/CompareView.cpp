// SPDX-License-Identifier: GPL-2.0-or-later
#include "compare/CompareView.h"

#include "compare/CompareLayout.h"
#include "compare/ComparePane.h"
#include "picture/ShownPicture.h"
#include "view/ImageWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Between two panes, in logical pixels.
constexpr int PaneGap = 4;

} // namespace

// The service and the choices are kept by reference for panes made later, so both must outlive the
// view.
TCompareView::TCompareView(TDecodeService& service, const TShownPicture& choices, QWidget* parent)
    : QWidget(parent)
    , FService(service)
    , FChoices(choices)
{
    setFocusPolicy(Qt::StrongFocus);
}

// Deletes the panes while FPanes still exists, since their callbacks search it; as plain children
// they would go only after the members.
TCompareView::~TCompareView() { Clear(); }

void TCompareView::Show(const QStringList& paths, int active)
{
    Clear();
    FShared.Fit();
    for (const QString& path : paths)
        AddPane(path);
    // The inner max keeps the upper bound at 0 when there are no panes, as clamp needs bounds in
    // order.
    FActive = std::clamp(active, 0, std::max(0, Count() - 1));
    for (int i = 0; i < Count(); ++i)
        Pane(i).SetActive(i == FActive);
    Arrange();
}

void TCompareView::Clear()
{
    FPanning.reset();
    for (TComparePane* pane : std::exchange(FPanes, {}))
        Delete(pane);
    FActive = 0;
}

// The pane goes out of the list first: what its widgets tell while they go is no longer heard.
void TCompareView::Delete(TComparePane* pane)
{
    pane->Area().viewport()->removeEventFilter(this);
    pane->Image().removeEventFilter(this);
    delete pane;
}

TComparePane* TCompareView::AddPane(const QString& path)
{
    auto* pane = new TComparePane(FService, FChoices, this);
    // Listed before Load, so that what the pane tells while loading finds its index.
    FPanes.push_back(pane);
    // Both are watched, because a mouse event goes to the image where it covers the viewport and
    // to the viewport elsewhere.
    for (QObject* watched : { static_cast<QObject*>(pane->Area().viewport()), static_cast<QObject*>(&pane->Image()) })
        watched->installEventFilter(this);
    // The callbacks look the index up each time, since Insert and Remove shift it; a pane no
    // longer listed gives -1 and is ignored.
    pane->OnScrolled = [this, pane] { Scrolled(IndexOfPane(pane)); };
    pane->OnChanged = [this, pane] {
        if (const int index = IndexOfPane(pane); index >= 0 && OnPaneChanged)
            OnPaneChanged(index);
    };
    connect(&pane->Model(), &TShownPicture::Ready, this, [this, pane] {
        if (const int index = IndexOfPane(pane); index >= 0 && OnPaneReady)
            OnPaneReady(index);
    });
    pane->Load(path);
    // A child added to a parent that is already visible stays hidden until it is shown.
    pane->show();
    return pane;
}

QStringList TCompareView::Paths() const
{
    QStringList paths;
    for (const TComparePane* pane : FPanes)
        paths << pane->Path();
    return paths;
}

int TCompareView::IndexOf(const QString& path) const { return int(Paths().indexOf(path)); }

int TCompareView::IndexOfPane(const TComparePane* pane) const
{
    const auto at = std::find(FPanes.begin(), FPanes.end(), pane);
    return at == FPanes.end() ? -1 : int(at - FPanes.begin());
}

void TCompareView::SetActive(int index)
{
    // Returning for the index already active also ends the round trip in which OnActiveChanged
    // leads back here through the lists.
    if (index < 0 || index >= Count() || index == FActive)
        return;
    Pane(FActive).SetActive(false);
    FActive = index;
    Pane(FActive).SetActive(true);
    // The keyboard focus moves only if it is already inside the view, so choosing a file in the
    // lists leaves it there.
    if (hasFocus() || isAncestorOf(QApplication::focusWidget()))
        Pane(FActive).Area().setFocus();
    if (OnActiveChanged)
        OnActiveChanged();
}

void TCompareView::ShowInActive(const QString& path)
{
    if (Count() == 0)
        return;
    ActivePane().Load(path);
    // The new picture's proportions may suit another grid.
    Arrange();
}

void TCompareView::Insert(int index, const QString& path)
{
    TComparePane* pane = AddPane(path);
    // AddPane appends, so the pane is taken off the end and put in at its place.
    FPanes.pop_back();
    const int at = std::clamp(index, 0, Count());
    FPanes.insert(FPanes.begin() + at, pane);
    // Keeps the same pane active after the shift: with pane 1 active, an insertion at 0 or 1 makes
    // it 2. SetActive below then switches the right one off.
    if (at <= FActive && Count() > 1)
        ++FActive;
    Arrange();
    SetActive(at);
}

void TCompareView::Remove(int index)
{
    if (index < 0 || index >= Count())
        return;
    const bool wasActive = index == FActive;
    TComparePane* pane = FPanes[size_t(index)];
    FPanes.erase(FPanes.begin() + index);
    // FPanning holds an index, which no longer fits once a pane is gone.
    FPanning.reset();
    Delete(pane);
    // Removing pane 1 of 4 while 3 is active makes that same pane 2; removing the active last one
    // moves to the pane before it. Otherwise the pane after the removed active one takes over its
    // index.
    if (index < FActive || FActive >= Count())
        FActive = std::max(0, FActive - 1);
    if (Count() > 0)
        Pane(FActive).SetActive(true);
    Arrange();
    if (wasActive && OnActiveChanged)
        OnActiveChanged();
}

void TCompareView::SetZoom(TCompareZoom zoom)
{
    // With no panes the mode is still stored, against an empty geometry.
    FShared.SetZoom(zoom, Count() > 0 ? ActivePane().Geometry() : TPaneGeometry {});
    Apply();
}

void TCompareView::Fit()
{
    FShared.Fit();
    Apply();
}

// The pane the point is in, else the active one; the point in that pane's viewport, or its
// middle.
std::pair<int, QPointF> TCompareView::Anchor(std::optional<QPoint> at)
{
    for (int i = 0; at && i < Count(); ++i) {
        QWidget* viewport = Pane(i).Area().viewport();
        const QPoint inside = viewport->mapFrom(this, *at);
        if (viewport->rect().contains(inside)) {
            // Zooming at a point also makes the pane under it active. A point on a gap or a
            // caption is in no viewport and falls through to the active pane's middle.
            SetActive(i);
            return { i, QPointF(inside) };
        }
    }
    const QSize room = ActivePane().Area().maximumViewportSize();
    return { FActive, QPointF(room.width() / 2.0, room.height() / 2.0) };
}

void TCompareView::ZoomTo(double scale, int pane, QPointF anchor)
{
    const TComparePane& zoomed = Pane(pane);
    // The target and scroll are read as they stand before the zoom, which is what the anchor
    // refers to; Apply then moves every pane.
    FShared.ZoomAt(zoomed.Geometry(), scale, zoomed.Target(), zoomed.Scroll(), anchor);
    Apply();
}

void TCompareView::ZoomStep(int direction, std::optional<QPoint> at)
{
    if (Count() == 0)
        return;
    const auto [pane, anchor] = Anchor(at);
    // Steps from the scale of the anchored pane, as the panes can be shown at different scales.
    ZoomTo(NextZoomStep(Pane(pane).Model().ShownScale(), direction), pane, anchor);
}

void TCompareView::ActualSize(std::optional<QPoint> at)
{
    if (Count() == 0)
        return;
    const auto [pane, anchor] = Anchor(at);
    const TComparePane& zoomed = Pane(pane);
    FShared.ActualSizeAt(zoomed.Geometry(), zoomed.Target(), zoomed.Scroll(), anchor);
    Apply();
}

void TCompareView::FollowChoices()
{
    for (TComparePane* pane : FPanes)
        pane->FollowChoices();
}

// The panes in the arrangement that shows their pictures largest.
void TCompareView::Arrange()
{
    if (Count() == 0)
        return;
    QList<QSize> pictures;
    for (const TComparePane* pane : FPanes)
        pictures << pane->Model().FullSize();
    const TPaneMargins margins { PaneGap, Pane(0).CaptionHeight() + 2 * Pane(0).frameWidth() };
    const TPaneGrid grid = ArrangePanes(size(), pictures, margins);
    const QList<QRect> rects = PaneRects(size(), grid, Count(), PaneGap);
    for (int i = 0; i < Count(); ++i)
        Pane(i).setGeometry(rects[i]);
    // Needed even when no pane changes size, since a newly loaded picture then gets no Resize
    // event to place it.
    Apply();
}

void TCompareView::Apply()
{
    for (TComparePane* pane : FPanes)
        pane->Apply(FShared);
    if (OnViewChanged)
        OnViewChanged();
}

// The pane the user scrolled leads: the others show the same part of their pictures.
void TCompareView::Scrolled(int index)
{
    if (index < 0 || index >= Count())
        return;
    const TComparePane& pane = Pane(index);
    FShared.Follow(pane.Target(), pane.Scroll(), pane.Area().maximumViewportSize());
    // The leading pane is already where the user put it. Apply on the others reports no scrolling,
    // so this does not come back.
    for (int i = 0; i < Count(); ++i)
        if (i != index)
            Pane(i).Apply(FShared);
}

bool TCompareView::CanPan(int index) const
{
    const QScrollArea& area = Pane(index).Area();
    // A bar's maximum is above 0 when the image is larger than the viewport, even though the bar
    // itself is hidden.
    return area.horizontalScrollBar()->maximum() > 0 || area.verticalScrollBar()->maximum() > 0;
}

int TCompareView::PaneAt(QObject* watched) const
{
    for (int i = 0; i < Count(); ++i)
        if (watched == Pane(i).Area().viewport() || watched == &Pane(i).Image())
            return i;
    return -1;
}

void TCompareView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Arrange();
}

void TCompareView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Arrange();
}

bool TCompareView::eventFilter(QObject* watched, QEvent* event)
{
    const int index = PaneAt(watched);
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        // A pane laid out anew: its view follows its room.
        if (watched == Pane(index).Area().viewport())
            Pane(index).Apply(FShared);
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        SetActive(index);
        Pane(index).Area().setFocus(Qt::MouseFocusReason);
        // Other buttons, and a picture with nothing to scroll, still make the pane active but
        // leave the event to its widget.
        if (mouse->button() != Qt::LeftButton || !CanPan(index))
            break;
        FPanning = index;
        // Global positions, because the image moves under the pointer while it is dragged, which
        // would shift local ones.
        FPanFrom = mouse->globalPosition().toPoint();
        Pane(index).Image().setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        // False as well when no drag is under way, so plain moves pass through.
        if (FPanning != index)
            break;
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const QPoint moved = at - FPanFrom;
        FPanFrom = at;
        QScrollArea& area = Pane(index).Area();
        // Subtracted so that the picture follows the hand: dragging 10 pixels right lowers the
        // value by 10. The bar's change then reaches the other panes through OnScrolled.
        area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->value() - moved.x());
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->value() - moved.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (FPanning == index) {
            FPanning.reset();
            Pane(index).Image().unsetCursor();
            return true;
        }
        break;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A wheel without Ctrl goes on to the scroll area, whose bars bring the other panes along.
        if (!(wheel->modifiers() & Qt::ControlModifier) || wheel->angleDelta().y() == 0)
            break;
        // Mapped to the view's coordinates, which Anchor expects. The event ends here, so the area
        // does not scroll as well.
        ZoomStep(wheel->angleDelta().y() > 0 ? 1 : -1, mapFromGlobal(wheel->globalPosition().toPoint()));
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
