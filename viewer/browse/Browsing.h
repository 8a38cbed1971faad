// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The folder's files as the window shows them, for the capabilities that act on them: the list
// in its order, the one selected, the grid of thumbnails and its selection, the files listed as
// one photo, the step the files pass before they are listed (the filter) and what the cells show
// of each file's marks. TBrowseController gives it in the window. The window's thread.

#include "browse/ListFilter.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TBrowsing {
public:
    virtual ~TBrowsing() = default;
    // The folder listed, and its files in the list's order.
    virtual QString Folder() const = 0;
    virtual QStringList Files() const = 0;
    virtual int Count() const = 0;
    // The selected file's row, -1 for none, and its path, empty for none.
    virtual int SelectedRow() const = 0;
    virtual QString SelectedFile() const = 0;
    // Whether the grid is shown in place of the picture, and the files selected in it, the
    // current one first.
    virtual bool GridShown() const = 0;
    virtual QStringList GridSelection() const = 0;
    virtual QString GridCurrent() const = 0;
    // The files the lists show as one photo with the file (the RAW beside its JPEG, or the JPEG
    // beside its RAW), without the file itself; none for a file alone, or not listed.
    virtual QStringList Companions(const QString& path) const = 0;
    // The grid in place of the picture; leaving it shows the picture selected in it, unless told
    // that another is about to be shown.
    virtual void SetGrid(bool on, bool showSelection = true) = 0;
    // The grid's cells one step larger (+1) or smaller (-1).
    virtual void ZoomGrid(int direction) = 0;
    // Reads the folder again (on another thread: the lists follow when it is read); the
    // selection stays, or moves to `renamedTo`, a new name of the selected file.
    virtual void Refresh(const QString& renamedTo = QString()) = 0;
    // The files' thumbnails are made again.
    virtual void RefreshThumbnails(const QStringList& paths) = 0;
    // Select the next or previous file; false at the end of the list.
    virtual bool Next() = 0;
    virtual bool Previous() = 0;
    // Whether the folder is being listed (on another thread), and stopping that: the files
    // listed so far stay.
    virtual bool Listing() const = 0;
    virtual void StopListing() = 0;
    // The files went away (moved, trashed, deleted by the program): their entries go at once,
    // and the selected one, when it was one of them, gives way to its neighbour.
    virtual void Forget(const QStringList& paths) = 0;
    // The step the folder's files pass before the lists, the grid and the strip show them; they
    // are listed anew at once.
    virtual void SetListStep(TListStep step) = 0;
    // Lists the files read anew through the step, without reading the folder again.
    virtual void Relist() = 0;
    // What the grid's and the strip's cells show of each file besides its picture (none while
    // its marks are not known), and the cells shown anew.
    using TCellMarks = std::function<std::optional<TMarks>(const QString& path)>;
    virtual void SetCellMarks(TCellMarks marks) = 0;
    virtual void UpdateCells() = 0;
};
