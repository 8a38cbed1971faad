// SPDX-License-Identifier: GPL-2.0-or-later
#include "LibRawFile_p.h"

#include "Bitmap.h"
#include "Consts.h"
#include "Exceptions.h"

#include <libraw/libraw.h>

#include <bit>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <vector>
#include <exception>
#include <memory>

namespace rawfile {

namespace {

struct TProcessedDeleter {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using TProcessed = std::unique_ptr<libraw_processed_image_t, TProcessedDeleter>;

// "RAW: " and LibRaw's reason.
[[noreturn]] void Refuse(const QString& reason) { throw EInvalidGraphic(Format(SRawError(), { reason })); }

[[noreturn]] void Raise(int code)
{
    switch (code) {
    case LIBRAW_UNSUFFICIENT_MEMORY:
    case LIBRAW_TOO_BIG:
    case LIBRAW_MEMPOOL_OVERFLOW:
        throw EOutOfMemory();
    case LIBRAW_CANCELLED_BY_CALLBACK:
        throw EAbort();
    default:
        Refuse(QString::fromUtf8(libraw_strerror(code)));
    }
}

void Check(int code)
{
    if (code != LIBRAW_SUCCESS)
        Raise(code);
}

// EXIF orientations by LibRaw's flip (bit 0 mirrors the columns, bit 1 the rows, bit 2 swaps
// the axes first), the inverse of the table LibRaw reads the TIFF orientation tag with.
uint8_t OrientationOfFlip(int flip)
{
    static constexpr uint8_t Orientations[8] = { 1, 2, 4, 3, 5, 8, 6, 7 };
    return Orientations[flip & 7];
}

// The largest number of bytes one development holds: LibRaw's image of four 16-bit samples a
// pixel, and the developed bitmap beside it.
constexpr int64_t DevelopedBytesPerPixel = 8 + 3;

// LibRaw's report of damaged image data (its default prints it): the first is kept, and the
// development refused with it. An offset below zero is the end of the file.
void KeepDataError(void* data, const char*, const int offset)
{
    auto* reason = static_cast<QString*>(data);
    if (reason->isEmpty())
        *reason = offset < 0 ? SRawDataEnds() : Format(SRawDataDamaged(), { offset });
}

// LibRaw with where it found the image data: the place is kept among its protected members
// (LibRaw 0.20's unpacker_data), which a derived class may read.
class TLibRaw : public LibRaw {
public:
    TLibRaw()
        : LibRaw(LIBRAW_OPTIONS_NONE)
    {
    }
    int64_t DataOffset() const { return libraw_internal_data.unpacker_data.data_offset; }
    int64_t DataSize() const { return libraw_internal_data.unpacker_data.data_size; }
    int64_t ThumbOffset() const { return libraw_internal_data.internal_data.toffset; }
};

// The file's bytes as LibRaw reads them, with a bound on how much it may read in all: some of
// LibRaw 0.20's parsers loop over a count the file gives (parse_phase_one over 2^32 entries of a
// crafted file read for minutes). Past the bound a read raises the exception LibRaw's own
// streams raise for a corrupt file, which LibRaw catches and reports as an error.
class TBoundedStream : public LibRaw_buffer_datastream {
public:
    TBoundedStream(const QByteArray& data)
        : LibRaw_buffer_datastream(const_cast<char*>(data.constData()), size_t(data.size()))
        , FBudget(int64_t(data.size()) * 64 + (int64_t(64) << 20))
    {
    }
    int read(void* ptr, size_t size, size_t count) override
    {
        FSpent += int64_t(std::max<size_t>(1, size * count));
        if (FSpent > FBudget)
            throw LIBRAW_EXCEPTION_IO_CORRUPT;
        return LibRaw_buffer_datastream::read(ptr, size, count);
    }

private:
    int64_t FBudget;
    int64_t FSpent = 0;
};

// The fewest bytes of image data a sensor's samples can be stored in: even the strongest
// compression of a real sensor's noise keeps more than one byte for 1024 samples.
constexpr int64_t SamplesPerByteAtMost = 1024;

// The bytes opened by LibRaw, which reads them in place (they outlive the object). LibRaw may
// not allocate more for the sensor's data than the bitmap limit.
class TOpened {
public:
    explicit TOpened(const QByteArray& data)
        : FStream(std::make_unique<TBoundedStream>(data))
        , FRaw(std::make_unique<TLibRaw>())
        , FSize(data.size())
    {
        if (data.isEmpty())
            Refuse(SRawEmptyFile());
        FRaw->set_dataerror_handler(KeepDataError, &FDataError);
        FRaw->imgdata.params.max_raw_memory_mb = unsigned(std::max<int64_t>(1, TBitmap::MaxBytes() >> 20));
        Check(FRaw->open_datastream(FStream.get()));
        const libraw_image_sizes_t& sizes = FRaw->imgdata.sizes;
        if (sizes.raw_width == 0 || sizes.raw_height == 0 || sizes.width == 0 || sizes.height == 0)
            Refuse(SRawNoImage());
    }

