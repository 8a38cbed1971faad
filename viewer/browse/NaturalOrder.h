// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// File names in natural order, as file managers list them: "img2" before "img10", letters
// without regard to case, in the order of the user's language.
//
// Runs of digits compare by their value, whatever their length and leading zeros; the text
// between them compares through a QCollator. QCollator's own numeric mode does not serve: with a
// C or POSIX locale Qt 6.4 compares code points and ignores it, and ICU 72 (Debian 12) orders
// runs of more than 254 digits wrongly. Names that differ only in case or leading zeros are
// ordered by their code points, so that only equal names compare equal and a sort is the same
// at every run.
//
// One object per thread: a QCollator may not be used by two threads at once.

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

class TNaturalOrder {
public:
    explicit TNaturalOrder(const QLocale& locale = QLocale());

    // Negative when a comes first, positive when b does, zero only for equal names.
    int Compare(QStringView a, QStringView b) const;
    bool operator()(const QString& a, const QString& b) const { return Compare(a, b) < 0; }
    // The place of each name in this order, as ranks from 0: rank(a) < rank(b) exactly when
    // Compare(a, b) < 0, and equal names have equal ranks. Much faster than sorting with Compare
    // for a folder's names, which mostly start with one of a few texts and a number: 100,000 in
    // some 10 milliseconds.
    std::vector<uint32_t> Ranks(const std::vector<QStringView>& names) const;

private:
    int CompareRuns(QStringView a, QStringView b) const;

    QCollator FCollator;
};
