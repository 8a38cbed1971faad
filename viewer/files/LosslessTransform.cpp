// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/LosslessTransform.h"

#include "Exceptions.h"

#include <QCoreApplication>
#include <libexif/exif-data.h>
#include <turbojpeg.h>

#include <cstring>
#include <memory>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("LosslessTransform", text); }

constexpr uchar MarkerSOS = 0xDA;
constexpr uchar MarkerEOI = 0xD9;
constexpr uchar MarkerAPP0 = 0xE0;
constexpr uchar MarkerAPP1 = 0xE1;
constexpr char ExifSignature[6] = { 'E', 'x', 'i', 'f', 0, 0 };
constexpr int MaxSegmentPayload = 0xFFFF - 2;

int TurboOp(TOrientation turn)
{
    switch (turn.Value()) {
    case orNormal: return TJXOP_NONE;
    case orMirrorHorizontal: return TJXOP_HFLIP;
    case orMirrorVertical: return TJXOP_VFLIP;
    case orTranspose: return TJXOP_TRANSPOSE;
    case orRotate90: return TJXOP_ROT90;
    case orRotate180: return TJXOP_ROT180;
    case orRotate270: return TJXOP_ROT270;
    case orTransverse: return TJXOP_TRANSVERSE;
    }
    return TJXOP_NONE;
}

// Which edges of the picture the turn moves to the top or left: the right edge (its last
// column of blocks) and the bottom edge (its last row).
struct TMovedEdges {
    bool Right;
    bool Bottom;
};

TMovedEdges MovedEdges(TOrientation turn)
{
    switch (turn.Value()) {
    case orNormal: return { false, false };
    case orMirrorHorizontal: return { true, false };
    case orMirrorVertical: return { false, true };
    case orTranspose: return { false, false };
    case orRotate90: return { false, true };
    case orRotate180: return { true, true };
    case orRotate270: return { true, false };
    case orTransverse: return { true, true };
    }
    return { false, false };
}

struct THandle {
    tjhandle Handle = tjInitTransform();
    THandle()
    {
        if (!Handle)
            throw EOutOfMemory();
    }
    ~THandle() { tjDestroy(Handle); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    QString Error() const { return QString::fromUtf8(tjGetErrorStr2(Handle)); }
};

struct THeader {
    QSize Size;
    int Subsampling = 0;
};

const uchar* Bytes(const QByteArray& bytes) { return reinterpret_cast<const uchar*>(bytes.constData()); }

THeader ReadHeader(const QByteArray& jpeg)
{
    THandle handle;
    THeader header;
    int width = 0, height = 0, colorspace = 0;
    if (jpeg.isEmpty()
        || tjDecompressHeader3(handle.Handle, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()), &width, &height,
               &header.Subsampling, &colorspace)
            != 0)
        throw EInvalidGraphic(Tr(QT_TRANSLATE_NOOP("LosslessTransform", "Not a JPEG picture that can be turned without loss: %1")).arg(handle.Error()));
    header.Size = QSize(width, height);
    return header;
}

TEdgeLoss LossOf(const THeader& header, TOrientation turn)
{
    const TMovedEdges moved = MovedEdges(turn);
    const int mcuWidth = tjMCUWidth[header.Subsampling];
    const int mcuHeight = tjMCUHeight[header.Subsampling];
    return { moved.Right ? header.Size.width() % mcuWidth : 0, moved.Bottom ? header.Size.height() % mcuHeight : 0 };
}

QSize TransformedSize(QSize stored, TEdgeLoss loss, TOrientation turn)
{
    const QSize kept(stored.width() - loss.Columns, stored.height() - loss.Rows);
    return OrientedSize(kept, turn);
}

// TurboJPEG's transform of the whole file, markers copied. Warnings stop it: a damaged file
// would come out with its damage made permanent.
QByteArray RunTransform(const QByteArray& jpeg, TOrientation turn, int options)
{
    THandle handle;
    tjtransform request {};
    request.op = TurboOp(turn);
    request.options = options;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const int status = tjTransform(handle.Handle, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()), 1, &out,
        &outSize, &request, TJFLAG_STOPONWARNING);
    const std::unique_ptr<unsigned char, decltype(&tjFree)> owner(out, &tjFree);
    if (status != 0 || !out)
        throw EInvalidGraphic(Tr(QT_TRANSLATE_NOOP("LosslessTransform", "The JPEG picture could not be turned: %1")).arg(handle.Error()));
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outSize));
}