    TLibRaw& Raw() { return *FRaw; }
    qsizetype FileSize() const { return FSize; }
    // Refuses what LibRaw read of the image data when it reported the data damaged: a file
    // whose data was cut out or changed shows no made-up picture.
    void CheckData() const
    {
        if (!FDataError.isEmpty())
            Refuse(FDataError);
    }

    // Refuses a development whose memory would pass the bitmap limit, before LibRaw unpacks.
    void CheckDevelopment(TRawDevelopment how) const
    {
        const libraw_image_sizes_t& sizes = FRaw->imgdata.sizes;
        const int64_t sensor = int64_t(sizes.raw_width) * sizes.raw_height * 2;
        int64_t pixels = int64_t(sizes.width) * sizes.height;
        if (how == rdHalf)
            pixels /= 4;
        if (sensor > TBitmap::MaxBytes() || pixels > TBitmap::MaxBytes() / DevelopedBytesPerPixel)
            throw EOutOfMemory();
        // Where the file says how much image data it has, the data must lie in the file and be
        // enough for the sensor: a file whose data was cut out shows no made-up picture.
        const int64_t offset = FRaw->DataOffset(), size = FRaw->DataSize();
        if (size > 0 && (offset < 0 || offset + size > FSize))
            Refuse(SRawDataEnds());
        if (size > 0 && size < int64_t(sizes.raw_width) * sizes.raw_height / SamplesPerByteAtMost)
            Refuse(SRawDataEnds());
    }

private:
    QString FDataError;
    std::unique_ptr<TBoundedStream> FStream; // outlives the LibRaw object, which reads it
    std::unique_ptr<TLibRaw> FRaw;
    qsizetype FSize;
};

// LibRaw's stages of a development in their order, for the share of the work done.
int Percent(LibRaw_progress stage)
{
    const int bit = std::countr_zero(unsigned(stage));
    const int last = std::countr_zero(unsigned(LIBRAW_PROGRESS_STRETCH));
    return std::clamp(bit * 100 / (last + 1), 0, 100);
}

struct TProgressRelay {
    const TRawProgress* Handler;
    std::exception_ptr Failure; // what the handler raised, raised again outside LibRaw
};

// LibRaw's progress callback: a non-zero return cancels. No exception may pass through
// LibRaw's frames, so one from the handler is kept and the development cancelled.
int RelayProgress(void* data, LibRaw_progress stage, int, int)
{
    auto* relay = static_cast<TProgressRelay*>(data);
    try {
        return (*relay->Handler)(Percent(stage)) ? 0 : 1;
    } catch (...) {
        relay->Failure = std::current_exception();
        return 1;
    }
}

} // namespace

void Prepare()
{
    // LibRaw turns the file's date into a time stamp with the C library's local time, which
    // looks at /etc/localtime at every call: the helper uses no local time (the date comes
    // from the metadata unit), so a fixed zone keeps it from the file system.
    setenv("TZ", "UTC0", 1);
    tzset();
    // A sensor of 32 x 32 grey samples, developed whole: LibRaw's first development starts
    // OpenMP's threads, which look up the processors in /proc and /sys.
    std::vector<uint16_t> samples(32 * 32, 2000);
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    if (raw->open_bayer(reinterpret_cast<unsigned char*>(samples.data()), unsigned(samples.size() * 2), 32, 32, 0, 0, 0,
            0, 0, LIBRAW_OPENBAYER_RGGB, 0, 0, 0)
            == LIBRAW_SUCCESS
        && raw->unpack() == LIBRAW_SUCCESS)
        raw->dcraw_process();
}

TRawFacts ReadFacts(const QByteArray& data)
{
    TOpened file(data);
    const libraw_data_t& d = file.Raw().imgdata;
    TRawFacts facts;
    facts.RawSize = QSize(d.sizes.raw_width, d.sizes.raw_height);
    // The developed picture before it is turned, as LibRaw will make it: its crop of the sensor,
    // stretched where the pixels are not square, turned by 45 degrees for Fujifilm's diagonal
    // sensors. Asked for last, as it changes the sizes in the object.
    facts.BitsPerSample = d.color.maximum > 0 ? int(std::bit_width(d.color.maximum)) : 0;
    facts.Orientation = OrientationOfFlip(d.sizes.flip);
    facts.Make = QString::fromLatin1(d.idata.make, int(qstrnlen(d.idata.make, sizeof d.idata.make)));
    facts.Model = QString::fromLatin1(d.idata.model, int(qstrnlen(d.idata.model, sizeof d.idata.model)));
    // The preview LibRaw would unpack: its kind is known once its bytes are taken out of the
    // file (a copy of a part of it). One that cannot lie in the file, or that LibRaw cannot
    // take out, is none: the picture still develops.
    const libraw_thumbnail_t& thumb = d.thumbnail;
    if (thumb.tlength > 0 && qsizetype(thumb.tlength) <= file.FileSize() && file.Raw().unpack_thumb() == LIBRAW_SUCCESS) {
        if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG)
            facts.PreviewFormat = rpJpeg;
        else if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP)
            facts.PreviewFormat = rpBitmap;
    }
    if (facts.PreviewFormat != rpNone)
        facts.PreviewSize = QSize(thumb.twidth, thumb.theight);
    // The JPEG LibRaw took out, found as it is at its place in the file.
    const int64_t at = file.Raw().ThumbOffset();
    if (facts.PreviewFormat == rpJpeg && thumb.thumb && at >= 0 && at <= data.size() - int64_t(thumb.tlength)
        && memcmp(data.constData() + at, thumb.thumb, thumb.tlength) == 0) {
        facts.PreviewOffset = at;
        facts.PreviewLength = thumb.tlength;
    }
    facts.HalfSize = d.idata.filters != 0;
    file.Raw().imgdata.params.user_flip = 0;
    Check(file.Raw().adjust_sizes_info_only());
    facts.ImageSize = QSize(d.sizes.width, d.sizes.height);
    if (facts.ImageSize.isEmpty())
        Refuse(SRawNoImage());
    return facts;
}

