// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/StdCtrls.h"

#include "app/Application.h"

#include <QMouseEvent>
#include <QWidgetItem>
#include <algorithm>
#include <limits>

// Lays out the window's controls along the edges of their parent and lets the user resize them.
// TAlignLayout keeps an extent for each control and cuts the parent's area into slices. Both
// splitters pass mouse positions through TExtentDrag, which turns them into a limited extent, and
// hand that to the layout, which places the controls at once. The combo and check boxes forward
// the user's choices to OnClick, and the functions at the end build them with their designed font,
// size and style.
TFixedHeightDelegate::TFixedHeightDelegate(int height, QObject* parent)
    : QStyledItemDelegate(parent)
    , FHeight(height)
{
}

QSize TFixedHeightDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), FHeight);
}

TAlignLayout::TAlignLayout(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TAlignLayout::~TAlignLayout()
{
    // Frees the layout items only; a QWidgetItem does not own its widget, which belongs to its
    // parent.
    for (const Item& item : FItems)
        delete item.LayoutItem;
}

// The order of the calls matters: of two controls with the same alignment, the one added first
// lies nearer the edge. The extent is a height for top and bottom, a width for left and right, and
// unused for the client.
void TAlignLayout::AddControl(QWidget* control, TAlign align, int extent)
{
    addChildWidget(control);
    FItems.append({ new QWidgetItem(control), align, extent });
    invalidate();
}

int TAlignLayout::IndexOf(const QWidget* control) const
{
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].LayoutItem->widget() == control)
            return i;
    return -1;
}

int TAlignLayout::Extent(const QWidget* control) const
{
    const int i = IndexOf(control);
    return i < 0 ? 0 : FItems[i].Extent;
}

void TAlignLayout::SetExtent(const QWidget* control, int extent)
{
    const int i = IndexOf(control);
    if (i < 0 || FItems[i].Extent == extent)
        return;
    FItems[i].Extent = extent;
    invalidate();
    // Placing the controls now, not at a later layout pass, keeps them under the mouse during a
    // drag.
    if (parentWidget())
        setGeometry(parentWidget()->contentsRect());
}

QWidget* TAlignLayout::ControlBefore(const QWidget* control) const
{
    const int i = IndexOf(control);
    // For a control not in the layout, i is -1 and the loop never runs, so FItems[i] is not read.
    for (int j = i - 1; j >= 0; --j)
        if (FItems[j].Align == FItems[i].Align)
            return FItems[j].LayoutItem->widget();
    return nullptr;
}

// The room that the control and the client area share along the control's axis. In an area 600
// high with a list and a splitter of 4 at the top, the list's free extent is 596.
int TAlignLayout::FreeExtent(const QWidget* control) const
{
    const int i = IndexOf(control);
    if (i < 0 || !parentWidget())
        return 0;
    const bool vertical = FItems[i].Align == alTop || FItems[i].Align == alBottom;
    const QRect area = contentsRect();
    int free = vertical ? area.height() : area.width();
    for (const Item& item : FItems) {
        const bool sameAxis = vertical ? (item.Align == alTop || item.Align == alBottom)
                                       : (item.Align == alLeft || item.Align == alRight);
        if (sameAxis && item.LayoutItem->widget() != control)
            free -= item.Extent;
    }
    return free;
}

// An item that comes through QLayout's own interface gets alNone, which setGeometry does not
// place.
void TAlignLayout::addItem(QLayoutItem* item) { FItems.append({ item, alNone, 0 }); }

QLayoutItem* TAlignLayout::itemAt(int index) const
{
    return index >= 0 && index < FItems.size() ? FItems[index].LayoutItem : nullptr;
}

QLayoutItem* TAlignLayout::takeAt(int index)
{
    if (index < 0 || index >= FItems.size())
        return nullptr;
    // The caller owns the item from here on; the destructor no longer sees it.
    return FItems.takeAt(index).LayoutItem;
}

