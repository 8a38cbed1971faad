// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What an exception says to the user. Any thread.

#include <QString>
#include <exception>

// The message an exception shows; empty for EAbort, the quiet cancellation.
QString ExceptionMessage(std::exception_ptr exception);
// The message followed by what the JPEG library's own words say of the error, in the user's
// language, where it has them: for the status bar, which has room to say why.
QString DescribedMessage(std::exception_ptr exception);
// Whether the exception is the quiet cancellation, which nobody is told of.
bool IsQuiet(std::exception_ptr exception);
