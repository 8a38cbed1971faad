// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Moving through the picture files of the file list, and bringing any file or folder into the
// drive, folder and file lists. Every move through the list selects an entry as a user would, so
// that the file list's ordinary selection path shows the picture.

#include <QString>
#include <QStringList>

class TDirectoryListBox;
class TFileListBox;

class TNavigator {
public:
    TNavigator(TDirectoryListBox& folders, TFileListBox& files);

    // Select the next or previous entry of the file list (the first or last when none is
    // selected); false at the end of the list, where nothing changes.
    bool Next();
    bool Previous();
    // The selected entry's place, from 1, and the number of entries; 0 when none is selected.
    int Position() const;
    int Count() const;
    // The paths of the entries next to the selected one: the next first, then the previous.
    QStringList Neighbours() const;

    // Moves the lists to the file's folder and selects the file's entry (a pair's RAW file: its
    // pair's entry), firing nothing (so that nothing is loaded): at once when it is listed, else
    // when the folder's listing brings it.
    void ShowFile(const QString& path);
    // Moves the lists to the folder.
    void ShowFolder(const QString& folder);

private:
    bool Step(int direction);

    TDirectoryListBox& FFolders;
    TFileListBox& FFiles;
};
