// SPDX-License-Identifier: GPL-2.0-or-later
#include "TestGraphic.h"

#include "Exceptions.h"
#include "Streams.h"

#include <QFile>

DEFINE_CLASS_INFO(TTestGraphic, TGraphic)
DEFINE_CLASS_INFO(TOtherTestGraphic, TTestGraphic)

void TTestGraphic::ReadFromStream(TStream& stream)
{
    ++StreamReads;
    Progress(this, prStarting, 0, false, Rect(0, 0, 0, 0), QStringLiteral("reading"));
    QByteArray bytes(stream.Size() - stream.Position(), Qt::Uninitialized);
    stream.ReadBuffer(bytes.data(), bytes.size());
    if (!bytes.startsWith("TG"))
        throw EInvalidGraphic(QStringLiteral("Test graphic is not valid"));
    Progress(this, prRunning, 50, true, Rect(0, 0, 1, 1), QStringLiteral("reading"));
    Payload = bytes.mid(2);
    Progress(this, prEnding, 100, false, Rect(0, 0, 0, 0), QStringLiteral("reading"));
    NotifyChange(this);
}

void TTestGraphic::WriteToStream(TStream& stream)
{
    ++StreamWrites;
    stream.WriteBuffer("TG", 2);
    stream.WriteBuffer(Payload.constData(), Payload.size());
}

bool WriteFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
