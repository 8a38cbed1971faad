// SPDX-License-Identifier: GPL-2.0-or-later
#include "sandbox/DecoderHelpers.h"

TDecoderHelpers::TDecoderHelpers(TKind kind, TDecoderPoolSettings settings)
{
    if (kind == dhPool && settings.Program.isEmpty())
        settings.Program = TDecoderPool::DefaultProgram();
    if (kind == dhForked)
        settings.Program.clear();
    TDecoderPool::Start(std::move(settings));
}

TDecoderHelpers::~TDecoderHelpers() { TDecoderPool::Stop(); }
