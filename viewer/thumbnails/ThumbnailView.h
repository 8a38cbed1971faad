// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The folder's pictures as thumbnails: a grid that scrolls down, each cell with the file's name
// under its picture, or a strip of one row that scrolls sideways. The files and their pictures
// come from a TThumbnailService; a cell shows a placeholder until its picture is ready, and a
// broken-picture mark, with the reason in its tooltip, when there is none. A cell's tooltip names
// its sub-folder in a recursive list. Over the picture a cell shows the file's marks: its stars,
// its colour label, a pick, and a rejected picture dimmed and crossed.
//
// Cell sizes are in device pixels, so that a thumbnail is drawn one pixel to a pixel on a screen
// of any scale. The view tells the service which cells are in view while it is visible; the
// grid's cell size chooses the size the thumbnails are made at.

#include "culling/Marks.h"
#include "thumbnails/ThumbnailService.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QSet>
#include <QPixmap>
#include <QStringList>
#include <functional>
#include <optional>

enum class TThumbnailLayout : uint8_t { Grid, Strip };

class TThumbnailView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int MinCellSize = 96;
    static constexpr int MaxCellSize = 512;
    static constexpr int DefaultCellSize = 192;

    TThumbnailView(TThumbnailLayout layout, TThumbnailService& service, QWidget* parent = nullptr);

    // The service's files changed: the cells follow, those selected staying selected by path.
    void FilesChanged();
    int Count() const { return FService.Count(); }
    // The mark the cell shows in a corner of its picture ("RAW"), empty for none.
    QString Mark(int index) const { return FService.Files().MarkOf(index); }

    // The current cell, -1 for none; setting it selects it alone, scrolls it into view and fires
    // nothing.
    int Current() const { return FCurrent; }
    void SetCurrent(int index);
    // The cells selected, in order: the current one, and in the grid those added with Ctrl or
    // Shift and a click or an arrow key, or Ctrl+A.
    QList<int> Selection() const;

    // The longer side of a cell's picture in device pixels, MinCellSize to MaxCellSize.
    int CellSize() const { return FCellSize; }
    void SetCellSize(int devicePixels);
    // One step larger (+1) or smaller (-1).
    void StepCellSize(int direction);
    // The strip's height for its cells, scroll bar and frame.
    int StripHeight() const;

    // The cell at a point of the viewport, or -1.
    int IndexAt(QPoint viewportPoint) const;
    // The cell's rectangle in the viewport.
    QRect CellRect(int index) const;

    // The user moved the selection to the cell.
    std::function<void(int index)> OnCurrentChanged;
    // The user changed the cells selected.
    std::function<void()> OnSelectionChanged;
    // The user chose the cell: Enter, or a double click.
    std::function<void(int index)> OnActivated;
    // The user changed the cell size.
    std::function<void()> OnCellSizeChanged;
    // The marks the cell of the index shows; none for none.
    std::function<std::optional<TMarks>(int index)> CellMarks;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    bool IsGrid() const { return FLayout == TThumbnailLayout::Grid; }
    bool TakesKey(const QEvent& event) const;
    QSize CellSpan() const;
    int PictureSide() const;
    int Columns() const;
    void UpdateScrollBars();
    std::pair<int, int> VisibleRange() const;
    void ReportVisible();
    void ScrollTo(int index);
    // Moves the current cell, selecting it alone, or with Shift from the anchor to it, or with
    // Ctrl keeping the cells selected (a click toggles the cell).
    void MoveTo(int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void SelectionChanged();
    void RememberMarks();
    QString TipOf(int index) const;
    void PaintCell(QPainter& painter, int index);
    void PaintMarks(QPainter& painter, const QRect& picture, const TMarks& marks) const;
    void PaintMark(QPainter& painter, const QRect& picture, const QString& mark, bool current);
    QPixmap ScaledPicture(int index);
    void ThumbnailChanged(int index);

    const TThumbnailLayout FLayout;
    TThumbnailService& FService;
    int FCurrent = -1;
    int FAnchor = -1;        // where a Shift selection starts
    QSet<int> FMarked;       // cells selected besides the current one
    QSet<QString> FMarkedPaths; // their files, to find them again when the files change
    int FCellSize = DefaultCellSize;
    QHash<int, QPixmap> FScaled; // the visible cells' pictures at the cell's size
};
