// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/PictureEditor.h"

#include "Bitmap.h"
#include "Exceptions.h"
#include "files/SafeWrite.h"
#include "JPEGImage.h"
#include "JPEGMetadata.h"
#include "picture/ShownPicture.h"
#include "RasterImage.h"
#include "RawImage.h"
#include "metadata/MetadataEdit.h"
#include "RegularFile.h"
#include "Streams.h"
#include "color/ShownImage.h"
#include "FileFormats.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <turbojpeg.h>

#include <memory>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("PictureEditor", text); }

// A file the viewer can show is far smaller: the bound only keeps a file that grows while it is
// read from taking all memory.
constexpr int64_t MaxFileBytes = int64_t(16) << 30;

bool IsJpegBytes(const QByteArray& bytes) { return bytes.startsWith("\xFF\xD8"); }

// The bytes of the file, refused when the file is no longer the one the picture came from.
QByteArray ReadStampedFile(const QString& path, const TFileStamp& stamp)
{
    const auto changed = [&] {
        return EFileChanged(Tr(QT_TRANSLATE_NOOP("PictureEditor", "Cannot save “%1”: the file was changed on disk since it was opened"))
                                .arg(path));
    };
    if (TFileStamp::Of(path) != stamp)
        throw changed();
    QByteArray bytes;
    try {
        // Only a regular file: a named pipe put in the picture's place could hold the window.
        bytes = TRegularFile(path).ReadAll(MaxFileBytes);
    } catch (const EFOpenError& e) {
        throw EFileError(e.Message());
    } catch (const EReadError&) {
        throw EFileError(Tr(QT_TRANSLATE_NOOP("PictureEditor", "Cannot read “%1”")).arg(path));
    }
    if (TFileStamp::Of(path) != stamp)
        throw changed();
    return bytes;
}

// A bitmap file's bytes with its pixels turned, then cut to the crop (none: all of them); a
// format that would lose something of them (an alpha channel) is refused.
QByteArray TurnedBitmap(const TBitmap& bitmap, TOrientation turn, const QRect& crop = QRect())
{
    if (bitmap.Image().hasAlphaChannel())
        throw EInvalidGraphicOperation(Tr(QT_TRANSLATE_NOOP("PictureEditor",
            "A bitmap with transparent pixels cannot be saved in its own format; save it as PNG")));
    TBitmap turned;
    const QImage image = OrientedImage(bitmap.Image(), turn);
    turned.SetImage(crop.isNull() ? image : image.copy(crop));
    if (turned.Image().isNull() && !bitmap.Image().isNull())
        throw EOutOfMemory();
    TMemoryStream stream;
    turned.WriteToStream(stream);
    return QByteArray(reinterpret_cast<const char*>(stream.Memory()), static_cast<qsizetype>(stream.Size()));
}

bool IsBitmapFile(const QString& path) { return QFileInfo(path).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0; }

// A camera RAW file whose pictures stand as `target` says: the orientation tag written by the
// metadata unit into the container, the sensor's data as it was. Refused for a container it
// does not write.
QByteArray TurnedRaw(const QByteArray& file, const QString& path, TOrientation target)
{
    if (!CanWriteInFile(file))
        throw EInvalidGraphicOperation(
            Tr(QT_TRANSLATE_NOOP("PictureEditor", "“%1” cannot be turned in its own format")).arg(QFileInfo(path).fileName()));
    TMetadataChange change;
    change.Orientation = uint8_t(target.Exif());
    return WithMetadataChange(file, change);
}

// The RAW's orientation as LibRaw reads it from the file's bytes.
TOrientation RawOrientation(const QByteArray& file, const QString& path)
{
    const std::optional<TGraphicClass> graphicClass = TFileFormatsList::Instance().FindExtension(QFileInfo(path).suffix());
    std::unique_ptr<TGraphic> graphic = graphicClass->Create();
    TMemoryStream stream;
    stream.WriteBuffer(file.constData(), file.size());
    stream.SetPosition(0);
    graphic->ReadFromStream(stream);
    return OrientationOf(dynamic_cast<const TRawImage&>(*graphic).Facts().Orientation);
}

