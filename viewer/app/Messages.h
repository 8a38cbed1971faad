// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the program tells the user, through one path: errors, warnings and notices. Whatever is
// told reaches every listener: the status bar of the window shows it (a notice for a while, a
// warning or an error until something else is told or another picture is shown), and the error
// box shows the errors (app/Application). An exception that leaves one of the program's handlers
// is told as an error; EAbort, the quiet cancellation, is dropped. The window's thread.

#include <QString>
#include <exception>
#include <functional>

enum class TMessageKind : uint8_t { Notice, Warning, Error };

struct TMessage {
    TMessageKind Kind = TMessageKind::Notice;
    QString Text;   // as the error box says it
    QString Detail; // the longer form for the status bar (the JPEG library's own words); empty: Text

    QString Long() const { return Detail.isEmpty() ? Text : Detail; }
};

void Tell(const TMessage& message);
void TellNotice(const QString& text);
void TellWarning(const QString& text);

// Every message told from now on goes to the listener until the returned id is removed.
int AddMessageListener(std::function<void(const TMessage&)> listener);
void RemoveMessageListener(int id);

// Tells the exception's message as an error; drops EAbort.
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
