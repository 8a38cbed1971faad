// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The folder's files in the window: the file list's selection as the one selection of the
// window, the grid of thumbnails in the picture's place and the strip under it, the order of the
// list and moving through it, a RAW file and its JPEG as one item. The grid's current cell and
// the strip's follow the file list; moving in them moves the list. Its rows are the thumbnail,
// order, sub-folder and pairing commands of the view menu and the grid's context menu, and the
// showing of a pair's other file; its slice of the settings is the folder, the thumbnails, the
// order, whether the sub-folders are listed and the pairing. The window's thread.

#include "app/Capability.h"
#include "browse/BrowseSettings.h"
#include "browse/Browsing.h"

#include <QObject>
#include <functional>
#include <memory>

class QScrollArea;
class QWidget;
class TAlignLayout;
class TDirectoryListBox;
class TFileListBox;
class THost;
class TNavigator;
struct TStatusInfo;
class TThumbnailService;
class TThumbnailView;

class TBrowseController : public QObject, public TCapability, public TBrowsing {
    Q_OBJECT
public:
    // The window's parts the files are shown in: the lists, the picture area the grid takes the
    // place of, and the client area's layout the grid and strip go into.
    struct TParts {
        TDirectoryListBox& Folders;
        TFileListBox& Files;
        QScrollArea& PictureArea;
        QWidget& Client;
        TAlignLayout& Layout;
    };
    // `show` shows the file selected in the list (the list's click).
    TBrowseController(THost& host, TParts parts, std::function<void(QObject* sender)> show);
    ~TBrowseController() override;

    TThumbnailView& Grid() const { return *FGrid; }
    TThumbnailView& Strip() const { return *FStrip; }
    TThumbnailService& Thumbnails() const { return *FThumbnails; }
    TNavigator& Navigator() const { return *FNavigator; }
    // Opens a picture file (THost::OpenFile), or browses a folder as thumbnails; for a path that
    // cannot be opened the status bar says why.
    void OpenPath(const QString& path);
    // Starts listing the folder OpenPath will show for the path, as the settings will have the
    // file list list it, before there is a window (browse/FolderListing's listing ahead).
    static void ListAhead(const QString& path, const QSettings& store);
    // The paths of the entries next to the selected one: the next first, then the previous.
    QStringList Neighbours() const;
    bool StripWanted() const { return FStripWanted; }
    void SetStrip(bool on);
    // The picture (or the view that stands in for it) or the grid in the client area, the strip
    // under it when wanted and a picture is shown, nothing but the picture in full screen.
    void UpdatePictureArea(bool fullScreen);
    // The place of the picture shown in the list, for the status bar; in the grid the status bar
    // tells of the selected file instead, which is not loaded until the grid is left.
    void DescribePlace(TStatusInfo& info) const;
    // Files rewritten on disk: their thumbnails are made again, then this is told.
    std::function<void(const QStringList& paths)> OnFilesChanged;

    // TBrowsing
    QString Folder() const override;
    QStringList Files() const override;
    int Count() const override;
    int SelectedRow() const override;
    QString SelectedFile() const override;
    bool GridShown() const override;
    QStringList GridSelection() const override;
    QString GridCurrent() const override;
    QStringList Companions(const QString& path) const override;
    void SetGrid(bool on, bool showSelection = true) override;
    void ZoomGrid(int direction) override;
    void Refresh(const QString& renamedTo = QString()) override;
    void RefreshThumbnails(const QStringList& paths) override;
    bool Next() override;
    bool Previous() override;
    void SetListStep(TListStep step) override;
    void Relist() override;
    void SetCellMarks(TCellMarks marks) override;
    void UpdateCells() override;
    bool Listing() const override;
    void StopListing() override;
    void Forget(const QStringList& paths) override;

    // TCapability
    TCommandRows Rows() override;
    void ReadSettings(const QSettings& store) override;
    void WriteSettings(QSettings& store) const override;

private:
    void ListThumbnails();
    void FollowSelection(QObject* sender);
    void SetOrder(int key, bool descending);
    void SetRecursive(bool on);
    QString RelativePath(int row) const;
    void SetPairing(bool on);
    QString OtherOfPair() const;
    void ShowOtherOfPair();
    TBrowseSettings Current() const;

    THost& FHost;
    TParts FParts;
    std::function<void(QObject*)> FShow;
    std::unique_ptr<TNavigator> FNavigator;
    TThumbnailService* FThumbnails = nullptr;
    TThumbnailView* FGrid = nullptr;
    TThumbnailView* FStrip = nullptr;
    bool FStripWanted = false;
};
