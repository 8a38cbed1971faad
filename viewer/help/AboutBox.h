// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The about box: the program's name and version, its licence, and the libraries it runs on with
// their versions. The window's thread.

#include <QDialog>

class QLabel;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent);
    // What the box says, as plain text.
    QString Text() const;

private:
    QLabel* FText;
};