QSize TAlignLayout::sizeHint() const
{
    // Asks for the size the parent already has, so the layout does not push the designed size to
    // another one.
    return parentWidget() ? parentWidget()->size() : QSize();
}

void TAlignLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    QRect area = rect.marginsRemoved(contentsMargins());
    // This order settles the corners: top and bottom take the full width, left and right only the
    // height between them, the client what remains. In 1000 by 600, a top of 40 and a left of 200
    // leave the client 800 by 560.
    for (TAlign align : { alTop, alBottom, alLeft, alRight, alClient }) {
        for (const Item& item : FItems) {
            // A hidden control takes no room (the window hides its panels in full screen).
            if (item.Align != align || (item.LayoutItem->widget() && item.LayoutItem->widget()->isHidden()))
                continue;
            QRect r;
            switch (align) {
            case alTop:
                r = QRect(area.left(), area.top(), area.width(), item.Extent);
                area.setTop(area.top() + item.Extent);
                break;
            case alBottom:
                // QRect's bottom() is the last row inside, hence the + 1: with rows 0 to 599 and
                // an extent of 20, the control starts at row 580 and the area then ends at 579.
                // The right edge works alike.
                r = QRect(area.left(), area.bottom() + 1 - item.Extent, area.width(), item.Extent);
                area.setBottom(area.bottom() - item.Extent);
                break;
            case alLeft:
                r = QRect(area.left(), area.top(), item.Extent, area.height());
                area.setLeft(area.left() + item.Extent);
                break;
            case alRight:
                r = QRect(area.right() + 1 - item.Extent, area.top(), item.Extent, area.height());
                area.setRight(area.right() - item.Extent);
                break;
            default:
                // The area is not reduced here, so several client controls would get the same
                // rectangle.
                r = area;
                break;
            }
            if (QWidget* w = item.LayoutItem->widget())
                w->setGeometry(QRect(r.topLeft(), r.size().expandedTo(QSize(0, 0))));
        }
    }
}

TPanel::TPanel(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

TSplitter::TSplitter(QWidget* parent, TAlignLayout& layout)
    : QWidget(parent)
    , FLayout(layout)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::blue);
    setPalette(p);
    setCursor(Qt::SplitVCursor);
}

void TSplitter::mousePressEvent(QMouseEvent* event)
{
    // Positions are taken in the window's coordinates because the splitter itself moves during the
    // drag, which would shift its local ones. The control to resize is settled at the press.
    if (event->button() == Qt::LeftButton)
        FDrag.Start(FLayout, FLayout.ControlBefore(this), event->scenePosition().toPoint().y(), MinSize);
}

void TSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (QWidget* control = FDrag.Control())
        FLayout.SetExtent(control, FDrag.ExtentAt(event->scenePosition().toPoint().y()));
}

void TSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    // Applies the last position before the drag ends.
    mouseMoveEvent(event);
    FDrag.Stop();
}

// Takes no slice of the layout: it watches the control's events and lies over its right edge, so
// it needs the same parent as the control.
TEdgeSplitter::TEdgeSplitter(QWidget* parent, TAlignLayout& layout, QWidget& control)
    : QWidget(parent)
    , FLayout(layout)
    , FControl(control)
{
    setCursor(Qt::SplitHCursor);
    control.installEventFilter(this);
    Place();
}

void TEdgeSplitter::Place()
{
    const QRect edge = FControl.geometry();
    // Centred on the boundary: for a control in columns 0 to 199 it starts Width / 2 left of
    // column 200.
    setGeometry(edge.right() + 1 - Width / 2, edge.top(), Width, edge.height());
    // isHidden, unlike isVisible, is also right before the window is shown.
    setVisible(!FControl.isHidden());
    raise();
}

bool TEdgeSplitter::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show
        || event->type() == QEvent::Hide)
        Place();
    // The event still goes on to the control.
    return false;
}

void TEdgeSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FDrag.Start(FLayout, &FControl, event->scenePosition().toPoint().x(), MinSize);
}

void TEdgeSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (FDrag.Control())
        FLayout.SetExtent(&FControl, FDrag.ExtentAt(event->scenePosition().toPoint().x()));
}

void TEdgeSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    mouseMoveEvent(event);
    FDrag.Stop();
}

void TEdgeSplitter::SetExtent(int extent)
{
    // A window not shown yet has no size to limit the control by.
    const int limit = isVisible() ? std::max(MinSize, FLayout.FreeExtent(&FControl) - MinSize) : std::numeric_limits<int>::max();
    // The limit is never below MinSize, as std::clamp requires.
    FLayout.SetExtent(&FControl, std::clamp(extent, MinSize, limit));
}

void TExtentDrag::Start(const TAlignLayout& layout, QWidget* control, int position, int minSize)
{
    // Stored even when null: Control() then tells the mouse moves that there is nothing to drag.
    FControl = control;
    if (!control)
        return;
    FMinSize = minSize;
    FStartPos = position;
    FStartExtent = layout.Extent(control);
    // The control may grow until the client control would be smaller than the minimum.
    FMaxExtent = std::max(minSize, layout.FreeExtent(control) - minSize);
}

int TExtentDrag::ExtentAt(int position) const
{
    // Measured from the press, not from the last move, so going past a limit and back adds no
    // drift. Pressed at 300 with an extent of 200, a move to 350 gives 250.
    return std::clamp(FStartExtent + position - FStartPos, FMinSize, FMaxExtent);
}

TComboBox::TComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // activated comes only from the user's choice, so setting the index in code does not call
    // OnClick.
    connect(this, &QComboBox::activated, this, [this] {
        Guarded([this] {
            if (OnClick)
                OnClick(this);
        });
    });
}

void TComboBox::SetItemHeight(int height) { ::SetItemHeight(view(), height); }

void SetItemHeight(QAbstractItemView* view, int height)
{
    // A view does not own its delegate, so the view is also made its parent, which deletes it.
    view->setItemDelegate(new TFixedHeightDelegate(height, view));
}

TCheckBox::TCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent)
{
    // clicked, unlike toggled, is not emitted by setChecked.
    connect(this, &QCheckBox::clicked, this, [this] {
        Guarded([this] {
            if (OnClick)
                OnClick(this);
        });
    });
}

QFont DesignFont(const QString& family, int pixelHeight)
{
    QFont font;
    // Tried in order: the later families stand in where the designed one is not installed.
    font.setFamilies({ family, QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
        QStringLiteral("DejaVu Sans") });
    font.setPixelSize(pixelHeight);
    return font;
}

TComboBox* DesignedComboBox(QWidget* parent, QRect geometry, const QStringList& items, const QString& hint)
{
    auto* box = new TComboBox(parent);
    box->setGeometry(geometry);
    box->addItems(items);
    box->setToolTip(hint);
    box->SetItemHeight(13);
    // Starts disabled; whoever uses the box has to enable it.
    box->setEnabled(false);
    // The designed widths are narrow: a slim arrow leaves room for the item's text.
    box->setStyleSheet(QStringLiteral("QComboBox { padding: 0px 0px 0px 3px; } QComboBox::drop-down { width: 12px; }"));
    return box;
}

// The two boxes of the strip are designed 11 pixels apart, each 14 high: a small box and no
// margin keep each box and its text inside its own rows.
TCheckBox* DesignedCheckBox(QWidget* parent, QRect geometry, const QString& caption, const QString& family)
{
    auto* box = new TCheckBox(caption, parent);
    box->setGeometry(geometry);
    box->setFont(DesignFont(family, 9));
    box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 3px; padding: 0px; } "
                                      "QCheckBox::indicator { width: 9px; height: 9px; }"));
    return box;
}
