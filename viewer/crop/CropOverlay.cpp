// SPDX-License-Identifier: GPL-2.0-or-later
#include "crop/CropOverlay.h"

#include "crop/CropBar.h"
#include "view/ImageWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>

namespace {

// Half the side of a handle's square, and how near the pointer must come to take it, in
// logical pixels.
constexpr double HandleRadius = 4;
// Example: a left edge drawn at x 100 is taken by a pointer from x 92 to 108.
constexpr double GrabDistance = 8;

} // namespace

// The bar is a child of `barParent`, not of the overlay, so the destructor has to delete it. The
// grid is moved into FGrid first, and the bar then asks the member whether there is one; this
// rests on FGrid being declared before FBar.
TCropOverlay::TCropOverlay(TImage& image, QWidget& barParent, const TCropFrame& frame, std::optional<TCropGrid> grid,
    bool lossless, int aspectChoice)
    : QWidget(&image)
    , FImage(image)
    , FFrame(frame)
    , FGrid(std::move(grid))
    , FBar(new TCropBar(&barParent, frame.Picture(), FGrid.has_value()))
{
    setGeometry(image.rect());
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, moves would come only while a button is held, and the cursor could not
    // show what lies under the pointer.
    setMouseTracking(true);
    // The overlay gets no resize of its own when the image control is resized; eventFilter sees
    // that event and follows it.
    image.installEventFilter(this);
    // The bar gets its first state before its callbacks are set, so nothing below runs while it is
    // being filled in. The frame then takes grid and aspect back from the bar rather than from the
    // arguments.
    FBar->SetLossless(lossless);
    FBar->SetAspectChoice(aspectChoice);
    // FGrid keeps the grid while the frame goes without it, so turning lossless off and on again
    // brings the same grid back.
    FFrame.SetGrid(FBar->Lossless() ? FGrid : std::nullopt);
    FFrame.SetAspect(FBar->Aspect());
    FBar->OnRect = [this](const QRect& rect) {
        FFrame.SetRect(rect);
        Changed();
    };
    FBar->OnAspect = [this] {
        FFrame.SetAspect(FBar->Aspect());
        Changed();
    };
    FBar->OnLossless = [this] {
        FFrame.SetGrid(FBar->Lossless() ? FGrid : std::nullopt);
        Changed();
    };
    FBar->OnApply = [this] { Apply(); };
    FBar->OnLeave = [this] {
        if (OnLeave)
            OnLeave();
    };
    FBar->move(4, 4);
    FBar->show();
    FBar->raise();
    show();
    raise();
    Changed();
    // Typing replaces the field's text at once. The overlay itself takes the keyboard only when it
    // is clicked.
    FBar->Field(0).setFocus(Qt::OtherFocusReason);
    FBar->Field(0).selectAll();
}

TCropOverlay::~TCropOverlay()
{
    FImage.removeEventFilter(this);
    // The bar's parent may have deleted it already; the QPointer is then null, and deleting null
    // does nothing.
    delete FBar.data();
}

TCropBar& TCropOverlay::Bar() const { return *FBar; }

QRectF TCropOverlay::Target() const { return FImage.TargetRect(); }

// Logical pixels per picture pixel.
double TCropOverlay::Scale() const
{
    // An empty picture gives 1, which keeps the width from being divided by zero. Example: a
    // picture 4000 pixels wide drawn 1000 wide gives 0.25.
    const QSize picture = FFrame.Picture();
    return picture.isEmpty() ? 1 : Target().width() / picture.width();
}

QRectF TCropOverlay::RectOnScreen() const
{
    const QRectF target = Target();
    const double scale = Scale();
    const QRect r = FFrame.Rect();
    // Example: with the picture drawn from x 50 at scale 0.25, a rectangle at x 400 and 800 wide
    // is drawn from x 150 and 200 wide.
    return QRectF(target.left() + r.x() * scale, target.top() + r.y() * scale, r.width() * scale, r.height() * scale);
}

