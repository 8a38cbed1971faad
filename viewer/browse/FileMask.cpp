// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/FileMask.h"

#include <algorithm>

namespace {

// The ending a pattern "*.ext" asks for (".ext"), or an empty text for any other pattern.
QString EndingOf(const QString& pattern)
{
    // The dot stays in the result: "*.jpg" gives ".jpg". "*.j?g" has a wildcard left after the
    // star and gives an empty text, which sends it to the regular expressions.
    if (pattern.size() < 2 || pattern[0] != u'*' || pattern[1] != u'.')
        return {};
    const QStringView ending = QStringView(pattern).sliced(1);
    const bool plain = std::none_of(ending.begin(), ending.end(), [](QChar c) {
        return c == u'*' || c == u'?' || c == u'[' || c == u']' || c == u'\\';
    });
    return plain ? ending.toString() : QString();
}

} // namespace

TFileMask::TFileMask(const QString& mask)
    : FText(mask)
{
    // Each pattern goes to the cheapest test that can decide it: "*.JPG; *.tar.gz; img?.png" gives
    // the extension "jpg", the ending ".tar.gz" and one regular expression. Empty parts are
    // skipped, so an empty mask matches nothing.
    for (const QString& part : mask.split(u';', Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        // "*.*" means every file, also one without a dot, as on the platform the mask comes from.
        if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
            FEverything = true;
        else if (const QString ending = EndingOf(pattern); ending.lastIndexOf(u'.') == 0 && ending.size() > 1)
            FExtensions.push_back(ending.sliced(1).toCaseFolded());
        else if (!ending.isEmpty())
            FEndings.append(ending);
        else if (!pattern.isEmpty())
            FPatterns.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                QRegularExpression::CaseInsensitiveOption));
    }
    // HasExtension searches by halves and depends on this order.
    std::sort(FExtensions.begin(), FExtensions.end());
}

bool TFileMask::HasExtension(QStringView fileName) const
{
    // Only the part after the last dot is looked up, "gz" for "a.tar.gz", which is why endings
    // with two dots are kept apart.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || FExtensions.empty())
        return false;
    const QStringView extension = fileName.sliced(dot + 1);
    // Folded by hand while it is ASCII, as extensions are: no string is made.
    char16_t folded[16];
    const bool ascii = extension.size() <= qsizetype(std::size(folded))
        && std::all_of(extension.begin(), extension.end(), [](QChar c) { return c.unicode() < 0x80; });
    // Declared out here because the key is only a view: the text it points to has to live until
    // the search is done.
    QString unicode;
    QStringView key;
    if (ascii) {
        for (qsizetype i = 0; i < extension.size(); ++i)
            folded[i] = char16_t(QChar::toLower(extension[i].unicode()));
        key = QStringView(folded, extension.size());
    } else {
        unicode = extension.toString().toCaseFolded();
        key = unicode;
    }
    // Has to order texts as the sort in the constructor did, by code units, or the search would
    // miss entries.
    const auto less = [](QStringView a, QStringView b) { return a.compare(b) < 0; };
    return std::binary_search(FExtensions.begin(), FExtensions.end(), key, less);
}

bool TFileMask::Matches(QStringView fileName) const
{
    // The tests run from cheap to costly and stop at the first match, so the regular expressions
    // see only the names nothing else took.
    return FEverything || HasExtension(fileName)
        || std::any_of(FEndings.begin(), FEndings.end(), [&](const QString& e) { return fileName.endsWith(e, Qt::CaseInsensitive); })
        || std::any_of(FPatterns.begin(), FPatterns.end(), [&](const QRegularExpression& re) { return re.match(fileName).hasMatch(); });
}

// Compiles the mask at each call; for many names, one TFileMask kept by the caller saves that
// work.
bool MatchesMask(const QString& fileName, const QString& mask) { return TFileMask(mask).Matches(fileName); }
