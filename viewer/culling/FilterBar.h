// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The filter bar over the folder's views: at least a number of stars, a label, picks only,
// rejected photos shown, hidden or alone, a part of the name, and how many of the folder's files
// the filter keeps ("38 / 171"). The window's thread.

#include "browse/ListFilter.h"

#include <QToolBar>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class TFilterBar : public QToolBar {
    Q_OBJECT
public:
    explicit TFilterBar(QWidget* parent = nullptr);

    TListFilter Filter() const;
    // Shows the filter, firing nothing.
    void SetFilter(const TListFilter& filter);
    void SetCount(int kept, int listed);
    QString CountText() const;

    QComboBox& Stars() const { return *FStars; }
    QComboBox& Label() const { return *FLabel; }
    QCheckBox& Picks() const { return *FPicks; }
    QComboBox& Rejects() const { return *FRejects; }
    QLineEdit& Name() const { return *FName; }

    // The user changed the filter.
    std::function<void()> OnChanged;

private:
    void Changed();

    QComboBox* FStars;
    QComboBox* FLabel;
    QCheckBox* FPicks;
    QComboBox* FRejects;
    QLineEdit* FName;
    QLabel* FCount;
    bool FSetting = false;
};
