// SPDX-License-Identifier: GPL-2.0-or-later
#include "thumbnails/ThumbnailView.h"

#include <QApplication>
#include <QFileInfo>
#include <QHelpEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {

// Logical pixels between cells and around a cell's picture.
constexpr int Gap = 8;
constexpr int Pad = 4;
// The steps of the cell size, in device pixels.
constexpr int CellSteps[] = { 96, 128, 160, 192, 256, 320, 384, 448, 512 };
// The strip's cells are the smallest.
constexpr int StripCellSize = TThumbnailView::MinCellSize;

QColor LabelColor(TColorLabel label)
{
    switch (label) {
    case TColorLabel::Red: return QColor(0xE5, 0x39, 0x35);
    case TColorLabel::Yellow: return QColor(0xFD, 0xD8, 0x35);
    case TColorLabel::Green: return QColor(0x43, 0xA0, 0x47);
    case TColorLabel::Blue: return QColor(0x1E, 0x88, 0xE5);
    case TColorLabel::Purple: return QColor(0x8E, 0x24, 0xAA);
    default: return QColor(0x9E, 0x9E, 0x9E);
    }
}

QIcon BrokenPictureIcon()
{
    return QIcon::fromTheme(QStringLiteral("image-missing"),
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
}

} // namespace

TThumbnailView::TThumbnailView(TThumbnailLayout layout, TThumbnailService& service, QWidget* parent)
    : QAbstractScrollArea(parent)
    , FLayout(layout)
    , FService(service)
{
    connect(&FService, &TThumbnailService::Changed, this, [this](int index) { ThumbnailChanged(index); });
    if (IsGrid()) {
        setFocusPolicy(Qt::StrongFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FService.SetSize(ThumbnailSizeFor(FCellSize));
    } else {
        // The strip is pointed at, never typed into: the keys stay with the picture.
        setFocusPolicy(Qt::NoFocus);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        FCellSize = StripCellSize;
    }
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setBackgroundRole(QPalette::Base);
}

void TThumbnailView::FilesChanged()
{
    FMarked.clear();
    for (const QString& path : std::as_const(FMarkedPaths))
        if (const int index = FService.Files().IndexOf(path); index >= 0)
            FMarked.insert(index);
    FCurrent = std::min(FCurrent, Count() - 1);
    FAnchor = FCurrent;
    FScaled.clear();
    UpdateScrollBars();
    viewport()->update();
    ReportVisible();
}

// The files of the cells selected, kept for when the files change.
void TThumbnailView::RememberMarks()
{
    FMarkedPaths.clear();
    for (int index : std::as_const(FMarked))
        FMarkedPaths.insert(FService.Files().PathOf(index));
}

void TThumbnailView::SetCurrent(int index)
{
    index = index >= 0 && index < Count() ? index : -1;
    if (index == FCurrent)
        return;
    const int before = FCurrent;
    FCurrent = FAnchor = index;
    if (!FMarked.isEmpty()) {
        FMarked.clear();
        FMarkedPaths.clear();
        viewport()->update();
    }
    viewport()->update(CellRect(before));
    viewport()->update(CellRect(FCurrent));
    ScrollTo(FCurrent);
}

QList<int> TThumbnailView::Selection() const
{
    QSet<int> all = FMarked;
    if (FCurrent >= 0)
        all.insert(FCurrent);
    QList<int> cells(all.begin(), all.end());
    std::sort(cells.begin(), cells.end());
    return cells;
}

void TThumbnailView::SetCellSize(int devicePixels)
{
    if (!IsGrid())
        return;
    devicePixels = std::clamp(devicePixels, MinCellSize, MaxCellSize);
    if (devicePixels == FCellSize)
        return;
    FCellSize = devicePixels;
    FScaled.clear();
    FService.SetSize(ThumbnailSizeFor(FCellSize));
    UpdateScrollBars();
    ScrollTo(FCurrent);
    viewport()->update();
    ReportVisible();
}

void TThumbnailView::StepCellSize(int direction)
{
    const int* step = direction > 0 ? std::upper_bound(std::begin(CellSteps), std::end(CellSteps), FCellSize)
                                    : std::lower_bound(std::begin(CellSteps), std::end(CellSteps), FCellSize) - 1;
    if (step < std::begin(CellSteps) || step >= std::end(CellSteps))
        return;
    SetCellSize(*step);
    if (OnCellSizeChanged)
        OnCellSizeChanged();
}

// --- Geometry ---

// The picture's side in logical pixels.
int TThumbnailView::PictureSide() const { return int(std::ceil(FCellSize / devicePixelRatioF())); }

// A cell's width and height: the picture with its padding, and in the grid the name under it.
QSize TThumbnailView::CellSpan() const
{
    const int side = PictureSide() + 2 * Pad;
    return IsGrid() ? QSize(side, side + fontMetrics().height() + Pad) : QSize(side, side);
}

int TThumbnailView::StripHeight() const
{
    return CellSpan().height() + 2 * Gap + horizontalScrollBar()->sizeHint().height() + 2 * frameWidth();
}

int TThumbnailView::Columns() const
{
    if (!IsGrid())
        return std::max(Count(), 1);
    return std::max(1, (viewport()->width() - Gap) / (CellSpan().width() + Gap));
}

QRect TThumbnailView::CellRect(int index) const
{
    if (index < 0 || index >= Count())
        return QRect();
    const QSize span = CellSpan();
    if (!IsGrid())
        return QRect(QPoint(Gap + index * (span.width() + Gap) - horizontalScrollBar()->value(), Gap), span);
    const int columns = Columns();
    // The columns are centred in the width.
    const int left = (viewport()->width() - columns * (span.width() + Gap) + Gap) / 2;
    const int row = index / columns, column = index % columns;
    return QRect(QPoint(left + column * (span.width() + Gap), Gap + row * (span.height() + Gap) - verticalScrollBar()->value()),
        span);
}

int TThumbnailView::IndexAt(QPoint point) const
{
    const QSize span = CellSpan();
    int index = -1;
    if (IsGrid()) {
        const QRect first = CellRect(0);
        if (first.isNull() || point.x() < first.left() || point.y() < first.top())
            return -1;
        const int column = (point.x() - first.left()) / (span.width() + Gap);
        const int row = (point.y() - first.top()) / (span.height() + Gap);
        index = column < Columns() ? row * Columns() + column : -1;
    } else {
        const int x = point.x() + horizontalScrollBar()->value() - Gap;
        index = x >= 0 ? x / (span.width() + Gap) : -1;
    }
    return index >= 0 && index < Count() && CellRect(index).contains(point) ? index : -1;
}

void TThumbnailView::UpdateScrollBars()
{
    const QSize span = CellSpan();
    if (IsGrid()) {
        const int rows = (Count() + Columns() - 1) / Columns();
        const int height = Gap + rows * (span.height() + Gap);
        verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setSingleStep(span.height() / 3);
    } else {
        const int width = Gap + Count() * (span.width() + Gap);
        horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        horizontalScrollBar()->setSingleStep(span.width() / 2);
    }
}

void TThumbnailView::ScrollTo(int index)
{
    const QRect cell = CellRect(index);
    if (cell.isNull())
        return;
    if (IsGrid()) {
        QScrollBar* bar = verticalScrollBar();
        if (cell.top() < Gap)
            bar->setValue(bar->value() + cell.top() - Gap);
        else if (cell.bottom() > viewport()->height() - Gap)
            bar->setValue(bar->value() + cell.bottom() - viewport()->height() + Gap);
    } else {
        QScrollBar* bar = horizontalScrollBar();
        if (cell.left() < Gap)
            bar->setValue(bar->value() + cell.left() - Gap);
        else if (cell.right() > viewport()->width() - Gap)
            bar->setValue(bar->value() + cell.right() - viewport()->width() + Gap);
    }
}

// The first and last cells the viewport shows, whole or in part; last < first when none.
std::pair<int, int> TThumbnailView::VisibleRange() const
{
    if (Count() == 0)
        return { 0, -1 };
    const QSize span = CellSpan();
    if (IsGrid()) {
        const int scroll = verticalScrollBar()->value(), step = span.height() + Gap;
        const int firstRow = std::max(0, (scroll - Gap) / step);
        const int lastRow = std::max(0, (scroll + viewport()->height() - Gap) / step);
        return { std::min(firstRow * Columns(), Count() - 1), std::min(Count() - 1, (lastRow + 1) * Columns() - 1) };
    }
    const int scroll = horizontalScrollBar()->value(), step = span.width() + Gap;
    const int first = std::max(0, (scroll - Gap) / step);
    return { std::min(first, Count() - 1), std::min(Count() - 1, std::max(0, (scroll + viewport()->width() - Gap) / step)) };
}

// Tells the service which cells are in view, while the view is shown; and lets go of the
// pictures scaled for cells far out of view.
void TThumbnailView::ReportVisible()
{
    if (!isVisible())
        return;
    const auto [first, last] = VisibleRange();
    FService.SetVisible(first, last);
    for (auto it = FScaled.begin(); it != FScaled.end();)
        it = it.key() < first - Columns() || it.key() > last + Columns() ? FScaled.erase(it) : std::next(it);
}

// --- Painting ---

QPixmap TThumbnailView::ScaledPicture(int index)
{
    if (const auto found = FScaled.constFind(index); found != FScaled.constEnd())
        return *found;
    const QImage& image = FService.Entry(index).Image;
    if (image.isNull())
        return QPixmap();
    const QSize size = FittedThumbnailSize(image.size(), FCellSize);
    QPixmap picture = QPixmap::fromImage(size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    picture.setDevicePixelRatio(devicePixelRatioF());
    FScaled.insert(index, picture);
    return picture;
}

void TThumbnailView::PaintCell(QPainter& painter, int index)
{
    const QRect cell = CellRect(index);
    const bool current = index == FCurrent || FMarked.contains(index);
    if (current) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(hasFocus() || !IsGrid() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
        painter.drawRoundedRect(cell, Pad, Pad);
    }
    const QRect box(cell.left() + Pad, cell.top() + Pad, PictureSide(), PictureSide());
    const TThumbnailEntry& entry = FService.Entry(index);
    QRect drawn = box;
    if (entry.State == TThumbnailEntry::Ready) {
        const QPixmap picture = ScaledPicture(index);
        // Centred across, and in the grid standing on the name under it.
        const QSize shown = picture.deviceIndependentSize().toSize();
        const int top = IsGrid() ? box.bottom() + 1 - shown.height() : box.center().y() - shown.height() / 2;
        drawn = QRect(QPoint(box.center().x() - shown.width() / 2, top), shown);
        painter.drawPixmap(drawn, picture);
        PaintMark(painter, drawn, Mark(index), current);
    } else if (entry.State == TThumbnailEntry::Failed) {
        const int side = std::min(48, box.width() / 2);
        BrokenPictureIcon().paint(&painter, QRect(box.center() - QPoint(side / 2, side / 2), QSize(side, side)));
    } else {
        // The placeholder: a quiet frame the size of the cell's picture.
        QColor shade = palette().color(QPalette::Text);
        shade.setAlpha(24);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(box.adjusted(box.width() / 8, box.height() / 8, -box.width() / 8, -box.height() / 8), Pad, Pad);
    }
    if (const std::optional<TMarks> marks = CellMarks ? CellMarks(index) : std::nullopt; marks && *marks != TMarks())
        PaintMarks(painter, drawn, *marks);
    if (IsGrid()) {
        const QRect text(cell.left() + Pad, box.bottom() + 1, cell.width() - 2 * Pad, cell.bottom() - box.bottom());
        painter.setPen(palette().color(current ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignVCenter,
            fontMetrics().elidedText(FService.Files().NameOf(index), Qt::ElideMiddle, text.width()));
    }
}

// The marks over the picture: a rejected one dimmed and crossed, the pick at its top-left corner,
// the colour label at its top-right, the stars along its foot.
void TThumbnailView::PaintMarks(QPainter& painter, const QRect& picture, const TMarks& marks) const
{
    const int badge = std::clamp(picture.width() / 7, 12, 22);
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(badge * 3 / 4);
    font.setBold(true);
    painter.setFont(font);
    const QRect topLeft(picture.left() + 3, picture.top() + 3, badge, badge);
    if (marks.Rejected()) {
        QColor dim = palette().color(QPalette::Base);
        dim.setAlpha(150);
        painter.fillRect(picture, dim);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xC6, 0x28, 0x28));
        painter.drawEllipse(topLeft);
        painter.setPen(Qt::white);
        painter.drawText(topLeft, Qt::AlignCenter, QStringLiteral("\u2715"));
    } else if (marks.Picked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2E, 0x7D, 0x32));
        painter.drawEllipse(topLeft);
        painter.setPen(Qt::white);
        painter.drawText(topLeft, Qt::AlignCenter, QStringLiteral("\u2713"));
    }
    if (marks.Label != TColorLabel::None) {
        // At the foot, right: the top right corner holds the mark of a RAW+JPEG pair.
        const int side = badge * 2 / 3;
        const QRect dot(picture.right() - 3 - side, picture.bottom() - 3 - side, side, side);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(LabelColor(marks.Label));
        painter.drawEllipse(dot);
    }
    if (marks.Rating > 0) {
        const QString stars(marks.Rating, QChar(0x2605));
        const QFontMetrics metrics(font);
        const QRect band(picture.left() + 3, picture.bottom() - 3 - metrics.height(), metrics.horizontalAdvance(stars) + 6,
            metrics.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 140));
        painter.drawRoundedRect(band, 3, 3);
        painter.setPen(QColor(0xFF, 0xC1, 0x07));
        painter.drawText(band, Qt::AlignCenter, stars);
    }
    painter.restore();
}