// The picture of a gray JPEG in all its 256 levels, as libjpeg-turbo decodes it (the image's
// own decoder reduces gray to the 236 levels of its palette, for the window); a null image for
// a JPEG in colour, or one that TurboJPEG cannot read. A damaged file gives what it holds.
QImage ExactGrayPicture(const QByteArray& jpeg)
{
    const std::unique_ptr<void, decltype(&tjDestroy)> handle(tjInitDecompress(), &tjDestroy);
    const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const auto size = static_cast<unsigned long>(jpeg.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (!handle || tjDecompressHeader3(handle.get(), bytes, size, &width, &height, &subsampling, &colorspace) != 0
        || colorspace != TJCS_GRAY)
        return QImage();
    if (TBitmap::BytesNeeded(width, height, pf8bit) > TBitmap::MaxBytes())
        throw EOutOfMemory();
    QImage picture(width, height, QImage::Format_Grayscale8);
    if (picture.isNull())
        throw EOutOfMemory();
    if (tjDecompress2(handle.get(), bytes, size, picture.bits(), width, int(picture.bytesPerLine()), height, TJPF_GRAY, 0) != 0
        && tjGetErrorCode(handle.get()) != TJERR_WARNING)
        return QImage();
    return picture;
}

} // namespace

TLosslessResult TurnedJpeg(const QByteArray& jpeg, TOrientation stored, TOrientation target, bool pixels, TEdgePolicy policy)
{
    const auto unchanged = [&] {
        TLosslessResult result;
        result.Jpeg = jpeg;
        return result;
    };
    if (target == orNormal) {
        // The pixels stand as they are to show: only a tag other than 1 changes.
        if (stored == orNormal)
            return unchanged();
        return TransformJpeg(jpeg, stored.Inverse(), TEdgePolicy::TagOnly);
    }
    if (PerfectPossible(jpeg, target))
        return TransformJpeg(jpeg, target, TEdgePolicy::Perfect);
    if (policy == TEdgePolicy::Trim)
        return TransformJpeg(jpeg, target, TEdgePolicy::Trim);
    if (policy == TEdgePolicy::TagOnly && !pixels) {
        // The tag becomes the target: the stored orientation followed by the rest of the turn.
        const TOrientation rest = stored.Inverse().Then(target);
        return rest == orNormal ? unchanged() : TransformJpeg(jpeg, rest, TEdgePolicy::TagOnly);
    }
    return TransformJpeg(jpeg, target, TEdgePolicy::Perfect);
}

TFileBackup TurnFile(const QString& path, TOrientation turn)
{
    const TFileStamp stamp = TFileStamp::Of(path);
    TFileBackup backup { path, ReadStampedFile(path, stamp), {} };
    QByteArray turned;
    if (IsJpegBytes(backup.Bytes)) {
        const auto* data = reinterpret_cast<const uint8_t*>(backup.Bytes.constData());
        const TOrientation stored = OrientationOf(ReadPictureMetadata(data, size_t(backup.Bytes.size())).Orientation);
        turned = TurnedJpeg(backup.Bytes, stored, stored.Then(turn), false, TEdgePolicy::TagOnly).Jpeg;
    } else if (IsRawExtension(QFileInfo(path).suffix())) {
        turned = TurnedRaw(backup.Bytes, path, RawOrientation(backup.Bytes, path).Then(turn));
    } else if (IsBitmapFile(path)) {
        TMemoryStream stream;
        stream.WriteBuffer(backup.Bytes.constData(), backup.Bytes.size());
        stream.SetPosition(0);
        TBitmap bitmap;
        bitmap.ReadFromStream(stream);
        turned = TurnedBitmap(bitmap, turn);
    } else {
        throw EInvalidGraphicOperation(
            Tr(QT_TRANSLATE_NOOP("PictureEditor", "“%1” cannot be turned in its own format")).arg(QFileInfo(path).fileName()));
    }
    ReplaceFileSafely(path, turned, &stamp);
    backup.Changed = TFileStamp::Of(path);
    return backup;
}

