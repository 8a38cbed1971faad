// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Messages.h"

#include "app/Errors.h"

#include <map>

namespace {

std::map<int, std::function<void(const TMessage&)>>& Listeners()
{
    static std::map<int, std::function<void(const TMessage&)>> listeners;
    return listeners;
}

} // namespace

void Tell(const TMessage& message)
{
    // A listener may add or remove listeners while it is told: each is told from a copy.
    const auto listeners = Listeners();
    for (const auto& [id, listener] : listeners)
        listener(message);
}

void TellNotice(const QString& text) { Tell({ TMessageKind::Notice, text, {} }); }
void TellWarning(const QString& text) { Tell({ TMessageKind::Warning, text, {} }); }

int AddMessageListener(std::function<void(const TMessage&)> listener)
{
    static int next = 0;
    Listeners().emplace(++next, std::move(listener));
    return next;
}

void RemoveMessageListener(int id) { Listeners().erase(id); }

void HandleException(std::exception_ptr exception)
{
    if (IsQuiet(exception))
        return;
    Tell({ TMessageKind::Error, ExceptionMessage(exception), DescribedMessage(exception) });
}
