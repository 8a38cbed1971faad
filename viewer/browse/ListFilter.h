// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The filter of a folder's listed files: a step over the names the listing gives, in its order,
// that keeps the ones to show, in the order to show them. It sits between the listing and the
// lists, the grid and the strip, so that every view of the folder, moving to the next and the
// previous file, and the place in the folder count the files it keeps. A file is kept by its
// marks (at least a number of stars, a label, picked ones only, rejected ones hidden or alone)
// and by its name; a file whose marks are not known yet is kept only when the filter asks
// nothing of marks. Sorting by rating happens here too, since the listing does not know marks:
// stable, so that files of one rating keep the listing's order (natural name order).
//
// The filter is the user's choice, kept as a slice of the settings. Plain values and functions;
// any thread.

#include "browse/FileOrder.h"
#include "culling/Marks.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QSettings;

enum class TRejectFilter : uint8_t {
    Shown,  // rejected files show with the others
    Hidden, // rejected files are left out
    Only,   // rejected files alone
};

struct TListFilter {
    int MinRating = 0; // at least this many stars; 0 for any rating
    // This label alone (None: the files without a label); none for any.
    std::optional<TColorLabel> Label;
    bool PicksOnly = false;
    TRejectFilter Rejects = TRejectFilter::Shown;
    QString NameContains; // in any letter case; empty for any name

    // Whether the filter leaves anything out, and whether it asks anything of marks.
    bool IsActive() const;
    bool UsesMarks() const;
    // Whether a file of the name and marks is kept.
    bool Keeps(const QString& name, const TMarks& marks) const;

    static TListFilter Read(const QSettings& store);
    void Write(QSettings& store) const;
    bool operator==(const TListFilter&) const = default;
};

// A file's marks as far as they are known, by its name.
using TMarksOf = std::function<std::optional<TMarks>(const QString& name)>;

// The names kept, in the order to show them: the listing's, or by rating under a rating order.
QStringList FilteredNames(const QStringList& names, const TListFilter& filter, const TFileOrder& order, const TMarksOf& marks);

// The step a listing's names pass before they are shown: the names kept, in order.
using TListStep = std::function<QStringList(const QStringList& names, const TFileOrder& order)>;