// Has to follow each change of FFrame, as neither the bar nor the drawing watches the frame.
void TCropOverlay::Changed()
{
    // The bar is given the rectangle as it will be cut, so a typed value may come back clipped,
    // fitted to the aspect or moved onto the grid.
    if (FBar)
        FBar->Show(FFrame.Rect());
    update();
}

void TCropOverlay::Apply()
{
    // Lossless is told by the frame's own grid, so the flag agrees with the rectangle sent along
    // with it.
    if (OnApply)
        OnApply(FFrame.Rect(), FFrame.Grid().has_value());
}

TCropHandle TCropOverlay::HandleAt(QPointF at) const
{
    const QRectF r = RectOnScreen();
    // On a small rectangle a point can be near two opposite edges at once; the order of the tests
    // below then decides, left before right and top before bottom.
    const bool nearLeft = std::abs(at.x() - r.left()) <= GrabDistance;
    const bool nearRight = std::abs(at.x() - r.right()) <= GrabDistance;
    const bool nearTop = std::abs(at.y() - r.top()) <= GrabDistance;
    const bool nearBottom = std::abs(at.y() - r.bottom()) <= GrabDistance;
    // Being near an edge's line is not enough, since that line runs on past the rectangle; the
    // point must also lie along the edge, give or take the grab distance.
    const bool acrossX = at.x() >= r.left() - GrabDistance && at.x() <= r.right() + GrabDistance;
    const bool acrossY = at.y() >= r.top() - GrabDistance && at.y() <= r.bottom() + GrabDistance;
    // Corners come before edges, because a point near a corner is near both of its edges too and
    // would otherwise size only one of them.
    if (nearLeft && nearTop)
        return TCropHandle::TopLeft;
    if (nearRight && nearTop)
        return TCropHandle::TopRight;
    if (nearLeft && nearBottom)
        return TCropHandle::BottomLeft;
    if (nearRight && nearBottom)
        return TCropHandle::BottomRight;
    if (nearLeft && acrossY)
        return TCropHandle::Left;
    if (nearRight && acrossY)
        return TCropHandle::Right;
    if (nearTop && acrossX)
        return TCropHandle::Top;
    if (nearBottom && acrossX)
        return TCropHandle::Bottom;
    return r.contains(at) ? TCropHandle::Inside : TCropHandle::None;
}

void TCropOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRectF r = RectOnScreen();
    // The rest of the picture dimmed.
    QPainterPath outside;
    outside.addRect(Target());
    outside.addRect(r);
    // With the odd-even rule the crop's area, covered by both rectangles, counts as outside the
    // path and stays undimmed.
    outside.setFillRule(Qt::OddEvenFill);
    painter.fillPath(outside, QColor(0, 0, 0, 140));
    // The rule of thirds.
    painter.setPen(QPen(QColor(255, 255, 255, 150), 1));
    for (int i = 1; i < 3; ++i) {
        // Example: a rectangle from x 60 and 300 wide gets its upright lines at x 160 and 260.
        const double x = r.left() + r.width() * i / 3, y = r.top() + r.height() * i / 3;
        painter.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        painter.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    // The frame, seen on light and dark pictures alike, and its handles.
    painter.setPen(QPen(Qt::black, 3));
    // The white line drawn next covers only the middle of this wider black one, which leaves a
    // dark rim on both sides.
    painter.drawRect(r);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(r);
    const QPointF handles[] = { r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), QPointF(r.center().x(), r.top()),
        QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()) };
    painter.setPen(QPen(Qt::black, 1));
    for (const QPointF& at : handles) {
        const QRectF square(at.x() - HandleRadius, at.y() - HandleRadius, 2 * HandleRadius, 2 * HandleRadius);
        painter.fillRect(square, Qt::white);
        painter.drawRect(square);
    }
}

