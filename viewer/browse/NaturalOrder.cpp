// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/NaturalOrder.h"

namespace {

bool IsDigit(QChar c) { return c.isDigit(); }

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
    while (zeros < digits.size() - 1 && digits[zeros].digitValue() == 0)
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
        if (const int difference = a[i].digitValue() - b[i].digitValue())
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