TRawPreview ReadPreview(const QByteArray& data)
{
    TOpened file(data);
    const libraw_thumbnail_t& thumb = file.Raw().imgdata.thumbnail;
    if (thumb.tlength == 0)
        return {};
    // A preview is a part of the file: one that claims more is damaged.
    if (qsizetype(thumb.tlength) > file.FileSize())
        Refuse(SRawPreviewPastEnd());
    Check(file.Raw().unpack_thumb());
    const libraw_thumbnail_t& unpacked = file.Raw().imgdata.thumbnail;
    if (!unpacked.thumb || unpacked.tlength == 0)
        return {};
    TRawPreview preview;
    if (unpacked.tformat == LIBRAW_THUMBNAIL_JPEG) {
        preview.Jpeg = QByteArray(unpacked.thumb, qsizetype(unpacked.tlength));
        return preview;
    }
    if (unpacked.tformat != LIBRAW_THUMBNAIL_BITMAP || unpacked.twidth == 0 || unpacked.theight == 0
        || int64_t(unpacked.twidth) * unpacked.theight * 3 > int64_t(unpacked.tlength))
        return {};
    QImage bitmap(unpacked.twidth, unpacked.theight, QImage::Format_RGB888);
    if (bitmap.isNull())
        throw EOutOfMemory();
    const auto* rows = reinterpret_cast<const uchar*>(unpacked.thumb);
    for (int y = 0; y < bitmap.height(); ++y)
        memcpy(bitmap.scanLine(y), rows + qsizetype(y) * bitmap.width() * 3, size_t(bitmap.width()) * 3);
    preview.Bitmap = bitmap;
    return preview;
}

QImage Develop(const QByteArray& data, TRawDevelopment how, const TRawProgress& progress)
{
    TOpened file(data);
    LibRaw& raw = file.Raw();
    libraw_output_params_t& params = raw.imgdata.params;
    params.use_camera_wb = 1;
    params.use_camera_matrix = 1;
    params.output_color = 1; // sRGB
    params.output_bps = 8;
    params.user_flip = 0;    // the viewer turns the picture as it turns its preview
    params.half_size = how == rdHalf ? 1 : 0;
    file.CheckDevelopment(how);
    TProgressRelay relay { &progress, nullptr };
    if (progress)
        raw.set_progress_handler(RelayProgress, &relay);
    const int unpacked = raw.unpack();
    if (relay.Failure)
        std::rethrow_exception(relay.Failure);
    Check(unpacked);
    file.CheckData();
    const int processed = raw.dcraw_process();
    if (relay.Failure)
        std::rethrow_exception(relay.Failure);
    Check(processed);
    int code = LIBRAW_SUCCESS;
    TProcessed image(raw.dcraw_make_mem_image(&code));
    Check(code);
    if (!image || image->type != LIBRAW_IMAGE_BITMAP || image->bits != 8 || (image->colors != 3 && image->colors != 1)
        || image->width == 0 || image->height == 0
        || int64_t(image->width) * image->height * image->colors > int64_t(image->data_size))
        Refuse(SRawNoImage());
    const bool gray = image->colors == 1;
    QImage developed(image->width, image->height, gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (developed.isNull())
        throw EOutOfMemory();
    const qsizetype row = qsizetype(image->width) * image->colors;
    for (int y = 0; y < developed.height(); ++y)
        memcpy(developed.scanLine(y), image->data + y * row, size_t(row));
    return developed;
}

} // namespace rawfile
