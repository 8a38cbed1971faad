// SPDX-License-Identifier: GPL-2.0-or-later
// Only regular files are read: a named pipe, a socket, a device, a folder, and a link to any of
// them are refused at once with the reason, without waiting on the pipe; a regular file reads
// whole, within the bound asked for; a link is refused where links are.

#include "Exceptions.h"
#include "RegularFile.h"
#include "Streams.h"
#include "TestSetup.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

TEST(RegularFile, WhatIsNoFileIsRefusedWithoutWaiting)
{
    QTemporaryDir folder;
    const NamedPipe pipe(folder.filePath(QStringLiteral("pipe.png")));
    const QString socket = folder.filePath(QStringLiteral("socket.png"));
    ASSERT_TRUE(MakeSocketFile(socket));
    const QString linkToPipe = folder.filePath(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(pipe.Path(), linkToPipe));
    const QString linkToDevice = folder.filePath(QStringLiteral("null.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), linkToDevice));

    const struct {
        const char* Name;
        QString Path;
        const char* Reason;
    } cases[] = {
        { "named pipe", pipe.Path(), "it is a named pipe, not a file" },
        { "link to a named pipe", linkToPipe, "it is a named pipe, not a file" },
        { "socket", socket, "it is a socket, not a file" },
        { "device", QStringLiteral("/dev/zero"), "it is a device, not a file" },
        { "link to a device", linkToDevice, "it is a device, not a file" },
        { "folder", folder.path(), "it is a folder, not a file" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            TFileStream stream(c.Path, fmOpenRead);
            ADD_FAILURE() << "opened";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message().toStdString(), QStringLiteral("Cannot open file %1: %2").arg(c.Path, QLatin1String(c.Reason)).toStdString());
        }
    }
    EXPECT_FALSE(pipe.Waited());
}

TEST(RegularFile, ReadsAFileWithinItsBoundAndRefusesALinkWhereAsked)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.bin"));
    Write(path, QByteArray(1000, 'a'));
    const QString link = folder.filePath(QStringLiteral("link.bin"));
    ASSERT_TRUE(QFile::link(path, link));

    EXPECT_EQ(TRegularFile(link).ReadAll(1000), QByteArray(1000, 'a'));
    EXPECT_THROW(TRegularFile(path).ReadAll(999), EReadError);
    try {
        TRegularFile file(link, TLinks::Refuse);
        ADD_FAILURE() << "opened through the link";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().endsWith(QLatin1String("it is a symbolic link"))) << e.what();
    }
    EXPECT_THROW(TRegularFile(folder.filePath(QStringLiteral("none"))), EFOpenError);
}
