// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The files of a list of full paths, in its order, for thumbnails of files shown without the
// window's file list. A plain value; one thread at a time.

#include "thumbnails/FileSequence.h"

#include <QHash>
#include <QStringList>

class TPathList : public TFileSequence {
public:
    explicit TPathList(QStringList paths = {});
    int Count() const override { return int(FPaths.size()); }
    QString PathOf(int index) const override { return FPaths.value(index); }
    QString NameOf(int index) const override;
    QString FolderOf(int) const override { return {}; }
    int IndexOf(const QString& path) const override { return FIndexOf.value(path, -1); }

private:
    QStringList FPaths;
    QHash<QString, int> FIndexOf;
};
