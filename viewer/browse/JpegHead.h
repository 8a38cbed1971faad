// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The metadata of a JPEG file read from its head: the payloads of its APP1 segments that hold the
// EXIF block and the XMP packet, before the first scan, and nothing more of the file. Segments
// are passed over by seeking, so that a file of any size costs a few reads. Plain functions; any
// thread.

#include "metadata/Metadata.h"

class QFile;

// What of the metadata is wanted: the EXIF block alone (the reading stops at it), or the XMP
// packet too.
enum class TJpegHeadPart : uint8_t { Exif, ExifAndXmp };

// The blocks of a JPEG file opened for reading, from its start; empty blocks when the file is no
// JPEG, or its head is damaged before the segment that holds them. Never raises.
TMetadataBlocks ReadJpegHead(QFile& file, TJpegHeadPart part);
