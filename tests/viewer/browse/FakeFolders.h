// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A file system made up in memory for the listing's tests: folders of entries named by the test,
// read in the order given, each entry only once the test lets it through the gate, so that a test
// can hold a listing in the middle of a folder as a network file system that hangs does. The
// readers keep the gate alive, so that a job left behind by its listing still finds it; the
// object opens the gate when it goes, so that such a job ends.
//
// Readers run on the listing's threads; the test's thread opens the gate.

#include "browse/FolderReader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <functional>
#include <memory>

class TFakeFolders {
public:
    TFakeFolders();
    ~TFakeFolders();
    TFakeFolders(const TFakeFolders&) = delete;
    TFakeFolders& operator=(const TFakeFolders&) = delete;

    // The folder's entries, in the order the folder gives them; a folder not added cannot be
    // opened ("No such file or directory").
    void Add(const QByteArray& folder, const QList<QPair<QByteArray, TEntryKind>>& entries);
    // The file entries named, with sizes from 1 up in their order.
    void AddFiles(const QByteArray& folder, const QList<QByteArray>& names);
    TDirectoryOpener Opener() const;
    // The inner opener's folders, whose readers wait at the gate once the folder ended, before
    // they say so: a change made meanwhile comes after the folder was read.
    TDirectoryOpener HoldingTheEnd(TDirectoryOpener inner) const;

    // Lets so many more entries through, or every entry from now on. Any thread.
    void Allow(int entries);
    void Open();
    // How many entries were given so far, and how many readers wait at the gate.
    int Given() const;
    int Waiting() const;

    // What the readers share with the object.
    struct TState;

private:
    std::shared_ptr<TState> FState;
};

// Puts the opener in place of the program's for the guard's life.
struct DirectoryOpenerGuard {
    explicit DirectoryOpenerGuard(TDirectoryOpener opener)
        : Saved(SetDirectoryOpener(std::move(opener)))
    {
    }
    ~DirectoryOpenerGuard() { SetDirectoryOpener(std::move(Saved)); }
    TDirectoryOpener Saved;
};
