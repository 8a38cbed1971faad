// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/MetadataSave.h"

#include "files/SafeWrite.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Saves a metadata change into the picture itself or into an .xmp sidecar next to it, and finds
// and names those sidecars. A save into the picture falls through to the sidecar when the file's
// format or contents cannot take the change, so callers must use the returned path to know which
// file was written. Existing files are stamped, then read, then replaced, in that order.
QString Tr(const char* text) { return QCoreApplication::translate("MetadataSave", text); }

} // namespace

QByteArray ReadFileForMetadata(const QString& path)
{
    try {
        const TRegularFile file(path);
        if (file.Size() > MaxMetadataFileBytes)
            throw EFileError(Tr(QT_TRANSLATE_NOOP("MetadataSave", "%1 is too large for its metadata to be changed.")).arg(path));
        return file.ReadAll(MaxMetadataFileBytes);
    } catch (const EFileError&) {
        // Passed on unchanged; other exceptions become EFileError below, so callers need to handle
        // just one type.
        throw;
    } catch (const Exception& error) {
        throw EFileError(error.Message());
    }
}

// An empty result can mean a failed read or an empty file.
QByteArray ReadFileForMetadataOrNothing(const QString& path)
{
    try {
        return ReadFileForMetadata(path);
    } catch (const Exception&) {
        return {};
    }
}

QString SidecarPath(const QString& picturePath, TSidecarNaming naming)
{
    // The full-name path comes first in SidecarPaths, the base-name path second.
    return SidecarPaths(picturePath).value(naming == TSidecarNaming::FullName ? 0 : 1);
}

QString ExistingSidecar(const QString& picturePath, TSidecarNaming naming)
{
    const TSidecarNaming other = naming == TSidecarNaming::FullName ? TSidecarNaming::BaseName : TSidecarNaming::FullName;
    for (const TSidecarNaming name : { naming, other })
        if (const QString path = SidecarPath(picturePath, name); QFileInfo::exists(path))
            return path;
    return QString();
}

QStringList ExistingSidecars(const QString& picturePath)
{
    QStringList sidecars = SidecarPaths(picturePath);
    // A folder that happens to bear a sidecar's name is left out.
    sidecars.removeIf([](const QString& path) { return !QFileInfo(path).isFile(); });
    return sidecars;
}

// For the new name "trip.day1.jpg", a full-name sidecar becomes "trip.day1.jpg.xmp" and any other
// "trip.day1.xmp": only the last suffix is dropped.
QString SidecarNameFor(const QString& sidecar, const QString& picturePath, const QString& newPictureName)
{
    if (sidecar == SidecarPath(picturePath, TSidecarNaming::FullName))
        return newPictureName + QStringLiteral(".xmp");
    return QFileInfo(newPictureName).completeBaseName() + QStringLiteral(".xmp");
}

QString SaveMetadataChange(const QString& path, const TMetadataChange& change, TMetadataPlace place, TSidecarNaming naming)
{
    if (place == TMetadataPlace::InFile) {
        // The stamp before the read: a file changed after it is refused by the write.
        const TFileStamp stamp = TFileStamp::Of(path);
        const QByteArray file = ReadFileForMetadata(path);
        if (CanWriteInFile(file)) {
            QByteArray written;
            try {
                written = WithMetadataChange(file, change);
            } catch (const EInvalidGraphicOperation&) {
                // The file cannot take the change soundly: its sidecar does (or says why not).
            }
            // Still empty after the catch above, which leads on to the sidecar.
            if (!written.isEmpty()) {
                ReplaceFileSafely(path, written, &stamp);
                return path;
            }
        }
    }
    const QString sidecar = SidecarPath(path, naming);
    if (!QFileInfo::exists(sidecar)) {
        // The preferred name is free, so this can only find the other naming's sidecar; its
        // contents start the new one, and it stays on disk itself.
        const QString other = ExistingSidecar(path, naming);
        WriteNewFileSafely(sidecar, SidecarWithChange(other.isEmpty() ? QByteArray() : ReadFileForMetadata(other), change));
        return sidecar;
    }
    const TFileStamp stamp = TFileStamp::Of(sidecar);
    ReplaceFileSafely(sidecar, SidecarWithChange(ReadFileForMetadata(sidecar), change), &stamp);
    return sidecar;
}
