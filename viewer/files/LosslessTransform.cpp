// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/LosslessTransform.h"

#include "Exceptions.h"

#include "metadata/MetadataEdit.h"

#include <QCoreApplication>
#include <QImage>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <functional>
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

// TurboJPEG's transform of the whole file, markers copied, cropped to the region (of the turned
// picture) with TJXOPT_CROP. Warnings stop it: a damaged file would come out with its damage
// made permanent.
QByteArray RunTransform(const QByteArray& jpeg, TOrientation turn, int options, const QRect& region = QRect())
{
    THandle handle;
    tjtransform request {};
    request.op = TurboOp(turn);
    request.options = options;
    if (options & TJXOPT_CROP)
        request.r = tjregion { region.x(), region.y(), region.width(), region.height() };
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

// The metadata unit's reading of an APP1 payload.
TMetadata ExifOf(const QByteArray& payload) { return ReadMetadata(TMetadataBlocks { payload, {}, {} }); }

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

// The longest side of a thumbnail made anew, as cameras make them.
constexpr int ThumbnailSide = 160;

// A thumbnail of a JPEG picture: decoded at the smallest DCT scale that still covers the
// thumbnail's size, reduced smoothly and encoded; nothing when TurboJPEG cannot do it.
QByteArray NewThumbnail(const QByteArray& jpeg)
{
    const std::unique_ptr<void, decltype(&tjDestroy)> decoder(tjInitDecompress(), &tjDestroy);
    const std::unique_ptr<void, decltype(&tjDestroy)> encoder(tjInitCompress(), &tjDestroy);
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (!decoder || !encoder
        || tjDecompressHeader3(decoder.get(), Bytes(jpeg), static_cast<unsigned long>(jpeg.size()), &width, &height,
               &subsampling, &colorspace)
            != 0)
        return QByteArray();
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    tjscalingfactor best { 1, 1 };
    for (int i = 0; i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num <= f.denom && std::max(TJSCALED(width, f), TJSCALED(height, f)) >= ThumbnailSide
            && f.num * best.denom < best.num * f.denom)
            best = f;
    }
    QImage decoded(TJSCALED(width, best), TJSCALED(height, best), QImage::Format_BGR888);
    if (decoded.isNull()
        || tjDecompress2(decoder.get(), Bytes(jpeg), static_cast<unsigned long>(jpeg.size()), decoded.bits(),
               decoded.width(), int(decoded.bytesPerLine()), decoded.height(), TJPF_BGR, 0)
            != 0)
        return QByteArray();
    const QImage small = decoded.width() > ThumbnailSide || decoded.height() > ThumbnailSide
        ? decoded.scaled(ThumbnailSide, ThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : decoded;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const int status = tjCompress2(encoder.get(), small.constBits(), small.width(), int(small.bytesPerLine()),
        small.height(), TJPF_BGR, &out, &outSize, TJSAMP_420, 90, 0);
    const std::unique_ptr<unsigned char, decltype(&tjFree)> owner(out, &tjFree);
    if (status != 0 || !out)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outSize));
}

// The EXIF block of a file whose pixels were turned or cropped: the orientation tag (where there
// is one) to 1, the pixel dimensions to the new size, the thumbnail made anew from the old one.
QByteArray ChangedExif(const QByteArray& payload, QSize size, const std::function<QByteArray(const QByteArray&)>& newThumbnail)
{
    TExifUpdate update;
    update.Orientation = uint8_t(orNormal);
    update.OrientationOnlyWhereSet = true;
    update.PixelSize = size;
    if (const QByteArray thumbnail = ExifOf(payload).ExifThumbnail; !thumbnail.isEmpty())
        update.Thumbnail = newThumbnail(thumbnail);
    QByteArray saved = UpdatedExifBlock(payload, update);
    if (saved.size() > MaxSegmentPayload && update.Thumbnail && !update.Thumbnail->isEmpty()) {
        // A new thumbnail may code a little larger; without it the block fits as before.
        update.Thumbnail = QByteArray();
        saved = UpdatedExifBlock(payload, update);
    }
    return saved;
}