void RestoreFile(const TFileBackup& backup) { ReplaceFileSafely(backup.Path, backup.Bytes, &backup.Changed); }

TPictureEditor::TPictureEditor(TShownPicture& shown)
    : FShown(shown)
{
    connect(&FShown, &TShownPicture::Changed, this, [this] { Follow(); });
    Follow();
}

// Another picture shown: the changes of the one before are gone with it.
void TPictureEditor::Follow()
{
    const void* graphic = FShown.Graphic();
    if (FShown.Path() == FPath && (!FPath.isEmpty() || graphic == FGraphic))
        return;
    FPath = FShown.Path();
    FGraphic = graphic;
    FPixels = false;
    FLossless = false;
    FSaved.clear();
    const size_t before = FSteps.size();
    std::erase_if(FSteps, [](const TStep& step) { return step.OfPicture; });
    if (FSteps.size() != before)
        emit Changed();
}

bool TPictureEditor::IsRaw() const { return dynamic_cast<const TRawImage*>(FShown.Graphic()) != nullptr; }

bool TPictureEditor::IsJpeg() const
{
    const TJPEGImage* jpeg = FShown.Jpeg();
    return jpeg && jpeg->HasCompressedData();
}

// A picture of one image: the frames of an animation or the pages of a document do not turn as one.
bool TPictureEditor::CanTurn() const
{
    const TGraphic* graphic = FShown.Graphic();
    if (const auto* raster = dynamic_cast<const TRasterImage*>(graphic))
        return raster->Info().Count == 1;
    return graphic && (IsJpeg() || IsRaw() || !RasterImageOf(*graphic).isNull());
}

void TPictureEditor::Turn(TOrientation turn)
{
    if (!CanTurn())
        return;
    PushEdit(Tr(QT_TRANSLATE_NOOP("PictureEditor", "Turn")));
    if (QRect crop = FShown.Crop(); !crop.isNull()) {
        // The crop turns with the picture (first, so that the picture turned shows it); on a
        // JPEG's grid its new left and top edges snap again.
        crop = OrientationTransform(FShown.WholeSize(), turn).mapRect(QRectF(crop)).toRect();
        if (const std::optional<TCropGrid> grid = GridFor(FShown.Orientation().Then(turn)); grid && FLossless) {
            const QRect snapped = SnappedCrop(crop, *grid);
            FLossless = !snapped.isEmpty();
            if (FLossless)
                crop = snapped;
        }
        FShown.SetCrop(crop);
    }
    FShown.SetTurn(FShown.Turn().Then(turn));
    emit Changed();
}

bool TPictureEditor::CanCrop() const
{
    if (!CanTurn())
        return false;
    const TGraphic* graphic = FShown.Graphic();
    return IsJpeg() || dynamic_cast<const TRasterImage*>(graphic) || dynamic_cast<const TBitmap*>(graphic);
}

std::optional<TCropGrid> TPictureEditor::CropGrid() const { return GridFor(FShown.Orientation()); }

std::optional<TCropGrid> TPictureEditor::GridFor(TOrientation orientation) const
{
    if (!IsJpeg())
        return std::nullopt;
    try {
        return CropGridOf(LoadedJpeg(), orientation);
    } catch (const EInvalidGraphic&) {
        return std::nullopt; // TurboJPEG cannot read it: a crop of its pixels only
    }
}

void TPictureEditor::Crop(const QRect& rect, bool lossless)
{
    if (!CanCrop())
        return;
    const QRect whole(QPoint(), FShown.WholeSize());
    QRect crop = rect.intersected(whole);
    const std::optional<TCropGrid> grid = lossless ? CropGrid() : std::nullopt;
    if (grid)
        crop = SnappedCrop(crop, *grid);
    if (crop.isEmpty())
        throw EInvalidGraphicOperation(Tr(QT_TRANSLATE_NOOP("PictureEditor", "The crop keeps nothing of the picture")));
    if (crop == whole)
        crop = QRect();
    if (crop == FShown.Crop() && FLossless == grid.has_value())
        return;
    PushEdit(Tr(QT_TRANSLATE_NOOP("PictureEditor", "Crop")));
    FLossless = grid.has_value();
    FShown.SetCrop(crop);
    emit Changed();
}

