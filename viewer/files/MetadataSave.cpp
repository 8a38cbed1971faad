// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/MetadataSave.h"

#include "files/SafeWrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("MetadataSave", text); }

// The whole file, refused before it is read when it is no regular file (a FIFO would block the
// read) or larger than the metadata unit takes.
QByteArray ReadWhole(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw EFileError(Tr(QT_TRANSLATE_NOOP("MetadataSave", "%1 is no file that can be read.")).arg(path));
    if (info.size() > MaxMetadataFileBytes)
        throw EFileError(Tr(QT_TRANSLATE_NOOP("MetadataSave", "%1 is too large for its metadata to be changed.")).arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(Tr(QT_TRANSLATE_NOOP("MetadataSave", "%1 cannot be read: %2")).arg(path, file.errorString()));
    QByteArray bytes = file.read(MaxMetadataFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxMetadataFileBytes)
        throw EFileError(Tr(QT_TRANSLATE_NOOP("MetadataSave", "%1 cannot be read: %2")).arg(path, file.errorString()));
    return bytes;
}

// The sidecar that exists, the one that keeps the extension first; else where a new one goes.
QString SidecarOf(const QString& path)
{
    const QStringList names = SidecarPaths(path);
    for (const QString& name : names)
        if (QFileInfo::exists(name))
            return name;
    return names.first();
}

} // namespace

QString SaveMetadataChange(const QString& path, const TMetadataChange& change, TMetadataPlace place)
{
    if (place == TMetadataPlace::InFile) {
        // The stamp before the read: a file changed after it is refused by the write.
        const TFileStamp stamp = TFileStamp::Of(path);
        const QByteArray file = ReadWhole(path);
        if (CanWriteInFile(file)) {
            QByteArray written;
            try {
                written = WithMetadataChange(file, change);
            } catch (const EInvalidGraphicOperation&) {
                // The file cannot take the change soundly: its sidecar does (or says why not).
            }
            if (!written.isEmpty()) {
                ReplaceFileSafely(path, written, &stamp);
                return path;
            }
        }
    }
    const QString sidecar = SidecarOf(path);
    if (!QFileInfo::exists(sidecar)) {
        WriteNewFileSafely(sidecar, SidecarWithChange(QByteArray(), change));
        return sidecar;
    }
    const TFileStamp stamp = TFileStamp::Of(sidecar);
    ReplaceFileSafely(sidecar, SidecarWithChange(ReadWhole(sidecar), change), &stamp);
    return sidecar;
}
