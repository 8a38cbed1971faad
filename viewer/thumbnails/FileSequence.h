// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The files a thumbnail service and its views show, in order, as whoever lists them holds them:
// the window's file list (browse/FileListModel), or a list of paths (thumbnails/PathList). Read on
// the window's thread only.

#include <QString>

class TFileSequence {
public:
    virtual ~TFileSequence() = default;
    virtual int Count() const = 0;
    // The file's full path and its name; empty out of range.
    virtual QString PathOf(int index) const = 0;
    virtual QString NameOf(int index) const = 0;
    // The sub-folder it lies in under the folder shown, empty for the folder's own files.
    virtual QString FolderOf(int index) const = 0;
    // The mark the file's cell shows in a corner of its picture ("RAW"), empty for none.
    virtual QString MarkOf(int) const { return {}; }
    // The index of the file with the full path, or -1.
    virtual int IndexOf(const QString& path) const = 0;
};
