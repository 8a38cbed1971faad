// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The marks a photo carries for culling: its rating (one to five stars, or rejected), its colour
// label and whether it was picked as a keeper; and a change of them, as the rating, label, pick
// and reject keys make it. Rejected and picked exclude each other: a rejected photo has no
// stars, and picking it takes the rejection back. Plain values; any thread.

#include "metadata/Metadata.h"
#include "metadata/MetadataEdit.h"

#include <QString>
#include <optional>

struct TMarks {
    int Rating = 0; // RejectedRating (-1), 0 when not rated, 1 to 5 stars
    TColorLabel Label = TColorLabel::None;
    bool Picked = false;

    bool Rejected() const { return Rating == RejectedRating; }
    // A photo's marks as its metadata gives them (its sidecar's over its own).
    static TMarks Of(const TMetadata& metadata);
    bool operator==(const TMarks&) const = default;
};

// What to change; what is not given stays as it is.
struct TMarksChange {
    std::optional<int> Rating;
    std::optional<TColorLabel> Label;
    std::optional<bool> Picked;

    // The change that gives every mark its value in `marks` (to take a change back).
    static TMarksChange To(const TMarks& marks);
    TMarks AppliedTo(TMarks marks) const;
    TMetadataChange Metadata() const;
    bool operator==(const TMarksChange&) const = default;
};

// What each key changes, given the marks of the photo it acts on now (for several photos: the
// current one's). A rating key sets the stars (0 clears them) and takes a rejection back; a
// label key sets its label, or takes it away again when the photo has it; the pick key picks,
// or takes the pick back; the reject key rejects (taking the pick), or takes the rejection back.
TMarksChange RatingChange(int stars);
TMarksChange LabelChange(const TMarks& now, TColorLabel label);
TMarksChange PickChange(const TMarks& now);
TMarksChange RejectChange(const TMarks& now);

// The marks in words for the status bar and the details ("★★★ · Red · picked"); empty for a
// photo without any.
QString MarksText(const TMarks& marks);
// A label's name in the user's language.
QString LabelText(TColorLabel label);
