// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's command line: zarvenko [FILE | FOLDER], --help, --version.

#include <QCoreApplication>
#include <QString>
#include <QStringList>

struct TCommandLine {
    QString Path;        // the file or folder to open; empty for none
    bool Exit = false;   // print Output and end with ExitCode instead of starting the window
    int ExitCode = 0;
    QString Output;
};

// Reads the arguments (the program's name first, as QCoreApplication::arguments gives them).
TCommandLine ParseCommandLine(const QStringList& arguments);
