// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: what the viewer asks of a decoder helper and what it answers (see Wire_p.h for how a
// message travels).
//
// The helper speaks first, once: rpReady with its seal. Then each request gets one reply.
// - rqOpen (picture id, class name; the file's sealed memfd): the picture's header, as its
//   graphic class reads it: a raster picture's TImageInfo and the sizes of its first pages, a
//   drawing's size.
// - rqFrame (picture id, class name, index; the memfd): a raster picture's frame or page, its
//   pixels in a sealed memfd. The helper keeps the last picture it opened and its frame reader,
//   so that the frames of an animation are read in order without starting over.
// - rqDraw (picture id, class name, size; the memfd): a drawing (SVG, metafile) drawn at the
//   size on transparency, premultiplied, and whether it drew anything.
// - rqRawPreview (picture id, class name; the memfd): a RAW file's embedded preview, its JPEG's
//   bytes in a sealed memfd or a bitmap as a frame's pixels.
// - rqDevelop (picture id, class name, half or full; the memfd): a RAW file developed, its pixels
//   as a frame's. Before the reply the helper sends rpProgress messages (how far it is, 0 to
//   100); the viewer cancels by ending the helper.
// Every reply says what the seal trapped while the helper worked, and is rpDone or rpFailed
// (the exception's kind and message, raised again in the viewer).

#include "RasterImage.h"
#include "RawImage.h"
#include "sandbox/Wire_p.h"

#include <QList>

namespace sandbox {

enum TRequestKind : uint32_t { rqOpen = 1, rqFrame = 2, rqDraw = 3, rqRawPreview = 4, rqDevelop = 5 };
enum TReplyKind : uint32_t { rpReady = 1, rpDone = 2, rpFailed = 3, rpProgress = 4 };
// What a header describes.
enum THeaderKind : uint32_t { hkDrawing = 0, hkRaster = 1, hkRaw = 2 };
enum TFailureKind : uint32_t { fkInvalidGraphic = 1, fkOutOfMemory = 2, fkOther = 3 };

// The most page sizes a header carries: a picture of more pages takes the first page's size
// for the others until they are decoded.
constexpr int MaxPageSizes = 1024;
// The most lines of a record of trapped calls a reply carries.
constexpr int MaxRecordLines = 256;

// What the helper answers to rqOpen.
struct THeader {
    TImageInfo Info;         // a raster picture's
    QList<QSize> PageSizes;  // a raster picture of pages: of the first ones, in order
    QSize DrawingSize;       // a drawing's natural size
};

inline void WriteInfo(TWireWriter& writer, const TImageInfo& info)
{
    writer.Size(info.Size);
    writer.I32(info.Count);
    writer.U32(info.Sequence);
    writer.I32(info.Plays);
    writer.U32(info.HasAlpha);
    writer.I32(info.BitsPerSample);
    writer.Bytes(info.IccProfile);
    writer.U32(info.Orientation);
    writer.I32(info.FirstImage);
}

inline TImageInfo ReadInfo(TWireReader& reader)
{
    TImageInfo info;
    info.Size = reader.Size();
    info.Count = reader.I32();
    const uint32_t sequence = reader.U32();
    info.Plays = reader.I32();
    info.HasAlpha = reader.U32() != 0;
    info.BitsPerSample = reader.I32();
    info.IccProfile = reader.Bytes(MaxProfileBytes);
    const uint32_t orientation = reader.U32();
    info.FirstImage = reader.I32();
    if (sequence > isAnimation || orientation < 1 || orientation > 8 || info.Count < 1 || info.Plays < 0
        || info.Size.width() <= 0 || info.Size.height() <= 0 || info.FirstImage < 0)
        throw EWire();
    info.Sequence = TImageSequence(sequence);
    info.Orientation = uint8_t(orientation);
    return info;
}

inline void WriteRawFacts(TWireWriter& writer, const TRawFacts& facts)
{
    writer.Size(facts.RawSize);
    writer.Size(facts.ImageSize);
    writer.I32(facts.BitsPerSample);
    writer.U32(facts.Orientation);
    writer.Text(facts.Make);
    writer.Text(facts.Model);
    writer.U32(facts.PreviewFormat);
    writer.Size(facts.PreviewSize);
    writer.U32(facts.HalfSize);
    writer.U64(uint64_t(facts.PreviewOffset));
    writer.U64(uint64_t(facts.PreviewLength));
}

inline TRawFacts ReadRawFacts(TWireReader& reader)
{
    TRawFacts facts;
    facts.RawSize = reader.Size();
    facts.ImageSize = reader.Size();
    facts.BitsPerSample = reader.I32();
    const uint32_t orientation = reader.U32();
    facts.Make = reader.Text(256);
    facts.Model = reader.Text(256);
    const uint32_t preview = reader.U32();
    facts.PreviewSize = reader.Size();
    facts.HalfSize = reader.U32() != 0;
    facts.PreviewOffset = int64_t(reader.U64());
    facts.PreviewLength = int64_t(reader.U64());
    if (facts.PreviewOffset < -1 || facts.PreviewLength < 0 || orientation < 1 || orientation > 8 || preview > rpBitmap || facts.ImageSize.width() <= 0
        || facts.ImageSize.height() <= 0 || facts.RawSize.width() <= 0 || facts.RawSize.height() <= 0
        || facts.BitsPerSample < 0 || facts.BitsPerSample > 32 || facts.PreviewSize.width() < 0
        || facts.PreviewSize.height() < 0)
        throw EWire();
    facts.Orientation = uint8_t(orientation);
    facts.PreviewFormat = TRawPreviewFormat(preview);
    return facts;
}

} // namespace sandbox
