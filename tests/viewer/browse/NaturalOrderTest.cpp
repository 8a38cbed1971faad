// SPDX-License-Identifier: GPL-2.0-or-later
// Natural order of file names: numbers by value whatever their length and leading zeros, letters
// without regard to case, a total order for a stable sort; the same in a C, an English and a
// Turkish locale. And the reasons QCollator's numeric mode does not serve on Debian 12.

#include "browse/NaturalOrder.h"

#include <QCollator>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

const QLocale Locales[] = { QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Turkish, QLocale::Turkey) };

} // namespace

TEST(NaturalOrder, NamesCompareAsAFileManagerListsThem)
{
    const QString longOne = QStringLiteral("n1") + QString(299, u'0');  // 10^299
    const QString longNine = QStringLiteral("n9") + QString(298, u'0'); // 9 * 10^298
    const struct {
        QString First;
        QString Second; // after First
    } cases[] = {
        { QStringLiteral("img2.jpg"), QStringLiteral("img10.jpg") },
        { QStringLiteral("img9"), QStringLiteral("img10") },
        { QStringLiteral("IMG2.jpg"), QStringLiteral("img10.jpg") },       // case does not count
        { QStringLiteral("a.jpg"), QStringLiteral("B.jpg") },
        { QStringLiteral("img007"), QStringLiteral("img10") },             // leading zeros do not count
        { QStringLiteral("file 2"), QStringLiteral("file 10") },
        { QStringLiteral("x"), QStringLiteral("x1") },                     // a start comes first
        { QStringLiteral("x1"), QStringLiteral("x1a") },
        { QStringLiteral("x2a"), QStringLiteral("x2b") },
        { QStringLiteral("2024-1-9"), QStringLiteral("2024-1-10") },       // each number on its own
        { QStringLiteral("1a"), QStringLiteral("a1") },                    // digits before letters
        { QStringLiteral("n") + QString(30, u'9'), QStringLiteral("n1") + QString(30, u'0') }, // past 64 bits
        { longNine, longOne },
        { QStringLiteral("n") + QString(300, u'0') + u'7', QStringLiteral("n8") },
        { QStringLiteral("img\u0663"), QStringLiteral("img10") },         // Arabic-Indic 3
        // Equal but for case or zeros: ordered by code points, never equal.
        { QStringLiteral("A.jpg"), QStringLiteral("a.jpg") },
        { QStringLiteral("img01"), QStringLiteral("img1") },
        { QStringLiteral("img1"), QStringLiteral("img2") },
    };
    for (const QLocale& locale : Locales) {
        const TNaturalOrder order(locale);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << locale.name().toStdString() << ": " << c.First.left(40).toStdString() << " < "
                                            << c.Second.left(40).toStdString());
            EXPECT_LT(order.Compare(c.First, c.Second), 0);
            EXPECT_GT(order.Compare(c.Second, c.First), 0);
            EXPECT_EQ(order.Compare(c.First, c.First), 0);
        }
    }
}

TEST(NaturalOrder, TextBetweenNumbersFollowsTheLanguage)
{
    // In a language's order an accented letter goes with its base letter; by code point (the C
    // locale) after every ASCII letter.
    const TNaturalOrder english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_LT(english.Compare(u"\u00e9t\u00e9 2.jpg", u"fleur.jpg"), 0);
    EXPECT_LT(english.Compare(u"\u00e9t\u00e9 2.jpg", u"\u00e9t\u00e9 10.jpg"), 0);
    const TNaturalOrder c(QLocale::c());
    EXPECT_GT(c.Compare(u"\u00e9t\u00e9 2.jpg", u"fleur.jpg"), 0);
}

TEST(NaturalOrder, SortsAFolderTheSameEveryTime)
{
    const QStringList sorted { QStringLiteral("1.jpg"), QStringLiteral("01b.jpg"), QStringLiteral("2.jpg"), QStringLiteral("10.jpg"),
        QStringLiteral("DSC_0009.JPG"), QStringLiteral("dsc_9.jpg"), QStringLiteral("DSC_10.jpg"), QStringLiteral("dsc_10.jpg"),
        QStringLiteral("dsc_100.jpg"), QStringLiteral("Photo 2.jpg"), QStringLiteral("Photo 11 (copy).jpg"), QStringLiteral("photo 11.jpg") };
    for (const QLocale& locale : Locales) {
        SCOPED_TRACE(locale.name().toStdString());
        QStringList names = sorted;
        std::reverse(names.begin(), names.end());
        std::sort(names.begin(), names.end(), TNaturalOrder(locale));
        EXPECT_EQ(names, sorted);
        std::rotate(names.begin(), names.begin() + 5, names.end());
        std::stable_sort(names.begin(), names.end(), TNaturalOrder(locale));
        EXPECT_EQ(names, sorted);
    }
}

// Why the comparison is ours: on Debian 12 (Qt 6.4, ICU 72) QCollator's numeric mode leaves the
// C locale in code point order, and in other locales orders numbers past 254 digits wrongly and
// holds names that differ in leading zeros equal. Should a later Qt fix these, this test says
// that the collator could take over.
TEST(NaturalOrder, CollatorsNumericModeFallsShortHere)
{
    const auto numeric = [](const QLocale& locale) {
        QCollator collator(locale);
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        return collator;
    };
    EXPECT_GT(numeric(QLocale::c()).compare(u"img2", u"img10"), 0) << "the C locale ignores numeric mode";
    const QCollator english = numeric(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_LT(english.compare(u"img2", u"img10"), 0);
    EXPECT_LT(english.compare(QStringLiteral("n1") + QString(299, u'0'), QStringLiteral("n9") + QString(298, u'0')), 0)
        << "10^299 sorts before 9 * 10^298";
    EXPECT_EQ(english.compare(u"img01", u"img1"), 0);
}

// Ranks give a folder's order at once; they must agree with Compare on every pair, digits against
// text, long numbers and names equal but for case among them.
TEST(NaturalOrder, RanksAgreeWithTheComparisonOnEveryPair)
{
    const std::vector<QString> names { QStringLiteral("img2.jpg"), QStringLiteral("img10.jpg"), QStringLiteral("IMG2.jpg"),
        QStringLiteral("Img007"), QStringLiteral("img7"), QStringLiteral("1a"), QStringLiteral("a1"), QStringLiteral("_x"),
        QStringLiteral("x"), QStringLiteral("x1"), QStringLiteral("x1a"), QStringLiteral("n") + QString(30, u'9'),
        QStringLiteral("n1") + QString(30, u'0'), QStringLiteral("img\u0663"), QStringLiteral("\u00e9t\u00e9 2.jpg"),
        QStringLiteral("fleur.jpg"), QStringLiteral("photo 11.jpg"), QStringLiteral("Photo 11 (copy).jpg"),
        QStringLiteral("img2.jpg"), QString() };
    const std::vector<QStringView> views(names.begin(), names.end());
    for (const QLocale& locale : Locales) {
        SCOPED_TRACE(locale.name().toStdString());
        const TNaturalOrder order(locale);
        const std::vector<uint32_t> ranks = order.Ranks(views);
        for (size_t a = 0; a < names.size(); ++a)
            for (size_t b = 0; b < names.size(); ++b) {
                const int compared = order.Compare(names[a], names[b]);
                EXPECT_EQ(ranks[a] < ranks[b], compared < 0) << names[a].toStdString() << " / " << names[b].toStdString();
                EXPECT_EQ(ranks[a] == ranks[b], compared == 0) << names[a].toStdString() << " / " << names[b].toStdString();
            }
    }
}
