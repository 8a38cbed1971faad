// SPDX-License-Identifier: GPL-2.0-or-later
#include "culling/Marks.h"

#include <QCoreApplication>
#include <QStringList>

TMarks TMarks::Of(const TMetadata& metadata)
{
    return { metadata.Rating.value_or(0), metadata.Label, metadata.Picked && metadata.Rating != RejectedRating };
}

TMarksChange TMarksChange::To(const TMarks& marks) { return { marks.Rating, marks.Label, marks.Picked }; }

TMarks TMarksChange::AppliedTo(TMarks marks) const
{
    if (Rating)
        marks.Rating = *Rating;
    if (Label)
        marks.Label = *Label;
    if (Picked)
        marks.Picked = *Picked;
    return marks;
}

TMetadataChange TMarksChange::Metadata() const
{
    TMetadataChange change;
    change.Rating = Rating;
    change.Label = Label;
    change.Picked = Picked;
    return change;
}

TMarksChange RatingChange(int stars) { return { stars, {}, {} }; }

TMarksChange LabelChange(const TMarks& now, TColorLabel label)
{
    return { {}, now.Label == label ? TColorLabel::None : label, {} };
}

TMarksChange PickChange(const TMarks& now)
{
    if (now.Picked)
        return { {}, {}, false };
    return { now.Rejected() ? std::optional<int>(0) : std::nullopt, {}, true };
}

TMarksChange RejectChange(const TMarks& now)
{
    if (now.Rejected())
        return { 0, {}, {} };
    return { RejectedRating, {}, now.Picked ? std::optional<bool>(false) : std::nullopt };
}

QString LabelText(TColorLabel label)
{
    switch (label) {
    case TColorLabel::Red: return QCoreApplication::translate("Marks", "Red");
    case TColorLabel::Yellow: return QCoreApplication::translate("Marks", "Yellow");
    case TColorLabel::Green: return QCoreApplication::translate("Marks", "Green");
    case TColorLabel::Blue: return QCoreApplication::translate("Marks", "Blue");
    case TColorLabel::Purple: return QCoreApplication::translate("Marks", "Purple");
    case TColorLabel::Other: return QCoreApplication::translate("Marks", "another label");
    default: return QString();
    }
}

QString MarksText(const TMarks& marks)
{
    QStringList parts;
    if (marks.Rejected())
        parts << QCoreApplication::translate("Marks", "rejected");
    else if (marks.Rating > 0)
        parts << QString(marks.Rating, QChar(0x2605));
    parts << LabelText(marks.Label);
    if (marks.Picked)
        parts << QCoreApplication::translate("Marks", "picked");
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}
