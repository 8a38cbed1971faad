// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The application object and its standard exception handling: an exception that leaves one of
// the program's handlers is shown in an error box titled with the application's title, and the
// program goes on. EAbort is the quiet cancellation and is dropped.

#include "app/Errors.h"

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

// Shows the exception's message in the error box (or hands it to the hook); drops EAbort.
void HandleException(std::exception_ptr exception);

// Runs a handler that Qt calls, so that no exception travels back into Qt.
template <typename F>
void Guarded(F&& handler)
{
    try {
        handler();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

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
