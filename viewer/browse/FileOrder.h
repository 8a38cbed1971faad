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

#include "browse/NaturalOrder.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <cstdint>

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

// Sorts the files by the order. It remembers the dates taken it read for the files of its last
// sort, each while the file's size and modification time stay the same, so that sorting a folder
// again after a change opens only the pictures that changed.
class TFileSorter {
public:
    void Sort(QFileInfoList& files, const TFileOrder& order);

private:
    struct TDated {
        qint64 Size = 0;
        qint64 Modified = 0;
        qint64 Taken = 0;
    };
    qint64 Key(const QFileInfo& file, TSortKey key, QHash<QString, TDated>& dates);

    TNaturalOrder FNames;
    QHash<QString, TDated> FDates;
};

// Sorts the files by the order with a sorter of its own.
void SortFiles(QFileInfoList& files, const TFileOrder& order);
