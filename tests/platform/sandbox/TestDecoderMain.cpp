// SPDX-License-Identifier: GPL-2.0-or-later
// The tests' decoder helper: the program's helper with the tests' hostile format besides the
// formats, so that the tests see what the sandbox does to a decoder that misbehaves.

#include "HostileFormat.h"
#include "HugePages.h"
#include "ImageFormats.h"
#include "sandbox/DecoderServer.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    int socket = -1;
    int64_t memoryBytes = 0;
    if (!ParseHelperArguments(argc, argv, socket, memoryBytes))
        return 2;
    EnterNamespaces();
    // A decode's large buffers are reused by the next, as in the viewer.
    KeepLargeBlocksForReuse();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    ImageFormatsStartup();
    THostileImage::Register();
    RunDecoderHelper(socket, memoryBytes);
}
