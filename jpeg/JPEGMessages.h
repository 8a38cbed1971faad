// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The messages of libjpeg as values: the error that stopped an operation or a warning of a decode,
// with the library's code, its parameters and its own English text, and the same message in the
// user's language for the status bar.

#include <QString>
#include <array>

// One message of libjpeg as the library raised it.
struct TJPEGMessage {
    int Code = 0;                 // the library's message code (JERR_..., JWRN_...); 0 for none
    std::array<int, 8> Params {}; // the integer parameters in the order of the text; the rest 0
    QString Str;                  // the string parameter, for the few texts that take one
    QString LibraryText;          // the library's own English text, its parameters filled in
};

// The warnings the library gave during one decode: how many, and the first of them (Code 0
// when there were none).
struct TJPEGWarnings {
    int Count = 0;
    TJPEGMessage First;
};

// The message in the user's language. The messages met with damaged or unusual files are
// translated (context "JPEGMessages"), their parameters taken from the message; any other
// message is the library's own English text.
QString JPEGMessageText(const TJPEGMessage& message);
