// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Files of a folder that are one photo: the RAW file a camera wrote and the JPEG it wrote beside
// it (or, on cameras that write HEIF in its place, the HEIF), under the same name apart from the
// extension. A step over a listed folder's names: it takes them in the list's order and gives
// the items the lists show, each the picture shown with the RAW that goes with it, so that it
// sits on top of any listing. Plain functions; any thread.

#include <QList>
#include <QString>
#include <QStringList>

// One entry of the lists: the picture shown, and the RAW file listed as one with it.
struct TPhotoItem {
    QString Name; // the file shown: a pair's JPEG (or HEIF), or a file alone
    QString Raw;  // the pair's RAW file; empty for a file alone
    bool operator==(const TPhotoItem&) const = default;
};

// Whether the file name has the extension of a camera's RAW format, in any letter case.
bool IsRawName(const QString& name);

// The name up to its extension (the last dot, unless the name starts with it): the part the
// files of one photo share.
QString StemOf(const QString& name);

// The items of a folder's names, in their order. A stem with one RAW and one JPEG (a ".jpg" or
// ".jpeg" in any case) is one item at the JPEG's place, the RAW left out of the order; with one
// RAW and no JPEG, its one HEIF (".heic", ".heif", ".hif") takes the JPEG's part. A stem with two
// RAW files, or two candidates for the other part, is ambiguous: each of its files stays an item
// alone. Stems are compared exactly, as the file system tells names apart.
QList<TPhotoItem> PairPhotos(const QStringList& names);
