// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The chooser of an application to open files with: the applications for the files' type first,
// then every other application that opens files, each with its icon, found by any part of its
// name as the user types. A double click or Open chooses. The window's thread.

#include "desktop/Applications.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

class TApplicationChooser : public QDialog {
    Q_OBJECT
public:
    // `recommended` are those for the files' type; `all` every application (those recommended
    // among them are listed once).
    TApplicationChooser(const QList<TDesktopApplication>& recommended, const QList<TDesktopApplication>& all,
        const QString& files, QWidget* parent);

    QLineEdit& Search() const { return *FSearch; }
    QListWidget& List() const { return *FList; }
    // The applications' names the list shows now, in order (the headings of its parts too, in
    // brackets).
    QStringList Shown() const;
    // The application chosen; empty before one is.
    QString Chosen() const;

private:
    void AddHeading(const QString& text);
    void AddApplication(const TDesktopApplication& app);
    void Filter(const QString& text);
    void UpdateOpen();

    QLineEdit* FSearch;
    QListWidget* FList;
    QPushButton* FOpen;
};

// The icon of an application of the desktop: from the icon theme by name, or its file.
QIcon DesktopIcon(const TDesktopApplication& app);
