// SPDX-License-Identifier: GPL-2.0-or-later
#include "HostFixtures.h"

#include <QDir>
#include <QFileInfo>

TFakeHost::TFakeHost(const QString& folder)
    : FFolder(QDir(folder).absolutePath())
{
    FShown.SetDecodeService(&FDecoder);
    Refresh();
}

TFakeHost::~TFakeHost() { FShown.SetDecodeService(nullptr); }

void TFakeHost::OpenFile(const QString& path)
{
    Refresh();
    FSelected = int(FNames.indexOf(QFileInfo(path).fileName()));
    FShown.Load(path);
}

QStringList TFakeHost::Files() const
{
    QStringList paths;
    for (const QString& name : FNames)
        paths.append(QDir(FFolder).filePath(name));
    return paths;
}

QString TFakeHost::SelectedFile() const { return FSelected < 0 ? QString() : QDir(FFolder).filePath(FNames[FSelected]); }

// The selected name stays selected, or becomes the new name it was given; a name gone takes its
// place's neighbour, as the file list does.
void TFakeHost::Refresh(const QString& renamedTo)
{
    const QString selected = renamedTo.isEmpty() ? FNames.value(FSelected) : renamedTo;
    FNames = QDir(FFolder).entryList(QDir::Files, QDir::Name);
    if (FStep)
        FNames = FStep(FNames, TFileOrder());
    const int at = int(FNames.indexOf(selected));
    FSelected = at >= 0 ? at : std::min(FSelected, int(FNames.size()) - 1);
}

void TFakeHost::SetListStep(TListStep step)
{
    FStep = std::move(step);
    Refresh();
}

bool TFakeHost::Next()
{
    if (FSelected + 1 >= FNames.size())
        return false;
    OpenFile(QDir(FFolder).filePath(FNames[++FSelected]));
    return true;
}

bool TFakeHost::Previous()
{
    if (FSelected <= 0)
        return false;
    OpenFile(QDir(FFolder).filePath(FNames[--FSelected]));
    return true;
}
