// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The files of a listing in a compact table, so that a folder of a million files costs tens of
// megabytes: the names lie side by side in one block of UTF-16, and each file has a record of 32
// bytes (where its name lies, the folder it is in, its stamp and date taken once they were read).
// The sub-folders of a recursive listing are named once each, by their path under the folder
// listed. Plain values, handed between threads by moving them; one thread at a time.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <vector>

struct TFileRecord {
    // What of the file was read besides its name.
    // kUnmasked: a RAW file the mask leaves out, read as the companion of a JPEG.
    enum TKnown : uint8_t { kStamp = 1, kDateTaken = 2, kUnmasked = 4 };
    static constexpr int64_t Unknown = INT64_MIN;

    uint32_t NameStart = 0; // in the table's block of names
    uint8_t NameLength = 0; // UTF-16 units: a Linux name has at most 255 bytes
    uint8_t Known = 0;
    uint16_t Folder = 0;    // 0 for the folder listed, else its sub-folder's number
    int64_t Size = Unknown; // bytes
    int64_t Modified = Unknown; // milliseconds since the epoch
    int64_t Taken = Unknown;    // the date taken, else the modification time; milliseconds
};

class TFileTable {
public:
    // At most as many sub-folders as a record can name, the folder listed among them.
    static constexpr int MaxFolders = UINT16_MAX + 1;

    TFileTable();

    int Count() const { return int(FRecords.size()); }
    bool IsEmpty() const { return FRecords.empty(); }
    QStringView Name(int file) const;
    // The file's sub-folder under the folder listed, empty for the folder itself.
    const QString& Folder(int file) const { return FFolders[Record(file).Folder]; }
    // The sub-folder and the name, joined by "/"; the name alone in the folder listed.
    QString RelativePath(int file) const;
    const TFileRecord& Record(int file) const { return FRecords[size_t(file)]; }
    TFileRecord& Record(int file) { return FRecords[size_t(file)]; }

    int FolderCount() const { return int(FFolders.size()); }
    const QString& FolderName(int folder) const { return FFolders[folder]; }
    // A sub-folder's number, given in order from 1; -1 when MaxFolders are named.
    int AddFolder(const QString& relativePath);

    // Adds a file; a name longer than a record holds is cut (no Linux name is). The record's
    // name fields are set here.
    void Add(QStringView name, TFileRecord record);
    // Moves the other table's files after this one's. The other continues this one: its
    // sub-folders are this one's and perhaps more, under the same numbers (a listing's batches
    // each carry the sub-folders named so far).
    void Append(TFileTable&& other);
    // A copy of the files from the number on, with every sub-folder.
    TFileTable Tail(int from) const;
    // Gives back the room kept for growing.
    void Squeeze();
    void Clear();

    // Bytes held, the names' block among them, for the memory figures.
    qint64 MemoryUsed() const;
    qint64 NameBytes() const { return qint64(FNames.size()) * qint64(sizeof(char16_t)); }

private:
    std::vector<char16_t> FNames;
    std::vector<TFileRecord> FRecords;
    QStringList FFolders;
};