QByteArray TurnedExif(const QByteArray& payload, TOrientation turn, QSize size)
{
    return ChangedExif(payload, size, [turn](const QByteArray& thumbnail) { return TurnedThumbnail(thumbnail, turn); });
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

// The file's EXIF block brought in line with its new pixels; the file as it is without one.
QByteArray WithChangedExif(const QByteArray& jpeg, const std::function<QByteArray(const QByteArray&)>& changed)
{
    const TExifPlace place = FindExif(jpeg);
    if (place.Exif.Offset < 0)
        return jpeg;
    return WithExif(jpeg, place, changed(jpeg.mid(place.Exif.Offset + 4, place.Exif.Length - 4)));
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
    result.Jpeg = WithChangedExif(turned, [&](const QByteArray& payload) { return TurnedExif(payload, turn, result.Size); });
    return result;
}

TLosslessResult TransformTag(const QByteArray& jpeg, const THeader& header, TOrientation turn)
{
    const TExifPlace place = FindExif(jpeg);
    TLosslessResult result;
    result.Size = header.Size;
    // A tag that is there changes in its place, so that the rest of the camera's block (a maker
    // note that points into it, say) stays byte for byte; the block is laid out anew only when
    // the tag must be added.
    const QByteArray payload = place.Exif.Offset >= 0 ? jpeg.mid(place.Exif.Offset + 4, place.Exif.Length - 4) : QByteArray();
    const TOrientation current = payload.isEmpty() ? orNormal : OrientationOf(ExifOf(payload).Orientation);
    TExifUpdate update;
    update.Orientation = uint8_t(current.Then(turn).Exif());
    result.Jpeg = WithExif(jpeg, place, UpdatedExifBlock(payload, update));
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
    TExifUpdate update;
    update.Orientation = uint8_t(orNormal);
    update.OrientationOnlyWhereSet = true;
    update.PixelSize = size;
    update.Thumbnail = QByteArray();
    QByteArray payload;
    try {
        payload = UpdatedExifBlock(source.mid(from.Exif.Offset + 4, from.Exif.Length - 4), update);
    } catch (const EInvalidGraphic&) {
        return jpeg; // a block that cannot be read is left behind
    }
    return WithExif(jpeg, FindExif(jpeg), payload);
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

TCropGrid CropGridOf(const QByteArray& jpeg, TOrientation turn)
{
    const THeader header = ReadHeader(jpeg);
    const TEdgeLoss loss = LossOf(header, turn);
    const QRect kept(0, 0, header.Size.width() - loss.Columns, header.Size.height() - loss.Rows);
    const QSize block(tjMCUWidth[header.Subsampling], tjMCUHeight[header.Subsampling]);
    return { OrientedSize(header.Size, turn), OrientationTransform(header.Size, turn).mapRect(kept),
        turn.SwapsSides() ? block.transposed() : block };
}

QRect SnappedCrop(const QRect& rect, const TCropGrid& grid)
{
    const QRect inside = rect.intersected(grid.Area);
    if (inside.isEmpty() || grid.Block.isEmpty())
        return QRect();
    const int left = grid.Area.left() + (inside.left() - grid.Area.left()) / grid.Block.width() * grid.Block.width();
    const int top = grid.Area.top() + (inside.top() - grid.Area.top()) / grid.Block.height() * grid.Block.height();
    return QRect(QPoint(left, top), inside.bottomRight());
}

TLosslessResult CropJpeg(const QByteArray& jpeg, TOrientation turn, const QRect& rect)
{
    const TCropGrid grid = CropGridOf(jpeg, turn);
    const QRect crop = SnappedCrop(rect, grid);
    if (crop.isEmpty())
        throw EInvalidGraphicOperation(Tr(QT_TRANSLATE_NOOP("LosslessTransform", "The crop keeps nothing of the picture.")));
    // TurboJPEG's region lies in the turned picture without the dropped partial blocks.
    const QRect region = crop.translated(-grid.Area.topLeft());
    // TurboJPEG checks the region's corner against the blocks of the file before the turn: a
    // turn that swaps the sides of blocks that are not square (4:2:2) is made first, alone.
    const bool apart = turn.SwapsSides() && grid.Block.width() != grid.Block.height();
    const QByteArray cropped = apart
        ? RunTransform(RunTransform(jpeg, turn, TJXOPT_TRIM), orNormal, TJXOPT_CROP, region)
        : RunTransform(jpeg, turn, TJXOPT_TRIM | TJXOPT_CROP, region);
    TLosslessResult result;
    result.Size = crop.size();
    result.Jpeg = WithChangedExif(cropped, [&](const QByteArray& payload) {
        return ChangedExif(payload, result.Size, [&](const QByteArray&) { return NewThumbnail(cropped); });
    });
    return result;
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
