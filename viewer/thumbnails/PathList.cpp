// SPDX-License-Identifier: GPL-2.0-or-later
#include "thumbnails/PathList.h"

TPathList::TPathList(QStringList paths)
    : FPaths(std::move(paths))
{
    for (int i = 0; i < FPaths.size(); ++i)
        FIndexOf.insert(FPaths[i], i);
}

QString TPathList::NameOf(int index) const
{
    const QString path = PathOf(index);
    return path.mid(path.lastIndexOf(u'/') + 1);
}
