// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The patterns of a file mask (separated by ";", "*.*" for every file), compiled once and matched
// in any letter case. A pattern "*.ext" (the picture formats' masks are all of them) is matched
// by looking the name's extension up, without a regular expression: a folder of a million names
// is matched in milliseconds. A mask belongs to one thread; another thread builds its own from Text().

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

class TFileMask {
public:
    explicit TFileMask(const QString& mask = QStringLiteral("*.*"));
    bool Matches(QStringView fileName) const;
    const QString& Text() const { return FText; }

private:
    bool HasExtension(QStringView fileName) const;

    QString FText;
    bool FEverything = false;
    std::vector<QString> FExtensions; // of "*.ext", case-folded and sorted
    QStringList FEndings;             // of "*.tar.gz" and the like
    QList<QRegularExpression> FPatterns;
};

// True when the file name matches one of the mask's patterns (separated by ";"), in any
// letter case.
bool MatchesMask(const QString& fileName, const QString& mask);