// The mark in the picture's top right corner, on a plate of the highlight's colour that reads on
// any picture.
void TThumbnailView::PaintMark(QPainter& painter, const QRect& picture, const QString& mark, bool current)
{
    if (mark.isEmpty())
        return;
    QFont font = painter.font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.8);
    else
        font.setPixelSize(std::max(6, font.pixelSize() * 4 / 5));
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(mark) + 2 * Pad, metrics.height());
    const QRect plate(QPoint(picture.right() + 1 - size.width() - Pad / 2, picture.top() + Pad / 2), size);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(current ? QPalette::Base : QPalette::Highlight));
    painter.drawRoundedRect(plate, Pad / 2, Pad / 2);
    painter.setPen(palette().color(current ? QPalette::Text : QPalette::HighlightedText));
    painter.drawText(plate, Qt::AlignCenter, mark);
    painter.restore();
}

void TThumbnailView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    painter.setRenderHint(QPainter::Antialiasing);
    const auto [first, last] = VisibleRange();
    for (int index = first; index <= last; ++index)
        if (CellRect(index).intersects(event->rect()))
            PaintCell(painter, index);
}

void TThumbnailView::ThumbnailChanged(int index)
{
    FScaled.remove(index);
    const QRect cell = CellRect(index);
    if (cell.intersects(viewport()->rect()))
        viewport()->update(cell);
}

