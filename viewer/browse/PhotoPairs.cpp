// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/PhotoPairs.h"
#include "RawExtensions.h"

#include <QHash>
#include <array>

namespace {

enum class TPart : uint8_t { Raw, Jpeg, Heif, Other };

QString ExtensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1).toLower() : QString();
}

TPart PartOf(const QString& name)
{
    const QString extension = ExtensionOf(name);
    if (extension.isEmpty())
        return TPart::Other;
    if (IsRawExtension(extension))
        return TPart::Raw;
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return TPart::Jpeg;
    if (extension == QLatin1String("heic") || extension == QLatin1String("heif") || extension == QLatin1String("hif"))
        return TPart::Heif;
    return TPart::Other;
}

// What a stem holds: how many files of each part, and the last name of each.
struct TStemParts {
    std::array<int, 4> Counts {};
    std::array<QString, 4> Names;

    // The file shown for the stem's pair, empty when the stem is no pair.
    QString Shown() const
    {
        if (Counts[int(TPart::Raw)] != 1)
            return QString();
        if (Counts[int(TPart::Jpeg)] > 0)
            return Counts[int(TPart::Jpeg)] == 1 ? Names[int(TPart::Jpeg)] : QString();
        return Counts[int(TPart::Heif)] == 1 ? Names[int(TPart::Heif)] : QString();
    }
};

} // namespace

bool IsRawName(const QString& name) { return PartOf(name) == TPart::Raw; }

QString StemOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QList<TPhotoItem> PairPhotos(const QStringList& names)
{
    QHash<QString, TStemParts> stems;
    stems.reserve(names.size());
    for (const QString& name : names) {
        const TPart part = PartOf(name);
        if (part == TPart::Other)
            continue;
        TStemParts& parts = stems[StemOf(name)];
        ++parts.Counts[int(part)];
        parts.Names[int(part)] = name;
    }
    QList<TPhotoItem> items;
    items.reserve(names.size());
    for (const QString& name : names) {
        const auto found = stems.constFind(StemOf(name));
        const QString shown = found == stems.cend() ? QString() : found->Shown();
        if (shown.isEmpty())
            items.append({ name, QString() });
        else if (shown == name)
            items.append({ name, found->Names[int(TPart::Raw)] });
        else if (name != found->Names[int(TPart::Raw)])
            items.append({ name, QString() });
        // The pair's RAW has its place at the shown file's.
    }
    return items;
}