void TCropOverlay::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    // The handle, the pointer's place and the rectangle are kept as they were at the press;
    // mouseMoveEvent works out each step from them, so rounding does not add up over a drag.
    FDragging = HandleAt(event->position());
    FDragFrom = event->position();
    FDragRect = FFrame.Rect();
    // Outside the rectangle, or inside one that is still the whole picture, the drag draws a
    // new rectangle from where the button went down.
    const bool whole = FDragRect == QRect(QPoint(), FFrame.Picture());
    if (FDragging == TCropHandle::None || (FDragging == TCropHandle::Inside && whole)) {
        // Example: a press at x 150, with the picture drawn from x 50 at scale 0.25, falls on
        // picture pixel 400.
        const QPointF in = (event->position() - Target().topLeft()) / Scale();
        FDragRect = QRect(QPoint(int(in.x()), int(in.y())), QSize(1, 1));
        FFrame.SetRect(FDragRect);
        // SetRect may have clipped the one-pixel rectangle or fitted it to the aspect, so the drag
        // starts from what the frame really holds.
        FDragRect = FFrame.Rect();
        FDragging = TCropHandle::BottomRight;
        Changed();
    }
}

void TCropOverlay::mouseMoveEvent(QMouseEvent* event)
{
    if (FDragging == TCropHandle::None) {
        // Indexed by the value of TCropHandle, so the order must be that of the enum: None,
        // Inside, Left, Top, Right, Bottom, then the four corners. A handle added there needs its
        // cursor here.
        static const Qt::CursorShape shapes[] = { Qt::CrossCursor, Qt::SizeAllCursor, Qt::SizeHorCursor, Qt::SizeVerCursor,
            Qt::SizeHorCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor,
            Qt::SizeFDiagCursor };
        setCursor(shapes[size_t(HandleAt(event->position()))]);
        return;
    }
    // The whole way since the press, in picture pixels. Example: 30 logical pixels at scale 0.25
    // are 120.
    const QPointF moved = (event->position() - FDragFrom) / Scale();
    FFrame.Drag(FDragging, FDragRect, QPoint(int(std::lround(moved.x())), int(std::lround(moved.y()))));
    Changed();
}

void TCropOverlay::mouseReleaseEvent(QMouseEvent*) { FDragging = TCropHandle::None; }

void TCropOverlay::keyPressEvent(QKeyEvent* event)
{
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    QPoint delta;
    switch (event->key()) {
    case Qt::Key_Left: delta = QPoint(-step, 0); break;
    case Qt::Key_Right: delta = QPoint(step, 0); break;
    case Qt::Key_Up: delta = QPoint(0, -step); break;
    case Qt::Key_Down: delta = QPoint(0, step); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: Apply(); return;
    case Qt::Key_Escape:
        if (OnLeave)
            OnLeave();
        return;
    // The base class ignores the key, which lets it go on to the parent widget.
    default: QWidget::keyPressEvent(event); return;
    }
    // The top left corner stays while the opposite one moves: Ctrl+Shift+Right asks for ten pixels
    // more of width.
    if (event->modifiers() & Qt::ControlModifier)
        FFrame.Drag(TCropHandle::BottomRight, FFrame.Rect(), delta);
    else
        FFrame.Move(delta);
    Changed();
}

// The keys of the crop reach it before the window's shortcuts (the arrows step pictures, Esc
// cancels a decode).
bool TCropOverlay::event(QEvent* event)
{
    // Qt asks with this event before it runs a shortcut; once accepted, the key comes to
    // keyPressEvent as an ordinary press. A key handled there that is also a shortcut of the
    // window must be listed here too.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Return
            || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// The overlay covers the image control as it is sized.
bool TCropOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &FImage && event->type() == QEvent::Resize)
        setGeometry(FImage.rect());
    // The event is only observed; the image control still gets its resize.
    return QWidget::eventFilter(watched, event);
}
