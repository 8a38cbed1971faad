// SPDX-License-Identifier: GPL-2.0-or-later
// The filter of the listed files: each rule over one small folder of marks, unknown marks kept
// only when no rule asks for marks, the rating order stable in both directions, and the filter
// read back from the settings (damaged values giving the defaults).

#include "browse/ListFilter.h"
#include "ViewerFixtures.h"

#include <QHash>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A folder's names in the listing's order and their marks; "unread.jpg" has none known yet.
const QStringList Names = { "a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg", "unread.jpg" };
const QHash<QString, TMarks> Marks = {
    { "a.jpg", { 3, TColorLabel::Red, false } },
    { "b.jpg", { 5, TColorLabel::None, true } },
    { "c.jpg", { RejectedRating, TColorLabel::Red, false } },
    { "d.jpg", { 0, TColorLabel::Green, false } },
    { "e.jpg", { 3, TColorLabel::None, true } },
    { "f.jpg", { 1, TColorLabel::None, false } },
};

std::optional<TMarks> MarksOf(const QString& name)
{
    const auto found = Marks.constFind(name);
    return found == Marks.cend() ? std::nullopt : std::optional<TMarks>(*found);
}

TListFilter Filter(const std::function<void(TListFilter&)>& set)
{
    TListFilter filter;
    set(filter);
    return filter;
}

} // namespace

TEST(ListFilter, EachRuleKeepsItsFiles)
{
    const struct {
        const char* Name;
        TListFilter Filter;
        QStringList Kept;
    } cases[] = {
        { "nothing asked", {}, Names },
        { "at least three stars", Filter([](TListFilter& f) { f.MinRating = 3; }), { "a.jpg", "b.jpg", "e.jpg" } },
        { "red", Filter([](TListFilter& f) { f.Label = TColorLabel::Red; }), { "a.jpg", "c.jpg" } },
        { "without a label", Filter([](TListFilter& f) { f.Label = TColorLabel::None; }), { "b.jpg", "e.jpg", "f.jpg" } },
        { "picks", Filter([](TListFilter& f) { f.PicksOnly = true; }), { "b.jpg", "e.jpg" } },
        { "rejects hidden", Filter([](TListFilter& f) { f.Rejects = TRejectFilter::Hidden; }),
            { "a.jpg", "b.jpg", "d.jpg", "e.jpg", "f.jpg" } },
        { "rejects alone", Filter([](TListFilter& f) { f.Rejects = TRejectFilter::Only; }), { "c.jpg" } },
        // A name alone asks nothing of marks: the file not read yet stays.
        { "a name", Filter([](TListFilter& f) { f.NameContains = QStringLiteral("READ"); }), { "unread.jpg" } },
        { "rules together", Filter([](TListFilter& f) {
             f.MinRating = 3;
             f.PicksOnly = true;
             f.NameContains = QStringLiteral("e");
         }),
            { "e.jpg" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FilteredNames(Names, c.Filter, TFileOrder(), MarksOf), c.Kept);
        EXPECT_EQ(c.Filter.IsActive(), c.Kept != Names);
    }
}

TEST(ListFilter, TheRatingOrderIsStableBothWays)
{
    const TListFilter none;
    // Unknown marks count as none; ties keep the listing's order.
    EXPECT_EQ(FilteredNames(Names, none, { TSortKey::Rating, false }, MarksOf),
        QStringList({ "c.jpg", "d.jpg", "unread.jpg", "f.jpg", "a.jpg", "e.jpg", "b.jpg" }));
    EXPECT_EQ(FilteredNames(Names, none, { TSortKey::Rating, true }, MarksOf),
        QStringList({ "b.jpg", "a.jpg", "e.jpg", "f.jpg", "d.jpg", "unread.jpg", "c.jpg" }));
    TListFilter hidden;
    hidden.Rejects = TRejectFilter::Hidden;
    EXPECT_EQ(FilteredNames(Names, hidden, { TSortKey::Rating, true }, MarksOf),
        QStringList({ "b.jpg", "a.jpg", "e.jpg", "f.jpg", "d.jpg" }));
    EXPECT_EQ(FilteredNames(Names, none, { TSortKey::Size, true }, MarksOf), Names) << "other orders are the listing's";
}

TEST(ListFilter, IsReadBackFromTheSettings)
{
    TListFilter filter;
    filter.MinRating = 4;
    filter.Label = TColorLabel::None;
    filter.PicksOnly = true;
    filter.Rejects = TRejectFilter::Only;
    filter.NameContains = QStringLiteral("köprü");
    QTemporaryDir folder;
    QSettings store(folder.filePath(QStringLiteral("filter.conf")), QSettings::IniFormat);
    filter.Write(store);
    EXPECT_EQ(TListFilter::Read(store), filter);
    for (const char* key : { "filter/minRating", "filter/label", "filter/rejects" })
        store.setValue(QLatin1String(key), 99);
    store.setValue(QStringLiteral("filter/picksOnly"), QStringLiteral("perhaps"));
    const TListFilter damaged = TListFilter::Read(store);
    EXPECT_EQ(damaged.MinRating, 0);
    EXPECT_FALSE(damaged.Label);
    EXPECT_EQ(damaged.Rejects, TRejectFilter::Shown);
    EXPECT_FALSE(damaged.PicksOnly);
}
