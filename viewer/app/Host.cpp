// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Host.h"

#include "browse/Browsing.h"
#include "picture/ShownPicture.h"

QStringList CommandFiles(THost& host)
{
    const TBrowsing& files = host.Browsing();
    if (files.GridShown())
        return files.GridSelection();
    const QString shown = host.Shown().Path();
    return shown.isEmpty() ? QStringList() : QStringList { shown };
}

QString CommandFile(THost& host)
{
    const TBrowsing& files = host.Browsing();
    return files.GridShown() ? files.GridCurrent() : host.Shown().Path();
}