// --- Events ---

void TThumbnailView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    ReportVisible();
}

void TThumbnailView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    UpdateScrollBars();
    ScrollTo(FCurrent);
    ReportVisible();
}

void TThumbnailView::scrollContentsBy(int, int)
{
    viewport()->update();
    ReportVisible();
}

void TThumbnailView::MoveTo(int index, Qt::KeyboardModifiers modifiers)
{
    if (Count() == 0)
        return;
    index = std::clamp(index, 0, Count() - 1);
    const bool extend = IsGrid() && (modifiers & Qt::ShiftModifier);
    const bool keep = IsGrid() && (modifiers & Qt::ControlModifier);
    QSet<int> marked;
    if (extend) {
        const int anchor = FAnchor >= 0 ? FAnchor : index;
        for (int i = std::min(anchor, index); i <= std::max(anchor, index); ++i)
            marked.insert(i);
        if (keep)
            marked += FMarked;
    } else if (keep) {
        marked = FMarked;
        if (FCurrent >= 0)
            marked.insert(FCurrent);
    }
    const int anchor = extend ? FAnchor : index;
    const bool moved = index != FCurrent;
    SetCurrent(index);
    FAnchor = anchor;
    FMarked = marked;
    viewport()->update();
    if (moved && OnCurrentChanged)
        OnCurrentChanged(index);
    SelectionChanged();
}

