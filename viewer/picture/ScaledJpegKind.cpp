// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/ScaledJpegKind.h"

#include "Bitmap.h"
#include "JPEGImage.h"
#include "WorkerThread.h"
#include "picture/PicturePreview.h"

#include <bit>
#include <system_error>
#include <thread>

namespace {

// A thread that is closed and joined on every way out of its owner's scope: Join closes it (the
// thread sees that it is no longer wanted) and waits for it. A thread that cannot be started is
// none.
class TJoinedThread {
public:
    explicit TJoinedThread(std::function<void()> close)
        : FClose(std::move(close))
    {
    }
    ~TJoinedThread() { Join(); }
    TJoinedThread(const TJoinedThread&) = delete;
    TJoinedThread& operator=(const TJoinedThread&) = delete;
    void Start(const std::string& name, std::function<void()> run)
    {
        try {
            FThread = TWorkerThread(name, std::move(run));
        } catch (const std::system_error&) {
        }
    }
    void Join()
    {
        FClose();
        FThread.Join();
    }

private:
    std::function<void()> FClose;
    TWorkerThread FThread;
};

} // namespace

TScaledJpegKind::TScaledJpegKind(TJPEGImage& jpeg)
    : TPictureKind(jpeg)
    , FJpeg(jpeg)
{
}

TPictureMetadata TScaledJpegKind::ReadMetadata() const { return ReadPictureMetadata(FJpeg); }

TOrientation TScaledJpegKind::Upright(const TPictureMetadata& metadata, const TDisplayOptions& display) const
{
    return OrientationFor(metadata, display);
}

QSize TScaledJpegKind::StoredSize() const { return QSize(FJpeg.ImageWidth(), FJpeg.ImageHeight()); }

TDecodeOptions TScaledJpegKind::Options() const { return TDecodeOptions::Of(FJpeg); }

bool TScaledJpegKind::Decodes() const { return FJpeg.HasCompressedData(); }

int TScaledJpegKind::FinestDenominator() const { return DenominatorOf(FJpeg.Scale()); }

int TScaledJpegKind::EighthsToDecode(int eighths, const TPictureMetadata& metadata) const
{
    const bool inks = metadata.ColorModel == cmCMYK || metadata.ColorModel == cmYCCK;
    return inks ? int(std::bit_ceil(unsigned(std::clamp(eighths, 1, 8)))) : eighths;
}

TDecodeOptions TScaledJpegKind::OptionsAt(int eighths) const { return Options().AtEighths(eighths); }

bool TScaledJpegKind::HoldsWholeDecode() const { return FJpeg.CachedBitmap() != nullptr; }

std::unique_ptr<TGraphic> TScaledJpegKind::CopyToDecode(int eighths) const
{
    std::unique_ptr<TJPEGImage> copy = FJpeg.DetachedCopy();
    if (std::has_single_bit(unsigned(eighths)))
        copy->SetScale(ScaleOf(8 / eighths));
    return copy;
}

void TScaledJpegKind::Adopt(const TDecodedPicture& picture)
{
    if (picture.Bitmap && picture.Eighths == OwnEighths() && !FJpeg.CachedBitmap()) {
        FJpeg.NewCachedBitmap();
        FJpeg.CachedBitmap()->CopyFrom(picture.Bitmap.get());
    }
}

QImage TScaledJpegKind::OwnImage() const { return FJpeg.CachedBitmap() ? FJpeg.CachedBitmap()->Image() : QImage(); }

QSize TScaledJpegKind::OwnSize(TOrientation) const { return OwnImage().size(); }

bool TScaledJpegKind::NeedsDecodeHere() const { return !FJpeg.CachedBitmap(); }

void TScaledJpegKind::DecodeHere() { FJpeg.DecodedBitmap(); }

TDecodeOptions TScaledJpegKind::ChooseOptions(const TDecodeOptions& asked, int eighths, const TPictureMetadata&)
{
    const TDecodeOptions options = asked.AtEighths(eighths);
    options.ApplyTo(FJpeg);
    return options;
}

