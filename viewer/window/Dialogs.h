// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The open dialog over Qt's file dialog, taking the filter text of the picture framework:
// "Description|patterns|Description|patterns|...", patterns separated by ";".

#include <QFileDialog>
#include <QStringList>

// Qt's name filters for a filter text: "Description (pattern pattern ...)" for each pair, with
// the description's own pattern list, if it has one, replaced by the pair's patterns.
QStringList NameFiltersFromFilter(const QString& filter);

// Qt's own file dialog, so that masks match names in any letter case on every desktop, sized
// for its columns within the screen.
void PrepareFileDialog(QFileDialog& dialog);

class TOpenDialog : public QFileDialog {
public:
    explicit TOpenDialog(QWidget* parent);
    QString Filter() const { return FFilter; }
    // Sets the dialog's filters; the first is preselected.
    void SetFilter(const QString& filter);
    // The file the user confirmed.
    QString FileName() const { return selectedFiles().value(0); }

private:
    QString FFilter;
};