// --- The file's segments ---

// One marker segment before the image data: its whole bytes, from the 0xFF on.
struct TSegment {
    qsizetype Offset = -1;
    qsizetype Length = 0;
};

bool IsExifPayload(const QByteArray& jpeg, qsizetype payload, qsizetype length)
{
    return length >= qsizetype(sizeof ExifSignature)
        && std::memcmp(jpeg.constData() + payload, ExifSignature, sizeof ExifSignature) == 0;
}

quint16 BigEndian16(const QByteArray& bytes, qsizetype at)
{
    return quint16(uchar(bytes[at]) << 8 | uchar(bytes[at + 1]));
}

// The first APP1 segment holding an EXIF block, and where a new one would go (after the SOI
// and a JFIF APP0). Offset -1 when there is none.
struct TExifPlace {
    TSegment Exif;
    qsizetype InsertAt = 2;
};

TExifPlace FindExif(const QByteArray& jpeg)
{
    TExifPlace place;
    qsizetype pos = 2;
    bool first = true;
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xFF) {
        const uchar marker = uchar(jpeg[pos + 1]);
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == MarkerSOS || marker == MarkerEOI)
            break;
        const qsizetype length = 2 + BigEndian16(jpeg, pos + 2);
        if (pos + length > jpeg.size())
            break;
        if (marker == MarkerAPP1 && IsExifPayload(jpeg, pos + 4, length - 4)) {
            place.Exif = { pos, length };
            break;
        }
        if (first && marker == MarkerAPP0)
            place.InsertAt = pos + length;
        first = false;
        pos += length;
    }
    return place;
}

QByteArray App1(const QByteArray& payload)
{
    QByteArray segment;
    segment.reserve(payload.size() + 4);
    segment.append(char(0xFF)).append(char(MarkerAPP1));
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
    return segment.append(payload);
}

// --- The EXIF block ---

struct TExifDeleter {
    void operator()(ExifData* exif) const { exif_data_unref(exif); }
};
struct TMemDeleter {
    void operator()(ExifMem* mem) const { exif_mem_unref(mem); }
};
struct TFreeDeleter {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};

// An EXIF block read and written by libexif, changed no more than asked.
struct TExif {
    std::unique_ptr<ExifMem, TMemDeleter> Mem { exif_mem_new_default() };
    std::unique_ptr<ExifData, TExifDeleter> Data;