TDecodeResult TScaledJpegKind::Decode(TDecodeWork& work, TDecodedPicture& picture)
{
    std::exception_ptr error;
    {
        // The preview is made on a thread of its own while this one decodes: a decode that uses
        // one core leaves it the other. It is closed, and joined, before the outcome goes out.
        TJoinedThread preview([&work] { work.ClosePreview(); });
        if (work.Request().Preview && !work.Ahead())
            preview.Start("preview", [this, &work, path = work.Key().Path, metadata = work.Metadata(), display = work.Key().Display] {
                QImage image = PreviewOf(FJpeg, path, metadata, display, work.Colors(), &work.PreviewClosed());
                if (!image.isNull())
                    work.Preview(std::move(image));
            });
        picture.Bitmap = DecodeBitmap(work, picture.Eighths, picture.Warnings, error);
    }
    // Read once: a decode asked to stop before this point is cancelled, whatever it finished.
    if (work.CancelFlag())
        return TDecodeResult::Cancelled;
    picture.PaletteModified = FJpeg.PaletteModified();
    return ShowDecoded(work, picture, ShownImageOf(FJpeg, *picture.Bitmap, work.Metadata(), work.Key().Display, work.Colors()), error);
}

// The image decoded at the eighths (its own cached bitmap when it has one at its own scale); the
// progress events of a foreground decode go on their way to the window. A failure is kept in
// `error`, with the rows decoded before it. A foreground decode may take a second core: decoding
// ahead leaves it to the thumbnail workers.
std::unique_ptr<TBitmap> TScaledJpegKind::DecodeBitmap(TDecodeWork& work, int eighths, TJPEGWarnings& warnings, std::exception_ptr& error)
{
    const bool own = eighths == 8 / DenominatorOf(FJpeg.Scale());
    const bool spareCore = std::thread::hardware_concurrency() >= 2;
    // A second thread pays from about a megapixel on (bench_decode, BM_Eighths).
    const bool large = qint64(FJpeg.ImageWidth()) * eighths / 8 * (qint64(FJpeg.ImageHeight()) * eighths / 8) >= qint64(1) << 20;
    const bool bands = work.Request().Bands;
    const TDecodeThreads threads = !work.Ahead() && !bands && spareCore && large && !FJpeg.CachedBitmap() ? dtTwo : dtOne;
    auto bitmap = std::make_unique<TBitmap>();
    // The image's own decode, into its cached bitmap; or one into a bitmap of the service's.
    const bool ownDecode = own && threads == dtOne;
    FJpeg.SetCancelFlag(&work.CancelFlag());
    FJpeg.OnProgress = [&](TObject*, TProgressStage stage, uint8_t percent, bool redraw, const TRect& r, const QString&) {
        TProgressNote note { stage, percent, redraw, r, {}, 0, {}, {} };
        if (stage == prEnding) {
            work.Ended(note);
            return;
        }
        if (work.Ahead())
            return;
        if (bands && stage == prRunning && redraw) {
            // The rows since the last band; after a new output pass began, every row.
            const QImage& rows = (ownDecode ? FJpeg.CachedBitmap() : bitmap.get())->Image();
            note.BandTop = r.Bottom >= rows.height() ? 0 : r.Top;
            note.Band = rows.copy(0, note.BandTop, rows.width(), r.Bottom - note.BandTop);
            note.BitmapSize = rows.size();
        }
        work.Note(note);
    };
    try {
        if (ownDecode) {
            bitmap->CopyFrom(FJpeg.DecodedBitmap());
            warnings = FJpeg.DecodeWarnings();
        } else {
            warnings = FJpeg.DecodeInto(*bitmap, eighths, threads);
        }
    } catch (...) {
        error = std::current_exception();
        // What the image's own decode made before the failure.
        if (ownDecode && FJpeg.CachedBitmap())
            bitmap->CopyFrom(FJpeg.CachedBitmap());
    }
    FJpeg.OnProgress = nullptr;
    FJpeg.SetCancelFlag(nullptr);
    return bitmap;
}
