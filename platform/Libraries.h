// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The libraries a layer draws on, each with the version that runs (or, where a library tells
// none at run time, the version the program was built with), for the program's about box. Any
// thread.

#include <QList>
#include <QString>

struct TLibraryVersion {
    QString Name;
    QString Version;
};

// Qt, and the libraries of the picture formats and metafiles.
QList<TLibraryVersion> PlatformLibraries();
