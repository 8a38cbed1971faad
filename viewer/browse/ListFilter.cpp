// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/ListFilter.h"

#include "app/Settings.h"

#include <QSettings>
#include <algorithm>
#include <vector>

using namespace settings;

// Decides which of a folder's names are shown and in what order, and stores that choice in the
// settings. FilteredNames looks up the marks of each name and passes them to Keeps; UsesMarks
// tells it whether a name with unknown marks must be left out. Read and Write share their keys and
// value forms, so change them together.
bool TListFilter::UsesMarks() const { return MinRating > 0 || Label || PicksOnly || Rejects != TRejectFilter::Shown; }

bool TListFilter::IsActive() const { return UsesMarks() || !NameContains.isEmpty(); }

bool TListFilter::Keeps(const QString& name, const TMarks& marks) const
{
    if (!NameContains.isEmpty() && !name.contains(NameContains, Qt::CaseInsensitive))
        return false;
    if (Rejects == TRejectFilter::Hidden && marks.Rejected())
        return false;
    if (Rejects == TRejectFilter::Only && !marks.Rejected())
        return false;
    return (MinRating == 0 || marks.Rating >= MinRating) && (!Label || marks.Label == *Label) && (!PicksOnly || marks.Picked);
}

QStringList FilteredNames(const QStringList& names, const TListFilter& filter, const TFileOrder& order, const TMarksOf& marks)
{
    const bool byRating = order.Key == TSortKey::Rating;
    // With nothing to filter or reorder, the listing's names go back as they came, and no marks
    // are looked up.
    if (!filter.IsActive() && !byRating)
        return names;
    struct TKept {
        int Rating;
        QString Name;
    };
    std::vector<TKept> kept;
    kept.reserve(size_t(names.size()));
    for (const QString& name : names) {
        const std::optional<TMarks> known = marks ? marks(name) : std::nullopt;
        if (!known && filter.UsesMarks())
            continue;
        // Unknown marks get this far only when the filter ignores marks; under a rating order the
        // file then sorts by the default rating.
        const TMarks m = known.value_or(TMarks());
        if (filter.Keeps(name, m))
            kept.push_back({ m.Rating, name });
    }
    if (byRating)
        std::stable_sort(kept.begin(), kept.end(), [&order](const TKept& a, const TKept& b) {
            // Equal ratings compare false both ways, so ties keep the listing's order even when
            // descending: a=3, b=5, c=3 gives b, a, c.
            return order.Descending ? a.Rating > b.Rating : a.Rating < b.Rating;
        });
    QStringList shown;
    shown.reserve(qsizetype(kept.size()));
    for (TKept& k : kept)
        shown.append(std::move(k.Name));
    return shown;
}

TListFilter TListFilter::Read(const QSettings& store)
{
    TListFilter f;
    if (store.status() != QSettings::NoError)
        return f;
    f.MinRating = IntOr(store, "filter/minRating", 0, 0, 5);
    // -1 means no label is asked for; 0 and up are labels, so 0 still filters.
    if (const int label = IntOr(store, "filter/label", -1, -1, int(TColorLabel::Purple)); label >= 0)
        f.Label = static_cast<TColorLabel>(label);
    f.PicksOnly = BoolOr(store, "filter/picksOnly", false);
    f.Rejects = static_cast<TRejectFilter>(IntOr(store, "filter/rejects", 0, 0, int(TRejectFilter::Only)));
    f.NameContains = store.value(QStringLiteral("filter/nameContains")).toString().left(256);
    return f;
}

void TListFilter::Write(QSettings& store) const
{
    store.setValue(QStringLiteral("filter/minRating"), MinRating);
    store.setValue(QStringLiteral("filter/label"), Label ? int(*Label) : -1);
    store.setValue(QStringLiteral("filter/picksOnly"), PicksOnly);
    store.setValue(QStringLiteral("filter/rejects"), int(Rejects));
    store.setValue(QStringLiteral("filter/nameContains"), NameContains);
}
