// SPDX-License-Identifier: GPL-2.0-or-later
#include "HostFixtures.h"

#include <QDir>
#include <QHash>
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
    FSelected = RowOf(QFileInfo(path).fileName());
    if (FStandIn)
        FStandIn->ShowFile(path);
    else
        FShown.Load(path);
}

int TFakeHost::RowOf(const QString& name) const
{
    for (int row = 0; row < FItems.size(); ++row)
        if (FItems[row].Name == name || FItems[row].Raw == name)
            return row;
    return -1;
}

QStringList TFakeHost::Files() const
{
    QStringList paths;
    for (const TPhotoItem& item : FItems)
        paths.append(QDir(FFolder).filePath(item.Name));
    return paths;
}

QString TFakeHost::SelectedFile() const { return FSelected < 0 ? QString() : QDir(FFolder).filePath(FItems[FSelected].Name); }

QStringList TFakeHost::Companions(const QString& path) const
{
    const QString name = QFileInfo(path).fileName();
    const int row = QFileInfo(path).absolutePath() == FFolder ? RowOf(name) : -1;
    if (row < 0 || FItems[row].Raw.isEmpty())
        return QStringList();
    return { QDir(FFolder).filePath(FItems[row].Name == name ? FItems[row].Raw : FItems[row].Name) };
}

// The selected name stays selected, or becomes the new name it was given; a name gone takes its
// place's neighbour, as the file list does.
void TFakeHost::Refresh(const QString& renamedTo)
{
    const QString selected = renamedTo.isEmpty() ? FItems.value(FSelected).Name : renamedTo;
    FItems = PairPhotos(QDir(FFolder).entryList(QDir::Files, QDir::Name));
    if (FStep) {
        QStringList names;
        QHash<QString, TPhotoItem> byName;
        for (const TPhotoItem& item : std::as_const(FItems)) {
            names.append(item.Name);
            byName.insert(item.Name, item);
        }
        FItems.clear();
        for (const QString& name : FStep(names, TFileOrder()))
            FItems.append(byName.value(name));
    }
    const int at = RowOf(selected);
    FSelected = at >= 0 ? at : std::min(FSelected, int(FItems.size()) - 1);
}

void TFakeHost::SetListStep(TListStep step)
{
    FStep = std::move(step);
    Refresh();
}

bool TFakeHost::Next()
{
    if (FSelected + 1 >= FItems.size())
        return false;
    OpenFile(QDir(FFolder).filePath(FItems[++FSelected].Name));
    return true;
}

bool TFakeHost::Previous()
{
    if (FSelected <= 0)
        return false;
    OpenFile(QDir(FFolder).filePath(FItems[--FSelected].Name));
    return true;
}
