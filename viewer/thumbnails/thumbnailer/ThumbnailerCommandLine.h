// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The thumbnailer's command line, as the desktop's thumbnail factories write it:
// zarvenko-thumbnailer -s SIZE INPUT OUTPUT, and --help, --version.

#include <QString>
#include <QStringList>

// The largest thumbnail made: the largest size of the desktop's thumbnail cache (xx-large).
// Larger requests are clamped to it, since a thumbnail no larger is of use to a file manager
// and it bounds what drawing a metafile at the requested size costs (4 MiB of pixels).
constexpr int MaxThumbnailerSize = 1024;

// How the thumbnailer ends.
enum TThumbnailerExit : int {
    teMade = 0,   // the thumbnail was written
    teFailed = 1, // the picture could not be read or the thumbnail not written
    teUsage = 2,  // the command line was wrong
};

struct TThumbnailerCommandLine {
    QString Input;     // a local path; a file:// URI is turned into its path
    QString Output;    // the PNG to write
    int Size = 0;      // the thumbnail's longer side at most, 1 to MaxThumbnailerSize
    bool Exit = false; // print Message and end with ExitCode instead of making a thumbnail
    int ExitCode = teMade;
    QString Message;
};

// Reads the arguments (the program's name first, as QCoreApplication::arguments gives them).
TThumbnailerCommandLine ParseThumbnailerCommandLine(const QStringList& arguments);