    TExif()
    {
        if (Mem)
            Data.reset(exif_data_new_mem(Mem.get()));
        if (!Data)
            throw EOutOfMemory();
        // Every option off (no mandatory tags added, no unknown tags dropped), then the maker
        // note passed through as it is.
        exif_data_unset_option(Data.get(), static_cast<ExifDataOption>(~0));
        exif_data_set_option(Data.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
    }

    // Reads the APP1 payload. Raises EInvalidGraphic when libexif finds nothing in it: saving
    // what it read would throw the camera's block away.
    void Load(const uchar* payload, qsizetype length)
    {
        exif_data_load_data(Data.get(), payload, static_cast<unsigned int>(length));
        for (ExifContent* content : Data->ifd)
            if (content && content->count > 0)
                return;
        throw EInvalidGraphic(Tr(QT_TRANSLATE_NOOP("LosslessTransform", "The EXIF block of the JPEG file is damaged.")));
    }

    ExifByteOrder Order() const { return exif_data_get_byte_order(Data.get()); }
    ExifEntry* Entry(ExifIfd ifd, ExifTag tag) const
    {
        ExifContent* content = Data->ifd[ifd];
        return content ? exif_content_get_entry(content, tag) : nullptr;
    }

    // The APP1 payload, "Exif" header included.
    QByteArray Saved() const
    {
        unsigned char* bytes = nullptr;
        unsigned int size = 0;
        exif_data_save_data(Data.get(), &bytes, &size);
        const std::unique_ptr<unsigned char, TFreeDeleter> owner(bytes);
        if (!bytes || size == 0)
            throw EOutOfMemory();
        QByteArray payload(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
        if (!payload.startsWith(QByteArray(ExifSignature, sizeof ExifSignature)))
            payload.prepend(QByteArray(ExifSignature, sizeof ExifSignature));
        return payload;
    }
};

uint8_t OrientationValue(const TExif& exif)
{
    const ExifEntry* entry = exif.Entry(EXIF_IFD_0, EXIF_TAG_ORIENTATION);
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || !entry->data || entry->size < 2)
        return 0;
    return static_cast<uint8_t>(exif_get_short(entry->data, exif.Order()));
}

void SetOrientation(TExif& exif, TOrientation orientation)
{
    ExifEntry* entry = exif.Entry(EXIF_IFD_0, EXIF_TAG_ORIENTATION);
    if (!entry || entry->format != EXIF_FORMAT_SHORT || !entry->data || entry->size < 2) {
        if (entry)
            exif_content_remove_entry(exif.Data->ifd[EXIF_IFD_0], entry);
        ExifEntry* added = exif_entry_new_mem(exif.Mem.get());
        if (!added)
            throw EOutOfMemory();
        exif_content_add_entry(exif.Data->ifd[EXIF_IFD_0], added);
        exif_entry_initialize(added, EXIF_TAG_ORIENTATION);
        exif_entry_unref(added);
        entry = added;
    }
    exif_set_short(entry->data, exif.Order(), ExifShort(orientation.Exif()));
}

// Sets a dimension tag that is there, in the width it was written with.
void SetDimension(TExif& exif, ExifTag tag, int value)
{
    ExifEntry* entry = exif.Entry(EXIF_IFD_EXIF, tag);
    if (!entry || !entry->data)
        return;
    if (entry->format == EXIF_FORMAT_SHORT && entry->size >= 2 && value <= 0xFFFF)
        exif_set_short(entry->data, exif.Order(), static_cast<ExifShort>(value));
    else if (entry->format == EXIF_FORMAT_LONG && entry->size >= 4)
        exif_set_long(entry->data, exif.Order(), static_cast<ExifLong>(value));
}

void SetThumbnail(TExif& exif, const QByteArray& thumbnail)
{
    ExifData* data = exif.Data.get();
    exif_mem_free(exif.Mem.get(), data->data);
    data->data = nullptr;
    data->size = 0;
    if (thumbnail.isEmpty())
        return;
    data->data = static_cast<unsigned char*>(exif_mem_alloc(exif.Mem.get(), static_cast<ExifLong>(thumbnail.size())));
    if (!data->data)
        throw EOutOfMemory();
    std::memcpy(data->data, thumbnail.constData(), static_cast<size_t>(thumbnail.size()));
    data->size = static_cast<unsigned int>(thumbnail.size());
}

// The thumbnail turned whole, or nothing when it cannot be: a thumbnail that shows the picture
// the old way round would be wrong.
QByteArray TurnedThumbnail(const QByteArray& thumbnail, TOrientation turn)
{
    try {
        return RunTransform(thumbnail, turn, TJXOPT_PERFECT);
    } catch (const Exception&) {
        return QByteArray();
    }
}

// The EXIF block of a file whose pixels were turned: the orientation tag (where there is one)
// to 1, the pixel dimensions to the new size, the thumbnail turned.
QByteArray TurnedExif(const QByteArray& payload, TOrientation turn, QSize size)
{
    TExif exif;
    exif.Load(Bytes(payload), payload.size());
    if (OrientationValue(exif) != 0)
        SetOrientation(exif, orNormal);
    SetDimension(exif, EXIF_TAG_PIXEL_X_DIMENSION, size.width());
    SetDimension(exif, EXIF_TAG_PIXEL_Y_DIMENSION, size.height());
    if (exif.Data->data && exif.Data->size > 0) {
        const QByteArray thumbnail(reinterpret_cast<const char*>(exif.Data->data), exif.Data->size);
        SetThumbnail(exif, TurnedThumbnail(thumbnail, turn));
    }
    QByteArray saved = exif.Saved();
    if (saved.size() > MaxSegmentPayload && exif.Data->data) {
        // A turned thumbnail may code a little larger; without it the block fits as before.
        SetThumbnail(exif, QByteArray());
        saved = exif.Saved();
    }
    return saved;
}

// The file with its EXIF segment replaced by one holding the payload, or the payload's segment
// inserted when there was none. Every other byte stays.
QByteArray WithExif(const QByteArray& jpeg, const TExifPlace& place, const QByteArray& payload)
{
    if (payload.size() > MaxSegmentPayload)
        throw EInvalidGraphicOperation(Tr(QT_TRANSLATE_NOOP("LosslessTransform", "The EXIF block does not fit into the JPEG file.")));
    QByteArray out = jpeg;
    if (place.Exif.Offset >= 0)
        return out.replace(place.Exif.Offset, place.Exif.Length, App1(payload));
    return out.insert(place.InsertAt, App1(payload));
}

TLosslessResult TransformPixels(const QByteArray& jpeg, const THeader& header, TOrientation turn, TEdgePolicy policy)
{
    TLosslessResult result;
    result.Loss = LossOf(header, turn);
    const bool partial = result.Loss.Columns != 0 || result.Loss.Rows != 0;
    if (policy == TEdgePolicy::Perfect && partial) {
        result.Size = header.Size;
        return result;
    }
    if (policy == TEdgePolicy::Trim && partial
        && (header.Size.width() == result.Loss.Columns || header.Size.height() == result.Loss.Rows))
        throw EInvalidGraphicOperation(Tr(QT_TRANSLATE_NOOP("LosslessTransform", "The picture is too small to be turned without loss.")));
    result.Size = TransformedSize(header.Size, result.Loss, turn);
    const QByteArray turned = RunTransform(jpeg, turn, policy == TEdgePolicy::Perfect ? TJXOPT_PERFECT : TJXOPT_TRIM);
    const TExifPlace place = FindExif(turned);
    if (place.Exif.Offset < 0) {
        result.Jpeg = turned;
        return result;
    }
    const QByteArray payload = turned.mid(place.Exif.Offset + 4, place.Exif.Length - 4);
    result.Jpeg = WithExif(turned, place, TurnedExif(payload, turn, result.Size));
    return result;
}

// Where the orientation's value lies in the file: the two bytes of IFD0's entry for tag 0x0112
// when it holds one SHORT; -1 otherwise.
struct TTagValue {
    qsizetype Offset = -1;
    bool BigEndian = false;
};

TTagValue FindOrientationValue(const QByteArray& jpeg, const TExifPlace& place)
{
    const qsizetype tiff = place.Exif.Offset + 4 + qsizetype(sizeof ExifSignature);
    const qsizetype end = place.Exif.Offset + place.Exif.Length;
    if (place.Exif.Offset < 0 || tiff + 8 > end)
        return {};
    const bool big = jpeg.mid(tiff, 2) == "MM";
    if (!big && jpeg.mid(tiff, 2) != "II")
        return {};
    const auto read = [&](qsizetype at, int bytes) {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= quint32(uchar(jpeg[at + i])) << (8 * (big ? bytes - 1 - i : i));
        return value;
    };
    const qsizetype ifd = tiff + read(tiff + 4, 4);
    if (ifd < tiff + 8 || ifd + 2 > end)
        return {};
    const quint32 count = read(ifd, 2);
    for (quint32 i = 0; i < count && ifd + 2 + 12 * qsizetype(i + 1) <= end; ++i) {
        const qsizetype entry = ifd + 2 + 12 * qsizetype(i);
        if (read(entry, 2) == EXIF_TAG_ORIENTATION)
            return read(entry + 2, 2) == EXIF_FORMAT_SHORT && read(entry + 4, 4) == 1 ? TTagValue { entry + 8, big } : TTagValue {};
    }
    return {};
}

TLosslessResult TransformTag(const QByteArray& jpeg, const THeader& header, TOrientation turn)
{
    const TExifPlace place = FindExif(jpeg);
    TLosslessResult result;
    result.Size = header.Size;
    // A tag that is there is changed in place, so that the rest of the camera's block (a maker
    // note that points into it, say) stays byte for byte; libexif writes a block only when the
    // tag must be added.
    if (const TTagValue value = FindOrientationValue(jpeg, place); value.Offset >= 0) {
        const uchar high = uchar(jpeg[value.Offset + (value.BigEndian ? 0 : 1)]);
        const uchar low = uchar(jpeg[value.Offset + (value.BigEndian ? 1 : 0)]);
        const TOrientation current = OrientationOf(high << 8 | low);
        const TOrientation composed = current.Then(turn);
        result.Jpeg = jpeg;
        result.Jpeg[value.Offset + (value.BigEndian ? 0 : 1)] = 0;
        result.Jpeg[value.Offset + (value.BigEndian ? 1 : 0)] = char(composed.Exif());
        return result;
    }
    TExif exif;
    if (place.Exif.Offset >= 0) {
        exif.Load(Bytes(jpeg) + place.Exif.Offset + 4, place.Exif.Length - 4);
    } else {
        exif_data_set_byte_order(exif.Data.get(), EXIF_BYTE_ORDER_MOTOROLA);
        exif_data_set_data_type(exif.Data.get(), EXIF_DATA_TYPE_COMPRESSED);
    }
    const TOrientation current = OrientationOf(OrientationValue(exif));
    SetOrientation(exif, current.Then(turn));
    result.Jpeg = WithExif(jpeg, place, exif.Saved());
    return result;
}

// Where segments go that follow the file's first application segments (JFIF, EXIF).
qsizetype AfterApplicationSegments(const QByteArray& jpeg)
{
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xFF) {
        const uchar marker = uchar(jpeg[pos + 1]);
        if (marker != MarkerAPP0 && marker != MarkerAPP1)
            break;
        const qsizetype length = 2 + BigEndian16(jpeg, pos + 2);
        if (pos + length > jpeg.size())
            break;
        pos += length;
    }
    return pos;
}

} // namespace

