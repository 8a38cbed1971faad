// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/FileGroups.h"

#include "browse/PhotoPairs.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

const QLatin1String SidecarExtension(".xmp");

bool IsSidecarName(const QString& name)
{
    return name.size() > SidecarExtension.size() && name.endsWith(SidecarExtension, Qt::CaseInsensitive);
}

// A folder's sidecars by the name they belong to, and how many files that are no sidecars each
// stem has.
struct TFolderNames {
    QHash<QString, QStringList> Sidecars;
    QHash<QString, int> StemFiles;

    static TFolderNames Of(const QString& folder)
    {
        TFolderNames names;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (IsSidecarName(name))
                names.Sidecars[name.chopped(SidecarExtension.size())].append(name);
            else
                ++names.StemFiles[StemOf(name)];
        }
        return names;
    }
};

} // namespace

QList<QStringList> WithSidecars(const QList<QStringList>& groups, TSidecars use)
{
    // What each folder holds, and how many files of each stem the command takes there.
    QHash<QString, TFolderNames> folders;
    QHash<QString, QHash<QString, int>> taken;
    for (const QStringList& group : groups)
        for (const QString& path : group) {
            const QFileInfo file(path);
            if (!folders.contains(file.path()))
                folders.insert(file.path(), TFolderNames::Of(file.path()));
            ++taken[file.path()][StemOf(file.fileName())];
        }

    QSet<QString> given;
    QList<QStringList> result;
    result.reserve(groups.size());
    for (const QStringList& group : groups) {
        QStringList paths = group;
        const auto add = [&](const QDir& dir, const QStringList& names) {
            for (const QString& name : names) {
                const QString path = dir.filePath(name);
                if (!given.contains(path) && !group.contains(path)) {
                    given.insert(path);
                    paths.append(path);
                }
            }
        };
        // Each file's own sidecars, then its stem's.
        for (const QString& path : group) {
            const QFileInfo file(path);
            add(file.dir(), folders[file.path()].Sidecars.value(file.fileName()));
        }
        for (const QString& path : group) {
            const QFileInfo file(path);
            const TFolderNames& names = folders[file.path()];
            const QString stem = StemOf(file.fileName());
            if (use == TSidecars::Copy || taken[file.path()].value(stem) >= names.StemFiles.value(stem))
                add(file.dir(), names.Sidecars.value(stem));
        }
        result.append(paths);
    }
    return result;
}

QStringList PartOfPhoto(const QStringList& photo, TPairPart part)
{
    if (photo.size() < 2 || part == TPairPart::Both)
        return photo;
    QStringList paths;
    for (const QString& path : photo)
        if (IsRawName(QFileInfo(path).fileName()) == (part == TPairPart::Raw))
            paths.append(path);
    return paths;
}

QStringList RenamedNames(const QStringList& names, const QString& newName)
{
    if (names.isEmpty())
        return names;
    const QString& first = names.first();
    const QString stem = StemOf(first);
    const QString newStem = StemOf(newName);
    QStringList renamed { newName };
    for (qsizetype i = 1; i < names.size(); ++i) {
        const QString& name = names[i];
        if (name.startsWith(first))
            renamed.append(newName + name.mid(first.size()));
        else if (name.startsWith(stem))
            renamed.append(newStem + name.mid(stem.size()));
        else
            renamed.append(name);
    }
    return renamed;
}
