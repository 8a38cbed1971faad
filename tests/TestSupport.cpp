// SPDX-License-Identifier: GPL-2.0-or-later
#include "TestSetup.h"

#include <QDir>
#include <QFileInfo>

QString SharedFolder(const QString& name)
{
    const QString path = QStringLiteral(PROJECT_SOURCE_DIR "/../shared/") + name;
    return QFileInfo(path).isDir() ? QDir::cleanPath(path) : QString();
}
