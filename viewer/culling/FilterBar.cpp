// SPDX-License-Identifier: GPL-2.0-or-later
#include "culling/FilterBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// The label choices after "any label", in the combo box's order.
const TColorLabel Labels[] = { TColorLabel::Red, TColorLabel::Yellow, TColorLabel::Green, TColorLabel::Blue, TColorLabel::Purple,
    TColorLabel::None };

} // namespace

TFilterBar::TFilterBar(QWidget* parent)
    : QToolBar(tr("Filter"), parent)
    , FStars(new QComboBox(this))
    , FLabel(new QComboBox(this))
    , FPicks(new QCheckBox(tr("Picks only"), this))
    , FRejects(new QComboBox(this))
    , FName(new QLineEdit(this))
    , FCount(new QLabel(this))
{
    setObjectName(QStringLiteral("filterBar"));
    setMovable(false);
    FStars->addItem(tr("Any rating"));
    for (int stars = 1; stars <= 5; ++stars)
        FStars->addItem(stars == 5 ? QString(5, QChar(0x2605)) : tr("%1 or more").arg(QString(stars, QChar(0x2605))));
    FLabel->addItem(tr("Any label"));
    for (TColorLabel label : Labels)
        FLabel->addItem(label == TColorLabel::None ? tr("No label") : LabelText(label));
    FRejects->addItems({ tr("Rejects shown"), tr("Rejects hidden"), tr("Rejects only") });
    FName->setPlaceholderText(tr("Name contains"));
    FName->setClearButtonEnabled(true);
    FName->setMaximumWidth(220);
    FCount->setMargin(6);
    addWidget(new QLabel(tr("Filter:"), this));
    for (QWidget* field : { static_cast<QWidget*>(FStars), static_cast<QWidget*>(FLabel), static_cast<QWidget*>(FPicks),
             static_cast<QWidget*>(FRejects), static_cast<QWidget*>(FName) })
        addWidget(field);
    QAction* clear = addAction(tr("Clear"));
    connect(clear, &QAction::triggered, this, [this] {
        SetFilter({});
        Changed();
    });
    addWidget(FCount);
    for (QComboBox* box : { FStars, FLabel, FRejects })
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(FPicks, &QCheckBox::toggled, this, [this] { Changed(); });
    connect(FName, &QLineEdit::textChanged, this, [this] { Changed(); });
}

TListFilter TFilterBar::Filter() const
{
    TListFilter filter;
    filter.MinRating = FStars->currentIndex();
    if (const int label = FLabel->currentIndex(); label > 0)
        filter.Label = Labels[label - 1];
    filter.PicksOnly = FPicks->isChecked();
    filter.Rejects = static_cast<TRejectFilter>(FRejects->currentIndex());
    filter.NameContains = FName->text();
    return filter;
}

void TFilterBar::SetFilter(const TListFilter& filter)
{
    FSetting = true;
    FStars->setCurrentIndex(filter.MinRating);
    int label = 0;
    for (int i = 0; filter.Label && i < int(std::size(Labels)); ++i)
        if (Labels[i] == *filter.Label)
            label = i + 1;
    FLabel->setCurrentIndex(label);
    FPicks->setChecked(filter.PicksOnly);
    FRejects->setCurrentIndex(int(filter.Rejects));
    FName->setText(filter.NameContains);
    FSetting = false;
}

void TFilterBar::SetCount(int kept, int listed) { FCount->setText(tr("%1 / %2").arg(kept).arg(listed)); }

QString TFilterBar::CountText() const { return FCount->text(); }

void TFilterBar::Changed()
{
    if (!FSetting && OnChanged)
        OnChanged();
}
