// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The file-system controls of the window: the drive selector (on Linux, the root and the
// mounted file systems), the folder list and the file list. They start at the process's
// current folder and drive each other through their DirList and FileList links.

#include "browse/FileListModel.h"
#include "browse/FileMask.h"
#include "browse/FileOrder.h"
#include "browse/FolderListing.h"
#include "browse/FolderWatcher.h"
#include "browse/ListFilter.h"
#include "window/StdCtrls.h"

#include <QComboBox>
#include <QListView>
#include <QListWidget>
#include <QStringList>

class TDirectoryListBox;
class TFileListBox;

// Joins a folder and a file name with one "/", adding none when the folder already ends
// with one.
QString JoinPath(const QString& folder, const QString& name);

class TDriveComboBox : public QComboBox {
public:
    explicit TDriveComboBox(QWidget* parent);
    // The root folder of the selected file system.
    QString Drive() const { return currentData().toString(); }
    void SetDirList(TDirectoryListBox* value);
    // Selects the file system that holds the folder, without moving the folder list.
    void ShowFolder(const QString& folder);

private:
    void ReadDrives();
    TDirectoryListBox* FDirList = nullptr;
};

// The path from the root down to the current folder, then the current folder's subfolders, in
// natural order, listed on a worker thread (browse/FolderListing): they come when the file system
// gave them. A double-click or Enter on an entry opens that folder.
class TDirectoryListBox : public QListWidget {
public:
    explicit TDirectoryListBox(QWidget* parent);
    QString Directory() const { return FDirectory; }
    void SetDirectory(const QString& folder);
    void SetFileList(TFileListBox* value);
    // The drive selector that shows the file system of the current folder.
    void SetDriveCombo(TDriveComboBox* value) { FDriveCombo = value; }
    // The folder of a list entry.
    QString FolderOf(int row) const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReadDirectory();
    void AddEntry(const QIcon& icon, const QString& text, const QString& folder, int level);
    void AddSubFolders(TListingBatch&& batch);
    void OpenRow(int row);

    TFolderListing FListing;
    TFileTable FSubFolders; // of a listing not complete yet
    QString FDirectory;
    TFileListBox* FFileList = nullptr;
    TDriveComboBox* FDriveCombo = nullptr;
};

// The normal files of a folder that match the mask, in the order (natural name order unless
// set); with Recursive, those of its sub-folders too, in one list. OnClick fires whenever the user
// selects an entry, by mouse or keyboard; changing the folder or the mask empties the selection
// without firing.
//
// With pairing (on unless set), a camera's RAW file and the JPEG beside it are one entry
// (browse/PhotoPairs.h): the JPEG's, at its place in the order, marked "RAW"; the entry's path
// is the JPEG's, and the RAW is its companion.
//
// The folder is listed on a worker thread (browse/FolderListing): the window never waits for the
// file system. A folder shown anew fills the list as its entries come, in batches, the selected
// entry staying selected; an entry asked for by name before it came (SelectName) is selected when
// it comes. A listing of the same folder again (a change on disk, another order, Refresh) takes
// the place of the entries shown once it is complete.
//
// The list watches its folder (and sub-folders). When files change on disk it is read again: the
// selected entry stays selected, by name, without firing, and the list keeps its scroll position;
// when the selected file went away, the entry that took its place (the next, or the previous at
// the end) is selected as a user would, firing OnClick. Then OnListed fires, then OnFilesChanged
// names the listed files whose contents changed, then OnClick when the selection gave way.
//
// Entries are rows of a model over one compact table (browse/FileListModel): no item or string is
// kept for a file. An entry's name is its file's name; in a recursive list its tooltip names its
// sub-folder, and the names RowOf and SelectName take are paths under the folder ("2024/a.jpg").
//
// The files listed pass a step before they are shown (the filter, browse/ListFilter.h), which
// keeps the ones to show in the order to show them; a selected entry the step leaves out gives
// way as a file gone does. While a folder shown anew is listed its entries come as they are read;
// the step takes them once the listing is complete.
class TFileListBox : public QListView {
public:
    explicit TFileListBox(QWidget* parent);
    ~TFileListBox() override;
    QString Directory() const { return FDirectory; }
    void SetDirectory(const QString& folder);
    QString Mask() const { return FMask.Text(); }
    void SetMask(const QString& mask);
    TFileOrder Order() const { return FOrder; }
    // Sorts the list anew, keeping the selected entry selected (without firing OnClick) and in
    // view; fires OnListed.
    void SetOrder(const TFileOrder& order);
    // The step the files listed pass before they are shown; none shows them all. Lists anew.
    void SetListStep(TListStep step);
    // Shows the files last listed anew through the step, without reading the folder: the
    // selection stays, or gives way as when its file went (OnListed, then OnClick). Nothing while
    // the folder is listed: the step takes the listing when it is complete.
    void Relist();
    bool Recursive() const { return FRecursive; }
    // Lists the sub-folders' files too, or no more; the selected entry stays selected.
    void SetRecursive(bool on);
    bool Pairing() const { return FPairing; }
    // Lists the folder anew with pairs as one entry or each file alone, as SetOrder does.
    void SetPairing(bool on);
    // The selected file's full path, or an empty text when nothing is selected.
    QString FileName() const;
    // Reads the folder again, as when it is shown anew.
    void Update();
    // Reads the folder again, as when its files change on disk: the selected entry stays selected,
    // or gives way as a user would select. With a name, that entry is selected instead and nothing
    // fires: the selected file was renamed to it.
    void Refresh(const QString& renamedTo = QString());
    // The files went away: their entries go at once, without reading the folder; the selected
    // entry, when it was one of them, gives way as a user would select.
    void Forget(const QStringList& paths);
    // Selects the entry as a user would (firing OnClick) and scrolls it into view; -1 for none.
    int SelectedRow() const;
    void SelectRow(int row);
    // Selects the entry with the name, or none when it is not listed, firing nothing. While the
    // folder is listed, an entry not there yet is selected when it comes.
    void SelectName(const QString& name);
    // The row of the entry with the name, or of the pair it is the companion of; -1 for none.
    int RowOf(const QString& name) const;
    // The full path of an entry, its name, and its rectangle in the viewport.
    QString PathOf(int row) const;
    // The full path of the RAW file listed as one with the entry; empty for a file alone.
    QString CompanionOf(int row) const;
    QString NameOf(int row) const;
    QRect RowRect(int row) const;
    int Count() const { return FModel.Count(); }
    const TFileListModel& Files() const { return FModel; }

