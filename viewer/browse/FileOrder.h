// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The order of a folder's files as the user chooses it: by natural name order, by the date a
// picture was taken, by modification time, by size or by rating, rising or falling. Files are
// sorted by rating after they are listed (browse/ListFilter.h), which knows their marks: here
// they keep rising name order.
//
// Files that tie on the key (the same date, the same size) keep natural name order, rising in
// both directions: falling reverses the key only, so a group of files of one date reads the same
// whichever way the list runs, and a sort is the same at every run.
//
// The date taken is EXIF DateTimeOriginal, read from a JPEG's APP1 segment and nothing more of
// the file (browse/JpegHead.h), through the metadata unit (metadata/Metadata.h); a file without
// one counts by its modification time. Plain functions and a sorter
// object without widgets; a sorter belongs to one thread (its name order holds a QCollator).
// Sorting ranks the names first (TNaturalOrder::Ranks), then orders the files on integers alone:
// 100,000 names in some 30 milliseconds.

#include "browse/FileTable.h"
#include "browse/NaturalOrder.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

enum class TSortKey : uint8_t { Name, DateTaken, Modified, Size, Rating };

struct TFileOrder {
    TSortKey Key = TSortKey::Name;
    bool Descending = false;
    bool operator==(const TFileOrder&) const = default;
};

// The EXIF DateTimeOriginal of a JPEG file, in the offset OffsetTimeOriginal gives, else in local
// time as cameras write it; an invalid QDateTime when the file is no JPEG, has no such date, or
// its EXIF block is damaged. Reads the markers before the first scan, at most one APP1 payload
// (64 KiB) of them. Never raises.
QDateTime ReadDateTaken(const QString& path);
// The same date of an APP1 EXIF payload (from "Exif\0\0" on).
QDateTime ExifDateTaken(const QByteArray& payload);

// Sorts a listing's files by the order, from the keys their records hold (the listing reads
// them). In a recursive listing a file's folder comes before its name: the folder listed first,
// then its sub-folders in natural order, each component of their paths on its own.
class TFileSorter {
public:
    explicit TFileSorter(const QLocale& locale = QLocale());
    // The files' numbers in the order.
    std::vector<uint32_t> Sort(const TFileTable& files, const TFileOrder& order) const;

private:
    std::vector<uint32_t> FolderRanks(const TFileTable& files) const;

    TNaturalOrder FNames;
};
