// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/RawKind.h"

#include "Bitmap.h"
#include "Consts.h"
#include "Exceptions.h"
#include "JPEGImage.h"
#include "RasterImage.h"
#include "RawImage.h"
#include "Streams.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

// The preview's DCT eighths at a preview level, and back.
int PreviewEighthsAt(int level) { return level >= TRawKind::WholePreview ? 8 : std::max(level, 1); }
int PreviewLevelOf(int eighths) { return eighths >= TRawKind::WholePreview ? TRawKind::WholePreview : std::max(eighths, 1); }

TProgressNote NoteOf(TProgressStage stage, int percent)
{
    return TProgressNote { stage, uint8_t(std::clamp(percent, 0, 100)), false, {}, {}, 0, {}, {} };
}

std::unique_ptr<TJPEGImage> JpegOf(const QByteArray& bytes)
{
    auto jpeg = std::make_unique<TJPEGImage>();
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    jpeg->ReadFromStream(stream);
    return jpeg;
}

} // namespace

TRawKind::TRawKind(TRawImage& raw)
    : TPictureKind(raw)
    , FRaw(raw)
{
}

TPictureMetadata TRawKind::ReadMetadata() const
{
    TPictureMetadata metadata;
    metadata.Orientation = FRaw.Facts().Orientation;
    return metadata;
}

TOrientation TRawKind::Upright(const TPictureMetadata& metadata, const TDisplayOptions& display) const
{
    return OrientationFor(metadata, display);
}

bool TRawKind::Decodes() const { return !FRaw.IsEmpty(); }

// The preview's size as stored, the way round of the sensor's picture; empty for none.
QSize TRawKind::PreviewSize() const
{
    const TRawFacts& facts = FRaw.Facts();
    if (facts.PreviewFormat == rpNone)
        return QSize();
    if (!facts.PreviewSize.isEmpty())
        return facts.PreviewSize;
    if (!FPreviewSize.isValid()) {
        FPreviewSize = QSize(0, 0);
        try {
            const TRawPreview preview = FRaw.Preview();
            if (!preview.Jpeg.isEmpty()) {
                const std::unique_ptr<TJPEGImage> jpeg = JpegOf(preview.Jpeg);
                FPreviewSize = QSize(jpeg->ImageWidth(), jpeg->ImageHeight());
            } else {
                FPreviewSize = preview.Bitmap.size();
            }
        } catch (const std::exception&) {
            // A preview that cannot be read is none: the picture is developed.
        }
    }
    return FPreviewSize;
}

// The level the view needs: the preview at the fewest eighths that cover the shown size while it
// covers it and no development is asked for (and first, whole, before any development); else the
// half-size development where it covers the shown size, or first for a file without a preview;
// else the full one.
int TRawKind::EighthsFor(const TViewGeometry& view, QSize fullSize, const TPictureMetadata&) const
{
    const QSize stored = FRaw.Facts().ImageSize;
    const QSize preview = PreviewSize();
    if (stored.isEmpty())
        return FullDevelopment;
    if (FStopped && FShownLevel > 0)
        return FShownLevel;
    const double scale = view.Scale(fullSize);
    const QSize shown(int(std::ceil(stored.width() * scale)), int(std::ceil(stored.height() * scale)));
    if (!preview.isEmpty()) {
        // The preview comes first, at once, whatever follows it.
        const double previewScale = std::min(double(preview.width()) / stored.width(), double(preview.height()) / stored.height());
        const bool covers = scale <= previewScale * PreviewSlack;
        if ((covers && !FAlways && !FAsked) || FShownLevel == 0 || FStopped) {
            if (FRaw.Facts().PreviewFormat != rpJpeg || !covers)
                return WholePreview;
            return PreviewLevelOf(FasterEighths(FewestCoveringEighths(preview, shown)));
        }
    }
    if (FRaw.Facts().HalfSize && (scale <= 0.5 * PreviewSlack || (preview.isEmpty() && FShownLevel == 0)))
        return HalfDevelopment;
    return FullDevelopment;
}

// What is shown covers the view at any coarser level, in every view mode: a RAW has no scale of
// the user's own to keep to.
bool TRawKind::Covers(int decoded, int wanted, TViewMode) const { return decoded >= wanted; }

TDecodeOptions TRawKind::OptionsAt(int eighths) const { return Options().AtEighths(eighths); }

void TRawKind::Adopt(const TDecodedPicture& picture) { FShownLevel = std::max(FShownLevel, picture.Eighths); }

QSize TRawKind::StandInSize(const TDecodedPicture& picture) const
{
    return picture.Eighths <= WholePreview ? PreviewSize() : QSize();
}