bool TPictureEditor::CanApplyOrientation() const
{
    return IsJpeg() && !FPixels && FShown.DisplayOptions().Orientation && FShown.Metadata().Orientation != orNormal;
}

void TPictureEditor::ApplyOrientation()
{
    if (!CanApplyOrientation())
        return;
    PushEdit(Tr(QT_TRANSLATE_NOOP("PictureEditor", "Apply the EXIF orientation")));
    FPixels = true;
    emit Changed();
}

bool TPictureEditor::IsModified() const
{
    if (!FShown.Graphic())
        return false;
    return FShown.Path().isEmpty() || FShown.Turn() != orNormal || !FShown.Crop().isNull() || FPixels;
}

bool TPictureEditor::CanSave() const
{
    const TGraphic* graphic = FShown.Graphic();
    if (!IsModified() || FShown.Path().isEmpty() || !graphic)
        return false;
    if (IsJpeg())
        return CanKeepCompressed();
    if (IsRaw())
        return true;
    const auto* bitmap = dynamic_cast<const TBitmap*>(graphic);
    return bitmap && IsBitmapFile(FShown.Path()) && !bitmap->Image().hasAlphaChannel();
}

std::optional<TEdgeLoss> TPictureEditor::EdgeLoss() const
{
    // A crop drops the partial edge blocks a turn would move (CropGridOf).
    if (!IsJpeg() || !IsModified() || !FShown.Crop().isNull())
        return std::nullopt;
    const TOrientation whole = FShown.Orientation();
    if (whole == orNormal)
        return std::nullopt;
    const QByteArray bytes = LoadedJpeg();
    if (PerfectPossible(bytes, whole))
        return std::nullopt;
    return TrimLoss(bytes, whole);
}

QByteArray TPictureEditor::ReadFile() const { return ReadStampedFile(FShown.Path(), FShown.Stamp()); }

QByteArray TPictureEditor::LoadedJpeg() const
{
    if (!IsJpeg())
        return QByteArray();
    TMemoryStream& stream = *FShown.Jpeg()->SharedData()->CompressedStream;
    return QByteArray(reinterpret_cast<const char*>(stream.Memory()), qsizetype(stream.Size()));
}

bool TPictureEditor::CanKeepCompressed() const { return IsJpeg() && (FShown.Crop().isNull() || FLossless); }

QByteArray TPictureEditor::ChangedBytes(TEdgePolicy policy) const
{
    if (IsJpeg() && !FShown.Crop().isNull()) {
        if (!FLossless)
            throw EInvalidGraphicOperation(Tr(QT_TRANSLATE_NOOP("PictureEditor",
                "The crop is not on the picture's blocks: it can only be saved as a new file")));
        return CropJpeg(LoadedJpeg(), FShown.Orientation(), FShown.Crop()).Jpeg;
    }
    if (IsJpeg()) {
        const TLosslessResult result
            = TurnedJpeg(LoadedJpeg(), OrientationOf(FShown.Metadata().Orientation), FShown.Orientation(), FPixels, policy);
        if (!result.Done())
            throw EInvalidGraphicOperation(Tr(QT_TRANSLATE_NOOP("PictureEditor",
                "The picture's sides are not whole blocks: it cannot be turned without trimming its edges")));
        return result.Jpeg;
    }
    if (IsRaw())
        return TurnedRaw(ReadFile(), FShown.Path(), FShown.Orientation());
    const auto* bitmap = dynamic_cast<const TBitmap*>(FShown.Graphic());
    if (!bitmap)
        throw EInvalidGraphicOperation(
            Tr(QT_TRANSLATE_NOOP("PictureEditor", "“%1” cannot be saved in its own format")).arg(FShown.Name()));
    return TurnedBitmap(*bitmap, FShown.Turn(), FShown.Crop());
}

