// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/NaturalOrder.h"

#include <QHash>
#include <algorithm>

namespace {

bool IsDigit(QChar c) { return c.isDigit(); }

// QChar::digitValue goes to Unicode's tables for every character; names are mostly ASCII.
int DigitValue(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9' ? c.unicode() - u'0' : c.digitValue(); }

// The run of digits, or of other characters, that starts at the position.
QStringView RunAt(QStringView text, qsizetype start)
{
    const bool digits = IsDigit(text[start]);
    qsizetype end = start + 1;
    while (end < text.size() && IsDigit(text[end]) == digits)
        ++end;
    return text.sliced(start, end - start);
}

QStringView WithoutLeadingZeros(QStringView digits)
{
    qsizetype zeros = 0;
    while (zeros < digits.size() - 1 && DigitValue(digits[zeros]) == 0)
        ++zeros;
    return digits.sliced(zeros);
}

// Two runs of digits by their value: the one with more significant digits is larger, else the
// first digit that differs decides. Any length, so nothing overflows.
int CompareNumbers(QStringView a, QStringView b)
{
    a = WithoutLeadingZeros(a);
    b = WithoutLeadingZeros(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (const int difference = DigitValue(a[i]) - DigitValue(b[i]))
            return difference < 0 ? -1 : 1;
    return 0;
}

int Sign(int value) { return (value > 0) - (value < 0); }

} // namespace

TNaturalOrder::TNaturalOrder(const QLocale& locale)
    : FCollator(locale)
{
    FCollator.setCaseSensitivity(Qt::CaseInsensitive);
    FCollator.setNumericMode(false);
}

// The names run by run: digits against digits by value, anything else through the collator.
int TNaturalOrder::CompareRuns(QStringView a, QStringView b) const
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const QStringView runA = RunAt(a, i);
        const QStringView runB = RunAt(b, j);
        const int order = IsDigit(runA[0]) && IsDigit(runB[0]) ? CompareNumbers(runA, runB) : Sign(FCollator.compare(runA, runB));
        if (order != 0)
            return order;
        i += runA.size();
        j += runB.size();
    }
    // A name that is the start of the other comes first.
    return Sign(int(a.size() - i > 0) - int(b.size() - j > 0));
}

int TNaturalOrder::Compare(QStringView a, QStringView b) const
{
    if (const int order = CompareRuns(a, b))
        return order;
    return Sign(a.compare(b, Qt::CaseSensitive));
}

namespace {

// Not a number that compares as an integer: a run of more than 18 digits, or none.
constexpr uint64_t NoNumber = UINT64_MAX;
// Not a text ranked: the name does not start with one.
constexpr uint32_t NoText = UINT32_MAX;

uint64_t ValueOf(QStringView digits)
{
    digits = WithoutLeadingZeros(digits);
    if (digits.size() > 18)
        return NoNumber;
    uint64_t value = 0;
    for (QChar c : digits)
        value = value * 10 + uint64_t(DigitValue(c));
    return value;
}

} // namespace

// Compare decides most pairs of a folder's names by their first two runs, a text and a number
// ("IMG_", 1234): each name is sorted with its first text's rank among the folder's first texts
// (ranked through the collator once each) and its number, and only pairs those do not tell apart
// go to Compare itself. As Compare takes the runs in order, the two agree on every pair.
std::vector<uint32_t> TNaturalOrder::Ranks(const std::vector<QStringView>& names) const
{
    struct TEntry {
        uint64_t Number; // the second run's value, or NoNumber
        uint32_t Text;   // the first run's number among the first texts, then its rank; or NoText
        uint32_t Name;
    };
    std::vector<TEntry> entries(names.size());
    QHash<QStringView, uint32_t> textNumbers;
    std::vector<QStringView> texts;
    for (uint32_t n = 0; n < entries.size(); ++n) {
        TEntry& entry = entries[n];
        entry = { NoNumber, NoText, n };
        const QStringView name = names[n];
        if (name.isEmpty() || IsDigit(name[0]))
            continue;
        const QStringView text = RunAt(name, 0);
        // A folder's names mostly share their first text with the name before.
        if (!texts.empty() && texts.back() == text) {
            entry.Text = uint32_t(texts.size() - 1);
        } else if (const auto found = textNumbers.constFind(text); found != textNumbers.cend()) {
            entry.Text = *found;
        } else {
            entry.Text = uint32_t(texts.size());
            textNumbers.insert(text, entry.Text);
            texts.push_back(text);
        }
        if (text.size() < name.size())
            entry.Number = ValueOf(RunAt(name, text.size()));
    }

    // The first texts in the collator's order; texts it holds equal share their rank.
    std::vector<uint32_t> byText(texts.size());
    for (uint32_t t = 0; t < byText.size(); ++t)
        byText[t] = t;
    std::sort(byText.begin(), byText.end(), [&](uint32_t a, uint32_t b) { return FCollator.compare(texts[a], texts[b]) < 0; });
    std::vector<uint32_t> textRank(texts.size());
    for (size_t i = 0; i < byText.size(); ++i)
        textRank[byText[i]] = i > 0 && FCollator.compare(texts[byText[i - 1]], texts[byText[i]]) == 0 ? textRank[byText[i - 1]]
                                                                                                    : uint32_t(i);
    for (TEntry& entry : entries)
        if (entry.Text != NoText)
            entry.Text = textRank[entry.Text];

    std::sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
        if (a.Text != NoText && b.Text != NoText) {
            if (a.Text != b.Text)
                return a.Text < b.Text;
            if (a.Number != NoNumber && b.Number != NoNumber && a.Number != b.Number)
                return a.Number < b.Number;
        }
        return Compare(names[a.Name], names[b.Name]) < 0;
    });

    std::vector<uint32_t> ranks(names.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint32_t name = entries[i].Name;
        ranks[name] = i > 0 && names[entries[i - 1].Name] == names[name] ? ranks[entries[i - 1].Name] : uint32_t(i);
    }
    return ranks;
}
