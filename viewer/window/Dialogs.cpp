#include "window/Dialogs.h"

#include <QRegularExpression>

QStringList NameFiltersFromFilter(const QString& filter)
{
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(trailingPatterns);
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        result.append(QStringLiteral("%1 (%2)").arg(description, patterns.join(u' ')));
    }
    return result;
}

TOpenDialog::TOpenDialog(QWidget* parent)
    : QFileDialog(parent)
{
    // Qt's own dialog everywhere, so that the masks match names in any letter case, as the
    // file list does, and the path and the file must exist on every desktop.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setFilter(filter() & ~QDir::CaseSensitive);
}

void TOpenDialog::SetFilter(const QString& filter)
{
    FFilter = filter;
    const QStringList filters = NameFiltersFromFilter(filter);
    setNameFilters(filters);
    if (!filters.isEmpty())
        selectNameFilter(filters.first());
}