void TThumbnailView::SelectionChanged()
{
    RememberMarks();
    if (OnSelectionChanged)
        OnSelectionChanged();
}

void TThumbnailView::keyPressEvent(QKeyEvent* event)
{
    const int columns = IsGrid() ? Columns() : 1;
    const int page = columns * std::max(1, viewport()->height() / (CellSpan().height() + Gap));
    const int from = FCurrent < 0 ? 0 : FCurrent;
    // Shift extends the selection from the anchor; Ctrl moves without changing the selection.
    const Qt::KeyboardModifiers extend = event->modifiers() & Qt::ShiftModifier;
    if (IsGrid() && event->matches(QKeySequence::SelectAll)) {
        for (int i = 0; i < Count(); ++i)
            FMarked.insert(i);
        viewport()->update();
        SelectionChanged();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Backspace:
        MoveTo(FCurrent < 0 ? 0 : from - 1, extend);
        break;
    case Qt::Key_Right:
    case Qt::Key_Space:
        MoveTo(FCurrent < 0 ? 0 : from + 1, extend);
        break;
    case Qt::Key_Up:
        MoveTo(from - columns, extend);
        break;
    case Qt::Key_Down:
        MoveTo(FCurrent < 0 ? 0 : from + columns, extend);
        break;
    case Qt::Key_PageUp:
        MoveTo(from - page, extend);
        break;
    case Qt::Key_PageDown:
        MoveTo(from + page, extend);
        break;
    case Qt::Key_Home:
        MoveTo(0, extend);
        break;
    case Qt::Key_End:
        MoveTo(Count() - 1, extend);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FCurrent >= 0 && OnActivated)
            OnActivated(FCurrent);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TThumbnailView::mousePressEvent(QMouseEvent* event)
{
    // A right click on a cell not selected selects it, for the context menu to act on.
    if (event->button() == Qt::RightButton)
        if (const int index = IndexAt(event->position().toPoint()); index >= 0 && !Selection().contains(index))
            MoveTo(index);
    if (event->button() == Qt::LeftButton)
        if (const int index = IndexAt(event->position().toPoint()); index >= 0) {
            // Ctrl and a click take a selected cell out of the selection.
            if (IsGrid() && event->modifiers() == Qt::ControlModifier && index != FCurrent && FMarked.contains(index)) {
                FMarked.remove(index);
                viewport()->update(CellRect(index));
                SelectionChanged();
            } else {
                MoveTo(index, event->modifiers());
            }
        }
    QAbstractScrollArea::mousePressEvent(event);
}

void TThumbnailView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int index = IndexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0 && OnActivated)
        OnActivated(index);
}