QByteArray WithExifOf(const QByteArray& jpeg, const QByteArray& source, QSize size)
{
    const TExifPlace from = FindExif(source);
    if (from.Exif.Offset < 0)
        return jpeg;
    TExif exif;
    try {
        exif.Load(Bytes(source) + from.Exif.Offset + 4, from.Exif.Length - 4);
    } catch (const EInvalidGraphic&) {
        return jpeg; // a block libexif cannot read is left behind
    }
    if (OrientationValue(exif) != 0)
        SetOrientation(exif, orNormal);
    SetDimension(exif, EXIF_TAG_PIXEL_X_DIMENSION, size.width());
    SetDimension(exif, EXIF_TAG_PIXEL_Y_DIMENSION, size.height());
    SetThumbnail(exif, QByteArray());
    return WithExif(jpeg, FindExif(jpeg), exif.Saved());
}

QByteArray WithIccProfile(const QByteArray& jpeg, const QByteArray& profile)
{
    if (profile.isEmpty())
        return jpeg;
    static const QByteArray signature("ICC_PROFILE", 12); // with its terminating zero
    constexpr qsizetype chunkBytes = MaxSegmentPayload - 14;
    const qsizetype chunks = (profile.size() + chunkBytes - 1) / chunkBytes;
    if (chunks > 255)
        throw EInvalidGraphicOperation(Tr(QT_TRANSLATE_NOOP("LosslessTransform", "The colour profile does not fit into the JPEG file.")));
    QByteArray segments;
    for (qsizetype i = 0; i < chunks; ++i) {
        const QByteArray part = profile.mid(i * chunkBytes, chunkBytes);
        const qsizetype length = 2 + signature.size() + 2 + part.size();
        segments.append(char(0xFF)).append(char(0xE2));
        segments.append(char(length >> 8)).append(char(length & 0xFF));
        segments.append(signature).append(char(i + 1)).append(char(chunks)).append(part);
    }
    QByteArray out = jpeg;
    return out.insert(AfterApplicationSegments(jpeg), segments);
}

bool PerfectPossible(const QByteArray& jpeg, TOrientation turn) { return TrimLoss(jpeg, turn) == TEdgeLoss(); }

TEdgeLoss TrimLoss(const QByteArray& jpeg, TOrientation turn) { return LossOf(ReadHeader(jpeg), turn); }

TLosslessResult TransformJpeg(const QByteArray& jpeg, TOrientation turn, TEdgePolicy policy)
{
    const THeader header = ReadHeader(jpeg);
    if (policy == TEdgePolicy::TagOnly)
        return TransformTag(jpeg, header, turn);
    return TransformPixels(jpeg, header, turn, policy);
}
