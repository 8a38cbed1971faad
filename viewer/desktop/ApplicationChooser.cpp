// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/ApplicationChooser.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The item's data: the application's id; none for a heading.
constexpr int IdRole = Qt::UserRole;

} // namespace

QIcon DesktopIcon(const TDesktopApplication& app)
{
    if (app.Icon.isEmpty())
        return QIcon();
    if (QFileInfo(app.Icon).isAbsolute())
        return QIcon(app.Icon);
    return QIcon::fromTheme(app.Icon);
}

TApplicationChooser::TApplicationChooser(const QList<TDesktopApplication>& recommended, const QList<TDesktopApplication>& all,
    const QString& files, QWidget* parent)
    : QDialog(parent)
    , FSearch(new QLineEdit(this))
    , FList(new QListWidget(this))
{
    setWindowTitle(tr("Open With"));
    auto* label = new QLabel(tr("Open %1 with:").arg(files), this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    FSearch->setPlaceholderText(tr("Search"));
    FSearch->setClearButtonEnabled(true);
    FList->setIconSize(QSize(24, 24));
    if (!recommended.isEmpty())
        AddHeading(tr("For this type of file"));
    for (const TDesktopApplication& app : recommended)
        AddApplication(app);
    bool others = false;
    for (const TDesktopApplication& app : all) {
        if (recommended.contains(app))
            continue;
        if (!others)
            AddHeading(tr("Other applications"));
        others = true;
        AddApplication(app);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    FOpen = buttons->addButton(tr("Open"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FSearch, &QLineEdit::textChanged, this, [this](const QString& text) { Filter(text); });
    connect(FList, &QListWidget::currentItemChanged, this, [this] { UpdateOpen(); });
    connect(FList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (!item->data(IdRole).toString().isEmpty())
            accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(FSearch);
    layout->addWidget(FList);
    layout->addWidget(buttons);
    // The first application is chosen until the user picks another.
    for (int row = 0; row < FList->count(); ++row)
        if (!FList->item(row)->data(IdRole).toString().isEmpty()) {
            FList->setCurrentRow(row);
            break;
        }
    UpdateOpen();
    FSearch->setFocus();
    resize(420, 480);
}

void TApplicationChooser::AddHeading(const QString& text)
{
    auto* item = new QListWidgetItem(text, FList);
    item->setFlags(Qt::NoItemFlags);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
}

void TApplicationChooser::AddApplication(const TDesktopApplication& app)
{
    auto* item = new QListWidgetItem(DesktopIcon(app), app.Name, FList);
    item->setData(IdRole, app.Id);
    item->setToolTip(app.Id);
}

// A heading shows while an application of its part does.
void TApplicationChooser::Filter(const QString& text)
{
    const QString wanted = text.trimmed();
    QListWidgetItem* heading = nullptr;
    bool headingWanted = false;
    const auto closeHeading = [&] {
        if (heading)
            heading->setHidden(!headingWanted);
    };
    for (int row = 0; row < FList->count(); ++row) {
        QListWidgetItem* item = FList->item(row);
        if (item->data(IdRole).toString().isEmpty()) {
            closeHeading();
            heading = item;
            headingWanted = false;
            continue;
        }
        const bool matches = item->text().contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!matches);
        headingWanted = headingWanted || matches;
    }
    closeHeading();
    // The choice moves to the first application shown when the one chosen is hidden.
    if (!FList->currentItem() || FList->currentItem()->isHidden()) {
        FList->setCurrentItem(nullptr);
        for (int row = 0; row < FList->count(); ++row)
            if (!FList->item(row)->isHidden() && !FList->item(row)->data(IdRole).toString().isEmpty()) {
                FList->setCurrentRow(row);
                break;
            }
    }
    UpdateOpen();
}

void TApplicationChooser::UpdateOpen() { FOpen->setEnabled(!Chosen().isEmpty()); }

QStringList TApplicationChooser::Shown() const
{
    QStringList names;
    for (int row = 0; row < FList->count(); ++row) {
        const QListWidgetItem* item = FList->item(row);
        if (item->isHidden())
            continue;
        const bool heading = item->data(IdRole).toString().isEmpty();
        names.append(heading ? QStringLiteral("[%1]").arg(item->text()) : item->text());
    }
    return names;
}

QString TApplicationChooser::Chosen() const
{
    const QListWidgetItem* item = FList->currentItem();
    return item && !item->isHidden() ? item->data(IdRole).toString() : QString();
}