bool TRawKind::CanDevelop() const { return Decodes() && FShownLevel <= WholePreview && (FStopped || !(FAlways || FAsked)); }

bool TRawKind::Develop()
{
    if (!CanDevelop())
        return false;
    FAsked = true;
    FStopped = false;
    return true;
}

bool TRawKind::KeepsShownOnCancel()
{
    if (FShownLevel == 0)
        return false;
    FStopped = true;
    FAsked = false;
    return true;
}

void TRawKind::DecodeHere()
{
    const TOrientation upright = OrientationOf(FRaw.Facts().Orientation);
    const TRawPreview preview = FRaw.Preview();
    if (!preview.Jpeg.isEmpty()) {
        const std::unique_ptr<TJPEGImage> jpeg = JpegOf(preview.Jpeg);
        FOwn = OrientedImage(jpeg->DecodedBitmap()->Image(), upright);
    } else {
        FOwn = OrientedImage(preview.Bitmap.isNull() ? FRaw.Develop(rdHalf) : preview.Bitmap, upright);
    }
}

TDecodeOptions TRawKind::ChooseOptions(const TDecodeOptions&, int eighths, const TPictureMetadata&) { return OptionsAt(eighths); }

TDecodeResult TRawKind::Decode(TDecodeWork& work, TDecodedPicture& picture)
{
    const int level = work.Key().Options.ScaleEighths();
    if (level >= HalfDevelopment)
        return DecodeDevelopment(work, picture, level);
    return DecodePreview(work, picture, PreviewEighthsAt(level));
}

// The preview decoded at the eighths of its size, turned by the RAW's orientation and coloured
// from the preview's own profile; a large one for the window on two cores, as a JPEG file's.
TDecodeResult TRawKind::DecodePreview(TDecodeWork& work, TDecodedPicture& picture, int eighths)
{
    const TRawPreview preview = FRaw.Preview();
    if (preview.Jpeg.isEmpty()) {
        if (preview.Bitmap.isNull())
            throw EInvalidGraphic(Format(SRawError(), { SRawNoImage() }));
        return ShowDecoded(work, picture, ShownFrameOf(TImageFrame { preview.Bitmap, 0, {} }, work.Metadata(), work.Key().Display, work.Colors()));
    }
    const std::unique_ptr<TJPEGImage> jpeg = JpegOf(preview.Jpeg);
    TPictureMetadata metadata = ReadPictureMetadata(*jpeg);
    metadata.Orientation = work.Metadata().Orientation;
    // A second thread pays from about a megapixel on, as for a JPEG file.
    const bool large = qint64(jpeg->ImageWidth()) * eighths / 8 * (qint64(jpeg->ImageHeight()) * eighths / 8) >= qint64(1) << 20;
    const TDecodeThreads threads = !work.Ahead() && large && std::thread::hardware_concurrency() >= 2 ? dtTwo : dtOne;
    TBitmap bitmap;
    std::exception_ptr error;
    jpeg->SetCancelFlag(&work.CancelFlag());
    try {
        picture.Warnings = jpeg->DecodeInto(bitmap, eighths, threads);
    } catch (...) {
        error = std::current_exception();
    }
    jpeg->SetCancelFlag(nullptr);
    if (work.CancelFlag())
        return TDecodeResult::Cancelled;
    if (bitmap.Image().isNull())
        std::rethrow_exception(error);
    return ShowDecoded(work, picture, ShownImageOf(*jpeg, bitmap, metadata, work.Key().Display, work.Colors()), error);
}

// LibRaw's development at half or full size, its progress on the way to the caption; a cancel
// stops it at the library's next progress call.
TDecodeResult TRawKind::DecodeDevelopment(TDecodeWork& work, TDecodedPicture& picture, int level)
{
    const bool tell = !work.Ahead();
    if (tell)
        work.Note(NoteOf(prStarting, 0));
    int told = -1;
    const TRawProgress progress = [&](int percent) {
        if (work.CancelFlag())
            return false;
        if (percent != told && !work.Ahead()) {
            told = percent;
            work.Note(NoteOf(prRunning, percent));
        }
        return true;
    };
    QImage developed;
    try {
        developed = FRaw.Develop(level == HalfDevelopment ? rdHalf : rdFull, progress);
    } catch (const EAbort&) {
        if (work.CancelFlag())
            return TDecodeResult::Cancelled;
        throw;
    }
    if (work.CancelFlag())
        return TDecodeResult::Cancelled;
    work.Ended(NoteOf(prEnding, 100));
    return ShowDecoded(work, picture, ShownFrameOf(TImageFrame { developed, 0, {} }, work.Metadata(), work.Key().Display, work.Colors()));
}