    // Whether the folder is being listed, and how many files were read so far.
    bool Listing() const { return FListing->Running(); }
    int ListedCount() const;
    // Stops the listing: the entries listed so far stay.
    void StopListing();

    TNotifyHandler OnClick;
    // The list was read anew (another folder, mask or order, the same one again, or a change on
    // disk), or a batch of a folder shown anew came.
    std::function<void()> OnListed;
    // A listing started, went on or ended.
    std::function<void()> OnListingChanged;
    // The full paths of listed files whose contents changed on disk: written in place, or
    // replaced by another file under the same name. Files new to the list are not named.
    std::function<void(const QStringList& paths)> OnFilesChanged;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // How a listing's batches are taken: into the list as they come (a folder shown anew), or
    // whole once complete in place of the entries shown.
    enum class TTaking : uint8_t { AsTheyCome, WhenComplete };
    void StartListing(TTaking taking);
    void Received(TListingBatch&& batch);
    void Grow(TListingBatch&& batch);
    void TakeComplete();
    void Ended(TListingBatch::TEnd end, const QString& error);
    bool SelectWanted();
    void SetCurrentRow(int row);
    bool RowInView(int row) const;
    void ScrollToRow(int row);
    void ListAnew();
    void TakeListing(TFileTable&& files, std::vector<uint32_t>&& listed, TFileListModel::TPairs&& pairs, bool fromDisk);
    std::vector<uint32_t> Stepped(const TFileTable& files, const std::vector<uint32_t>& listed) const;
    void FolderChanged(const TFolderChanges& changes);
    bool Concerns(const TFolderChanges& changes) const;
    QStringList ChangedFiles(const TFileTable& before) const;
    QString RelativeName(const QString& path) const;
    void Click();

    QString FDirectory;
    TFileMask FMask { QStringLiteral("*.*") };
    TFileOrder FOrder;
    bool FRecursive = false;
    bool FPairing = true;
    void ListWith(std::unique_ptr<TFolderListing> listing);

    TFileListModel FModel;
    TListStep FListStep;
    std::vector<uint32_t> FListedOrder; // the model's files in the listing's order, before the step
    std::unique_ptr<TFolderListing> FListing; // the listing of this folder, or the one started ahead
    TTaking FTaking = TTaking::AsTheyCome;
    TFileTable FIncoming;                 // a listing taken when complete, so far
    std::vector<uint32_t> FIncomingOrder;
    TFileListModel::TPairs FIncomingPairs;
    QString FWanted;                      // an entry to select when it comes
    TFolderChanges FChanges;              // what changed on disk since the listing started
    bool FStale = false;                  // the folder changed while it was listed
    TFolderWatcher FWatcher;
    bool FReading = false;
};
