// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/Navigation.h"

#include "window/FileCtrls.h"

#include <QDir>
#include <QFileInfo>

TNavigator::TNavigator(TDirectoryListBox& folders, TFileListBox& files)
    : FFolders(folders)
    , FFiles(files)
{
}

bool TNavigator::Step(int direction)
{
    const int count = FFiles.Count();
    if (count == 0)
        return false;
    const int current = FFiles.SelectedRow();
    const int next = current < 0 ? (direction > 0 ? 0 : count - 1) : current + direction;
    if (next < 0 || next >= count)
        return false;
    FFiles.SelectRow(next);
    return true;
}

bool TNavigator::Next() { return Step(1); }

bool TNavigator::Previous() { return Step(-1); }

int TNavigator::Position() const { return FFiles.SelectedRow() + 1; }

int TNavigator::Count() const { return FFiles.Count(); }

QStringList TNavigator::Neighbours() const
{
    QStringList paths;
    const int current = FFiles.SelectedRow();
    if (current < 0)
        return paths;
    for (int row : { current + 1, current - 1 }) {
        const QString path = FFiles.PathOf(row);
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

void TNavigator::ShowFile(const QString& path)
{
    const QFileInfo file(path);
    ShowFolder(file.absolutePath());
    FFiles.SelectName(file.fileName());
}

// The folder list moves the drive box and the file list with it.
void TNavigator::ShowFolder(const QString& folder) { FFolders.SetDirectory(folder); }
