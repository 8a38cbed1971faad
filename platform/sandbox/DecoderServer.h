// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The decoder helper's side: what a helper process does between its start and its end. It
// prepares what the decoders load lazily (Qt's image plugins, the fonts drawings use), seals
// itself (Seal.h), then answers the viewer's requests on its socket with the graphic classes of
// the format registry, in its own process: the viewer's copy of those classes sends their work
// here (DecoderPool.h). See DecoderMessages_p.h for the requests.
//
// Threads: the helper's main thread; the decoders may start threads of their own.

#include "sandbox/Seal.h"

// Loads what a decode would otherwise open files for after the seal: every Qt image plugin,
// LibRaw's threads (and a fixed time zone for it), and the fonts of the common families (those
// a metafile or an SVG names, and the generic ones fontconfig gives for the rest). Needs the formats registered and a QGuiApplication.
void PrepareDecoders();

// Answers requests until the viewer closes the socket. A helper whose seal has no filter
// answers every request with a failure: it never decodes unsealed.
void ServeDecodes(int socket, const TSealReport& seal);

// The helper program's whole life after its application and formats are set up: namespaces
// must have been entered (or refused) before the application started its threads. Ends the
// process with _exit.
[[noreturn]] void RunDecoderHelper(int socket, int64_t memoryBytes);

// The helper program's arguments: --socket=FD --memory=BYTES. False when they are not those.
bool ParseHelperArguments(int argc, char** argv, int& socket, int64_t& memoryBytes);
