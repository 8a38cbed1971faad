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

void TPersistent::CopyTo(TPersistent* destination) const
{
    if (!destination)
        throw EConvertError(Format(SAssignError(), { ClassName(), QStringLiteral("nil") }));
    // The destination reports the failure with itself as the target class.
    throw EConvertError(Format(SAssignError(), { ClassName(), destination->ClassName() }));
}

void TPersistent::AssignError(const TPersistent* source) const
{
    const QString sourceName = source ? source->ClassName() : QStringLiteral("nil");
    throw EConvertError(Format(SAssignError(), { sourceName, ClassName() }));
}
