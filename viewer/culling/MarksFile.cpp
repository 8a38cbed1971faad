// SPDX-License-Identifier: GPL-2.0-or-later
#include "culling/MarksFile.h"

#include "browse/JpegHead.h"
#include "Exceptions.h"
#include "files/SafeWrite.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

// The file's own metadata: a JPEG's from its head alone, other formats' from the whole file.
TMetadata OwnMetadata(const QString& path)
{
    std::optional<TRegularFile> regular;
    try {
        regular.emplace(path);
    } catch (const Exception&) {
        return {};
    }
    QFile file;
    if (!file.open(regular->Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    char start[2];
    const bool jpeg = file.peek(start, 2) == 2 && uchar(start[0]) == 0xFF && uchar(start[1]) == 0xD8;
    if (jpeg)
        return ReadMetadata(ReadJpegHead(file, TJpegHeadPart::ExifAndXmp));
    if (regular->Size() > MaxMetadataFileBytes)
        return {};
    try {
        return ReadMetadata(regular->ReadAll(MaxMetadataFileBytes));
    } catch (const Exception&) {
        return {};
    }
}

} // namespace

TMarksStamp MarksStampOf(const QString& path)
{
    return { TFileStamp::Of(path), TFileStamp::Of(SidecarPath(path, TSidecarNaming::BaseName)),
        TFileStamp::Of(SidecarPath(path, TSidecarNaming::FullName)) };
}

TMarks ReadMarks(const QString& path, TSidecarNaming naming)
{
    TMetadata metadata = OwnMetadata(path);
    if (const QString sidecar = ExistingSidecar(path, naming); !sidecar.isEmpty()) {
        try {
            ApplySidecar(metadata, ReadFileForMetadata(sidecar));
        } catch (const Exception&) {
            // An unreadable sidecar leaves the file's own marks.
        }
    }
    return TMarks::Of(metadata);
}

bool MarksInFile(const QString& path, const TMarksPlace& place)
{
    static const QStringList written = { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
        QStringLiteral("png"), QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("webp"), QStringLiteral("jxl") };
    return place.InFile && written.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

QList<TMarksWrite> WriteMarks(const QStringList& files, const TMarksChange& change, const TMarksPlace& place)
{
    QList<TMarksWrite> done;
    try {
        for (const QString& file : files) {
            TMarksWrite write { file, {}, ReadMarks(file, place.Naming), std::nullopt, {} };
            const bool inFile = MarksInFile(file, place);
            const QString sidecar = SidecarPath(file, place.Naming);
            // A photo asked to take its marks itself may still give them to its sidecar (a damaged JPEG).
            if (QFileInfo::exists(sidecar))
                write.SidecarBefore = ReadFileForMetadata(sidecar);
            write.WrittenTo = SaveMetadataChange(file, change.Metadata(), inFile ? TMetadataPlace::InFile : TMetadataPlace::Sidecar,
                place.Naming);
            if (write.WrittenTo != file)
                write.SidecarWritten = ReadFileForMetadata(write.WrittenTo);
            done.append(write);
        }
    } catch (...) {
        try {
            UndoMarks(done, place);
        } catch (const Exception&) {
            // The first failure is the one to tell.
        }
        throw;
    }
    return done;
}

void UndoMarks(const QList<TMarksWrite>& writes, const TMarksPlace& place)
{
    for (auto write = writes.rbegin(); write != writes.rend(); ++write) {
        const bool sidecar = write->WrittenTo != write->File;
        if (sidecar && QFileInfo(write->WrittenTo).isFile() && ReadFileForMetadata(write->WrittenTo) == write->SidecarWritten) {
            if (!write->SidecarBefore) {
                if (!QFile::remove(write->WrittenTo))
                    throw EFileError(QCoreApplication::translate("MarksFile", "%1 cannot be removed.").arg(write->WrittenTo));
            } else {
                const TFileStamp stamp = TFileStamp::Of(write->WrittenTo);
                ReplaceFileSafely(write->WrittenTo, *write->SidecarBefore, &stamp);
            }
            continue;
        }
        SaveMetadataChange(write->File, TMarksChange::To(write->Before).Metadata(),
            sidecar ? TMetadataPlace::Sidecar : TMetadataPlace::InFile, place.Naming);
    }
}
