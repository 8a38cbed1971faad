// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Files for the details' tests: JPEG bytes saved in a temporary folder, and exiftool's reading of
// them (package libimage-exiftool-perl) as the oracle.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// exiftool's tags of the files, in one run: numbers as numbers (-n), each tag under its group
// ("EXIF:Make", "JFIF:XResolution", "File:EncodingProcess", "Composite:GPSLatitude").
QList<QJsonObject> ExiftoolTags(const QStringList& paths);
void SaveBytes(const QString& path, const QByteArray& bytes);
