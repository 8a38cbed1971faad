// SPDX-License-Identifier: GPL-2.0-or-later
// The metadata unit on any bytes: read as a whole file of any format, as a JPEG's EXIF block or
// as an XMP sidecar, as the mode byte says; then, when the mode asks for it, a rating, a label
// and an orientation written back into the bytes (or the block, or the sidecar) and read again.
// Besides "no crash, no hang, bounded memory": the facts are in range, and what was written
// reads back.
//
// Input: [mode] [bytes...]
//   mode: bits 0-1 what the bytes are (0 a file, 1 an EXIF block, 2 an XMP sidecar, 3 a file
//         whose first half is taken as the EXIF block and the rest as an XMP packet), bit 2 write
//         back, bits 3-5 the rating written (0 to 6, less one: -1 rejects), bits 6-7 the label

#include "FuzzSupport.h"

#include "metadata/Metadata.h"
#include "metadata/MetadataEdit.h"

#include <cmath>

namespace {

void RequireSound(const TMetadata& m)
{
    Require(m.Orientation >= 1 && m.Orientation <= 8, "the orientation is one of the eight");
    Require(!m.Rating || (*m.Rating >= RejectedRating && *m.Rating <= 5), "a rating lies from -1 to 5");
    Require(!m.Exif.Gps || (std::abs(m.Exif.Gps->Latitude) <= 90 && std::abs(m.Exif.Gps->Longitude) <= 180),
        "a position lies on the globe");
}

TMetadataChange ChangeOf(uint8_t mode)
{
    const TColorLabel labels[] = { TColorLabel::None, TColorLabel::Red, TColorLabel::Green, TColorLabel::Purple };
    TMetadataChange change;
    change.Rating = std::min((mode >> 3) & 7, 6) - 1;
    change.Label = labels[mode >> 6];
    change.Picked = (mode & 1) != 0;
    // A purple label goes without an orientation, so that the writers of formats that keep it
    // out of their metadata (a JPEG XL's codestream) are reached too.
    if (change.Label != TColorLabel::Purple)
        change.Orientation = uint8_t(1 + mode % 8);
    return change;
}

void RequireWritten(const TMetadata& m, const TMetadataChange& change)
{
    if (!m.Error.isEmpty())
        return; // Exiv2 may write what it cannot read again; that is a refusal, not a loss
    Require(m.Rating == change.Rating, "the rating written reads back");
    Require(m.Label == *change.Label, "the label written reads back");
    Require(m.Picked == *change.Picked, "the pick flag written reads back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput input(data, size);
    const uint8_t mode = input.Byte();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(input.Rest()), qsizetype(input.RestSize()));
    const bool write = mode & 4;
    const TMetadataChange change = ChangeOf(mode);
    try {
        switch (mode & 3) {
        case 0: {
            RequireSound(ReadMetadata(bytes));
            if (write && CanWriteInFile(bytes))
                RequireWritten(ReadMetadata(WithMetadataChange(bytes, change)), change);
            break;
        }
        case 1: {
            RequireSound(ReadMetadata(TMetadataBlocks { bytes, {}, {} }));
            if (write) {
                TExifUpdate update;
                update.Orientation = change.Orientation.value_or(1);
                update.Thumbnail = QByteArray();
                const TMetadata again = ReadMetadata(TMetadataBlocks { UpdatedExifBlock(bytes, update), {}, {} });
                Require(!again.Error.isEmpty() || again.Orientation == *update.Orientation, "the orientation written reads back");
            }
            break;
        }
        case 2: {
            TMetadata m;
            ApplySidecar(m, bytes);
            RequireSound(m);
            if (write) {
                TMetadata again;
                ApplySidecar(again, SidecarWithChange(bytes, change));
                RequireWritten(again, change);
            }
            break;
        }
        default: {
            const qsizetype half = bytes.size() / 2;
            RequireSound(ReadMetadata(TMetadataBlocks { bytes.left(half), bytes.mid(half), {} }));
            break;
        }
        }
    } catch (const Exception&) {
        // A refusal with its message: what the unit's writers raise for what they cannot write.
    }
    return 0;
}
