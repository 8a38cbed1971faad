// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Small controls of the window over Qt's widgets: the alignment layout that places controls
// along the sides of their parent, the panel, the splitter, and combo and check boxes whose
// OnClick fires only on a user's choice.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QAbstractItemView>
#include <QLayout>
#include <QList>
#include <QStyledItemDelegate>
#include <functional>

using TNotifyHandler = std::function<void(QObject* Sender)>;

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Places its controls as aligned controls are placed: first those aligned to the top, then to
// the bottom, left and right, each taking its extent (height or width) from the remaining
// area in the order added, and last the one aligned to the client, which fills the rest.
class TAlignLayout : public QLayout {
public:
    explicit TAlignLayout(QWidget* parent = nullptr);
    ~TAlignLayout() override;

    // The extent is the height of a top or bottom control, the width of a left or right one.
    void AddControl(QWidget* control, TAlign align, int extent = 0);
    int Extent(const QWidget* control) const;
    void SetExtent(const QWidget* control, int extent);
    // The control added before this one with the same alignment, or nullptr.
    QWidget* ControlBefore(const QWidget* control) const;
    // The room left for the client control, when the given control has no extent.
    int FreeExtent(const QWidget* control) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(FItems.size()); }
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Item {
        QLayoutItem* LayoutItem;
        TAlign Align;
        int Extent;
    };
    int IndexOf(const QWidget* control) const;

    QList<Item> FItems;
};

// A raised panel with a 1-pixel bevel.
class TPanel : public QFrame {
public:
    explicit TPanel(QWidget* parent);
};

// The drag of a splitter: the extent of an aligned control follows the pointer, from the extent
// it had when the drag started, between the minimum and what leaves the client control the
// minimum.
class TExtentDrag {
public:
    void Start(const TAlignLayout& layout, QWidget* control, int position, int minSize);
    void Stop() { FControl = nullptr; }
    // The control dragged; none between drags.
    QWidget* Control() const { return FControl; }
    // The extent for the pointer at the position.
    int ExtentAt(int position) const;

private:
    QWidget* FControl = nullptr;
    int FMinSize = 0;
    int FStartPos = 0;
    int FStartExtent = 0;
    int FMaxExtent = 0;
};

// A bar between two aligned controls; dragging it changes the extent of the control aligned
// before it on the same side.
class TSplitter : public QWidget {
public:
    TSplitter(QWidget* parent, TAlignLayout& layout);
    int MinSize = 30;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TAlignLayout& FLayout;
    TExtentDrag FDrag;
};

// A grip over the right edge of a control aligned to the left, taking no room of its own:
// dragging it changes the control's width.
class TEdgeSplitter : public QWidget {
public:
    TEdgeSplitter(QWidget* parent, TAlignLayout& layout, QWidget& control);
    static constexpr int Width = 6;
    int MinSize = 60;
    // The control's width, within the room the layout has.
    void SetExtent(int extent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Place();

    TAlignLayout& FLayout;
    QWidget& FControl;
    TExtentDrag FDrag;
};

// A drop-down list: setting the item index by program does not fire OnClick; a user's choice
// of an item does, also when it is the item already selected.
class TComboBox : public QComboBox {
public:
    explicit TComboBox(QWidget* parent);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    void SetItemHeight(int height);
    TNotifyHandler OnClick;
};

// OnClick fires when the user toggles the box, not when the program sets it.
class TCheckBox : public QCheckBox {
public:
    TCheckBox(const QString& caption, QWidget* parent);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool value) { setChecked(value); }
    TNotifyHandler OnClick;
};

// Gives every row of the list the same height.
void SetItemHeight(QAbstractItemView* view, int height);

// Gives every row of a list the same height.
class TFixedHeightDelegate : public QStyledItemDelegate {
public:
    TFixedHeightDelegate(int height, QObject* parent);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int FHeight;
};

// Fonts of the window's design, with the nearest families of a Linux desktop after them.
QFont DesignFont(const QString& family, int pixelHeight);

// The strip's controls as designed: a narrow drop-down list with a hint, disabled, its items 13
// high; a small check box in the family's 9-pixel font.
TComboBox* DesignedComboBox(QWidget* parent, QRect geometry, const QStringList& items, const QString& hint);
TCheckBox* DesignedCheckBox(QWidget* parent, QRect geometry, const QString& caption, const QString& family);