QImage TPictureEditor::WholePicture() const
{
    if (IsJpeg()) {
        if (const QImage gray = ExactGrayPicture(LoadedJpeg()); !gray.isNull())
            return Cropped(OrientedImage(gray, FShown.Orientation()));
        const std::unique_ptr<TJPEGImage> whole = FShown.Jpeg()->DetachedCopy();
        whole->SetScale(ScaleFull);
        whole->SetPixelFormat(Format24Bit);
        whole->SetGrayscale(false);
        whole->SetPerformance(PreferQuality);
        whole->ProgressiveDisplay = false;
        return Cropped(OrientedImage(whole->DecodedBitmap()->Image(), FShown.Orientation()));
    }
    const TGraphic* graphic = FShown.Graphic();
    if (const auto* raster = dynamic_cast<const TRasterImage*>(graphic))
        return Cropped(OrientedImage(raster->DecodeImage(raster->ImageIndex()).Image, FShown.Orientation()));
    if (const auto* raw = dynamic_cast<const TRawImage*>(graphic))
        return OrientedImage(raw->Develop(rdFull), FShown.Orientation());
    return graphic ? FShown.AsShown(RasterImageOf(*graphic)) : QImage();
}

void TPictureEditor::Save(TEdgePolicy policy)
{
    if (!IsModified() || FShown.Path().isEmpty())
        return;
    const QString path = FShown.Path();
    // A file the user may not change is refused before anything is read or turned.
    CheckMayReplace(path);
    const QByteArray before = ReadFile();
    const QByteArray after = ChangedBytes(policy);
    const TFileStamp stamp = FShown.Stamp();
    ReplaceFileSafely(path, after, &stamp);
    FSaved.push_back(before);
    FSavedStamp = TFileStamp::Of(path);
    LoadAnew(path);
    emit Changed();
}

QImage TPictureEditor::Cropped(const QImage& whole) const
{
    return FShown.Crop().isNull() || whole.isNull() ? whole : whole.copy(FShown.CropIn(whole.size()));
}

void TPictureEditor::Discard()
{
    FPixels = false;
    FLossless = false;
    FShown.SetCrop(QRect());
    FShown.SetTurn(orNormal);
    // A picture in no file is a change as a whole.
    if (FShown.Path().isEmpty() && FShown.Graphic())
        FShown.Clear();
    emit Changed();
}

void TPictureEditor::LoadAnew(const QString& path)
{
    // The saves and the steps of this picture stay with the picture loaded anew.
    if (FLoader)
        FLoader(path);
    else
        FShown.Load(path);
    FGraphic = FShown.Graphic();
}

void TPictureEditor::PushEdit(const QString& text)
{
    Follow();
    const TEdit edit { FShown.Turn(), FShown.Crop(), FLossless, FPixels, FSaved.size() };
    FSteps.push_back({ text, true, [this, edit] { RestoreEdit(edit); } });
}

// The picture as it was before the step: the file's bytes of then written back when it was
// saved since, then the change of then shown again.
void TPictureEditor::RestoreEdit(const TEdit& edit)
{
    if (edit.Saves < FSaved.size()) {
        ReplaceFileSafely(FShown.Path(), FSaved[edit.Saves], &FSavedStamp);
        FSaved.resize(edit.Saves);
        FSavedStamp = TFileStamp::Of(FShown.Path());
        LoadAnew(FShown.Path());
    }
    FPixels = edit.Pixels;
    FLossless = edit.Lossless;
    FShown.SetTurn(edit.Turn);
    FShown.SetCrop(edit.Crop);
}

QString TPictureEditor::UndoText() const { return FSteps.empty() ? QString() : FSteps.back().Text; }

void TPictureEditor::Undo()
{
    if (FSteps.empty())
        return;
    TStep step = std::move(FSteps.back());
    FSteps.pop_back();
    try {
        step.Undo();
    } catch (...) {
        FSteps.push_back(std::move(step));
        emit Changed();
        throw;
    }
    emit Changed();
}

void TPictureEditor::Record(const QString& text, std::function<void()> undo)
{
    FSteps.push_back({ text, false, std::move(undo) });
    emit Changed();
}

void TPictureEditor::FileMoved(const QString& from, const QString& to)
{
    if (from == FPath)
        FPath = to;
}
