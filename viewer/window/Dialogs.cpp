// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/Dialogs.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QTreeView>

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

void PrepareFileDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    // Room for the name, size, type and date columns of the detail view, within the screen.
    QSize size(780, 500);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    dialog.resize(size);
    // The name takes the room left once size, type and date show whole.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        details->header()->setStretchLastSection(false);
        details->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        details->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

TOpenDialog::TOpenDialog(QWidget* parent)
    : QFileDialog(parent)
{
    // Qt's own dialog everywhere, so that the masks match names in any letter case, as the
    // file list does, and the path and the file must exist on every desktop.
    PrepareFileDialog(*this);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
}

void TOpenDialog::SetFilter(const QString& filter)
{
    FFilter = filter;
    const QStringList filters = NameFiltersFromFilter(filter);
    setNameFilters(filters);
    if (!filters.isEmpty())
        selectNameFilter(filters.first());
}
