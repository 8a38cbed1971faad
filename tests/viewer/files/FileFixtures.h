// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Files and folders for the tests of files/: reading and writing whole files, a folder's entries
// (hidden ones too), a file's tags as exiftool reads and writes them, and environment variables
// set for a scope.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "JpegFixtures.h" // texts in failure messages as text

QByteArray ReadAll(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);
// Every entry of the folder but "." and "..", in the order of their UTF-16 code units.
QStringList Entries(const QString& folder);
// The permission bits of the file.
int ModeOf(const QString& path);
// exiftool's tags of the file (package libimage-exiftool-perl): numbers as numbers, each under
// its group ("XMP:Rating").
QJsonObject ExiftoolTags(const QString& path);
// exiftool writes the tags into the file in place ("-XMP:Rating=3").
void TagInPlace(const QString& path, const QStringList& tags);

// Sets an environment variable for its lifetime (a null value removes it) and puts back what it
// found.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const QByteArray& value);
    EnvironmentGuard(const char* name, const QByteArray* value);
    ~EnvironmentGuard();
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    const char* FName;
    bool FHad;
    QByteArray FSaved;
};
