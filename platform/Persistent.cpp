// SPDX-License-Identifier: GPL-2.0-or-later
#include "Persistent.h"

#include "Consts.h"
#include "Exceptions.h"

const TClassInfo& TObject::StaticClassInfo()
{
    static const TClassInfo info { "TObject", nullptr };
    return info;
}

DEFINE_CLASS_INFO(TPersistent, TObject)

void TPersistent::CopyFrom(const TPersistent* source)
{
    if (!source)
        AssignError(nullptr);
    source->CopyTo(this);
}

// Nothing can copy itself into an arbitrary object: the failure names this class as the
// source and the destination as the target.
void TPersistent::CopyTo(TPersistent* destination) const
{
    const QString target = destination ? destination->ClassName() : QStringLiteral("nil");
    throw EConvertError(Format(SAssignError(), { ClassName(), target }));
}

void TPersistent::AssignError(const TPersistent* source) const
{
    const QString sourceName = source ? source->ClassName() : QStringLiteral("nil");
    throw EConvertError(Format(SAssignError(), { sourceName, ClassName() }));
}
