// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/FileTable.h"

#include <algorithm>

// Packs file names end to end and finds each through the start and length in its record. Add
// writes both together, and Append and Tail shift the starts when names land at another offset, so
// names stay in record order. Entry 0 of the folder list is the empty path of the folder listed,
// set here and again by Clear, so a fresh record's Folder of 0 resolves.
TFileTable::TFileTable()
    : FFolders { QString() }
{
}

QStringView TFileTable::Name(int file) const
{
    const TFileRecord& record = Record(file);
    return QStringView(FNames.data() + record.NameStart, record.NameLength);
}

QString TFileTable::RelativePath(int file) const
{
    const QString& folder = Folder(file);
    return folder.isEmpty() ? Name(file).toString() : QString(folder).append(u'/').append(Name(file));
}

int TFileTable::AddFolder(const QString& relativePath)
{
    // The list holds entry 0 from the start, so the first sub-folder gets 1 and the last 65535,
    // the largest number a record's 16-bit Folder can hold.
    if (FFolders.size() >= MaxFolders)
        return -1;
    FFolders.append(relativePath);
    return int(FFolders.size() - 1);
}

void TFileTable::Add(QStringView name, TFileRecord record)
{
    name = name.left(UINT8_MAX);
    record.NameStart = uint32_t(FNames.size());
    record.NameLength = uint8_t(name.size());
    FNames.insert(FNames.end(), name.utf16(), name.utf16() + name.size());
    FRecords.push_back(record);
}

void TFileTable::Append(TFileTable&& other)
{
    // Into an empty table the other's blocks move whole.
    if (FRecords.empty() && FNames.empty()) {
        FNames = std::move(other.FNames);
        FRecords = std::move(other.FRecords);
        if (other.FFolders.size() > FFolders.size())
            FFolders = std::move(other.FFolders);
        other.Clear();
        return;
    }
    const auto offset = uint32_t(FNames.size());
    FNames.insert(FNames.end(), other.FNames.begin(), other.FNames.end());
    for (TFileRecord record : other.FRecords) {
        // With 10 units already in the block, a name that started at 4 in the other table starts
        // at 14 here.
        record.NameStart += offset;
        FRecords.push_back(record);
    }
    if (other.FFolders.size() > FFolders.size())
        FFolders = std::move(other.FFolders);
    other.Clear();
}

TFileTable TFileTable::Tail(int from) const
{
    TFileTable tail;
    tail.FFolders = FFolders;
    if (from >= Count())
        return tail;
    // Names lie in record order, so the block from here on belongs to the copied records.
    const uint32_t start = FRecords[size_t(from)].NameStart;
    tail.FNames.assign(FNames.begin() + start, FNames.end());
    tail.FRecords.assign(FRecords.begin() + from, FRecords.end());
    for (TFileRecord& record : tail.FRecords)
        record.NameStart -= start;
    return tail;
}

void TFileTable::Squeeze()
{
    FNames.shrink_to_fit();
    FRecords.shrink_to_fit();
}

void TFileTable::Clear()
{
    FNames = {};
    FRecords = {};
    FFolders = { QString() };
}

qint64 TFileTable::MemoryUsed() const
{
    qint64 folders = 0;
    for (const QString& folder : FFolders)
        folders += qint64(sizeof(QString)) + folder.capacity() * 2;
    return qint64(FNames.capacity() * sizeof(char16_t) + FRecords.capacity() * sizeof(TFileRecord)) + folders;
}
