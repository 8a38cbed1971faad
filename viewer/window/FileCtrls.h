// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The file-system controls of the window: the drive selector (on Linux, the root and the
// mounted file systems), the folder list and the file list. They start at the process's
// current folder and drive each other through their DirList and FileList links.

#include "browse/FileOrder.h"
#include "browse/FolderWatcher.h"
#include "window/StdCtrls.h"

#include <QComboBox>
#include <QHash>
#include <QListWidget>
#include <QStringList>

class TDirectoryListBox;
class TFileListBox;

#include <QRegularExpression>

// The patterns of a mask (separated by ";"), compiled once, matched in any letter case.
class TFileMask {
public:
    explicit TFileMask(const QString& mask = QStringLiteral("*.*"));
    bool Matches(const QString& fileName) const;

private:
    bool FEverything = false;
    QList<QRegularExpression> FPatterns;
};

// True when the file name matches one of the mask's patterns (separated by ";"), in any
// letter case.
bool MatchesMask(const QString& fileName, const QString& mask);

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

// The path from the root down to the current folder, then the current folder's subfolders.
// A double-click or Enter on an entry opens that folder.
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
    void OpenRow(int row);

    QString FDirectory;
    TFileListBox* FFileList = nullptr;
    TDriveComboBox* FDriveCombo = nullptr;
};

// The normal files of a folder that match the mask, in the order (natural name order unless
// set). OnClick fires whenever the user selects an entry, by mouse or keyboard; changing the
// folder or the mask empties the selection without firing.
//
// With pairing (on unless set), a camera's RAW file and the JPEG beside it are one entry
// (browse/PhotoPairs.h): the JPEG's, at its place in the order, marked "RAW"; the entry's path
// is the JPEG's, and the RAW is its companion.
//
// The list watches its folder. When files change on disk it is read again: the selected entry
// stays selected, by name, without firing, and the list keeps its scroll position; when the
// selected file went away, the entry that took its place (the next, or the previous at the end)
// is selected as a user would, firing OnClick. Then OnListed fires, then OnFilesChanged names
// the listed files whose contents changed, then OnClick when the selection gave way.
class TFileListBox : public QListWidget {
public:
    explicit TFileListBox(QWidget* parent);
    QString Directory() const { return FDirectory; }
    void SetDirectory(const QString& folder);
    QString Mask() const { return FMask; }
    void SetMask(const QString& mask);
    TFileOrder Order() const { return FOrder; }
    // Sorts the list anew, keeping the selected entry selected (without firing OnClick) and in
    // view; fires OnListed.
    void SetOrder(const TFileOrder& order);
    bool Pairing() const { return FPairing; }
    // Lists the folder anew with pairs as one entry or each file alone, as SetOrder does.
    void SetPairing(bool on);
    // The selected file's full path, or an empty text when nothing is selected.
    QString FileName() const;
    // Reads the folder again, as when it is shown anew.
    void Update();
    // Reads the folder again at once, as when its files change on disk: the selected entry stays
    // selected, or gives way as a user would select. With a name, that entry is selected instead
    // and nothing fires: the selected file was renamed to it.
    void Refresh(const QString& renamedTo = QString());
    // Selects the entry as a user would (firing OnClick) and scrolls it into view; -1 for none.
    int SelectedRow() const;
    void SelectRow(int row);
    // Selects the entry with the name, or none when it is not listed, firing nothing.
    void SelectName(const QString& name);
    // The row of the entry with the name, or of the pair it is the companion of; -1 for none.
    int RowOf(const QString& name) const;
    // The full path of an entry.
    QString PathOf(int row) const;
    // The full path of the RAW file listed as one with the entry; empty for a file alone.
    QString CompanionOf(int row) const;
    TNotifyHandler OnClick;
    // The list was read anew (another folder, mask or order, the same one again, or a change on
    // disk).
    std::function<void()> OnListed;
    // The full paths of listed files whose contents changed on disk: written in place, or
    // replaced by another file under the same name. Files new to the list are not named.
    std::function<void(const QStringList& paths)> OnFilesChanged;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ReadFiles();
    bool ReadKeepingSelection();
    void Relist();
    void FolderChanged(const TFolderChanges& changes);
    bool Concerns(const TFolderChanges& changes) const;
    void Click();

    QString FDirectory;
    QString FMask = QStringLiteral("*.*");
    TFileMask FCompiledMask;
    TFileOrder FOrder;
    TFileSorter FSorter;
    bool FPairing = true;
    // The size and modification time of each entry as last read, by name.
    struct TStamp {
        qint64 Size = 0;
        qint64 Modified = 0;
        bool operator==(const TStamp&) const = default;
    };
    QHash<QString, TStamp> FStamps;
    // The pairs listed: the RAW file of each entry that has one, and the entry of each such RAW.
    QHash<QString, QString> FRawOf;
    QHash<QString, QString> FEntryOf;
    TFolderWatcher FWatcher;
    bool FReading = false;
};
