// SPDX-License-Identifier: GPL-2.0-or-later
#include "Exceptions.h"

#include "Consts.h"

Exception::Exception(QString message)
    : FMessage(std::move(message))
    , FUtf8(FMessage.toUtf8())
{
}

EAbort::EAbort()
    : Exception(SOperationAborted())
{
}

EOutOfMemory::EOutOfMemory()
    : Exception(SOutOfMemory())
{
}
