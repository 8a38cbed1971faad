// SPDX-License-Identifier: GPL-2.0-or-later
// The decoder helper: zarvenko-decoder --socket=FD --memory=BYTES, started by the viewer's pool
// of helpers (sandbox/DecoderPool.h), never by a user. It enters namespaces of its own while it
// has one thread, sets up the formats and the user's language, seals itself and answers the
// viewer's requests on the socket until the viewer closes it.

#include "app/Translations.h"

#include "HugePages.h"
#include "ImageFormats.h"
#include "sandbox/DecoderServer.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    int socket = -1;
    int64_t memoryBytes = 0;
    if (!ParseHelperArguments(argc, argv, socket, memoryBytes)) {
        std::fputs("zarvenko-decoder: started by the viewer only\n", stderr);
        return 2;
    }
    EnterNamespaces();
    // A decode's large buffers are reused by the next, as in the viewer.
    KeepLargeBlocksForReuse();
    // Drawings need fonts, and fonts a QGuiApplication; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    const TTranslations translations;
    ImageFormatsStartup();
    RunDecoderHelper(socket, memoryBytes);
}
