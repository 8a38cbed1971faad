// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The application object and its error box: an exception that leaves one of the program's
// handlers is told as an error (app/Messages), and the error box, titled with the application's
// title, shows every error told; the program goes on. EAbort is the quiet cancellation and is
// dropped.

#include "app/Errors.h"
#include "app/Messages.h"

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    // The last line of defence: Qt never sees an exception, whatever handler raised it.
    bool notify(QObject* receiver, QEvent* event) override;
};

// The application's title, as the error box and the print job show it.
QString ApplicationTitle();

// Makes the error box a listener of what is told; once is enough, later calls do nothing. The
// application object and the main window call it.
void InstallErrorBox();

// Tests capture the error box's text instead of showing a modal box; an empty function
// restores the box.
void SetErrorBoxHook(std::function<void(const QString& message)> hook);

// Painting code marks itself, so that an error raised while a paint is in progress is shown
// after the paint has finished rather than from inside it.
class TPaintScope {
public:
    TPaintScope();
    ~TPaintScope();
    TPaintScope(const TPaintScope&) = delete;
    TPaintScope& operator=(const TPaintScope&) = delete;
};