void TThumbnailView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (IsGrid() && (event->modifiers() & Qt::ControlModifier)) {
        if (delta != 0)
            StepCellSize(delta > 0 ? 1 : -1);
        event->accept();
        return;
    }
    if (!IsGrid() && delta != 0 && event->angleDelta().x() == 0) {
        // The strip scrolls sideways under a wheel that turns up and down.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta * CellSpan().width() / 120);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// The keys the grid moves its selection with are the view menu's shortcuts elsewhere; with the
// focus in the grid they are the grid's.
bool TThumbnailView::TakesKey(const QEvent& event) const
{
    if (!IsGrid() || event.type() != QEvent::ShortcutOverride)
        return false;
    static const int keys[] = { Qt::Key_Space, Qt::Key_Backspace, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home,
        Qt::Key_End, Qt::Key_F, Qt::Key_P };
    const auto& key = static_cast<const QKeyEvent&>(event);
    return key.modifiers() == Qt::NoModifier && std::find(std::begin(keys), std::end(keys), key.key()) != std::end(keys);
}

bool TThumbnailView::event(QEvent* event)
{
    if (TakesKey(*event)) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

// The file's name, after its sub-folder in a recursive list, and why it has no picture.
QString TThumbnailView::TipOf(int index) const
{
    const QString folder = FService.Files().FolderOf(index);
    QString tip = folder.isEmpty() ? FService.Files().NameOf(index) : folder + u'/' + FService.Files().NameOf(index);
    if (const TThumbnailEntry& entry = FService.Entry(index); entry.State == TThumbnailEntry::Failed)
        tip += u'\n' + entry.Error;
    return tip;
}

bool TThumbnailView::viewportEvent(QEvent* event)
{
    if (TakesKey(*event)) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = IndexAt(help->pos());
        if (index < 0) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), TipOf(index), viewport(), CellRect(index));
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
