// SPDX-License-Identifier: GPL-2.0-or-later
// What a killed save leaves (a writer that ends in the middle of its write, in a process of its
// own) is removed at the next start when it is older than the run and its original is whole; a
// temporary file whose original is gone, one newer than the run, and one a living writer holds
// stay.

#include "files/FileFixtures.h"
#include "files/SafeWrite.h"
#include "files/WriteRecord.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The folder's temporary files of the safe writes.
QStringList Temporaries(const QString& folder) { return Entries(folder).filter(QRegularExpression(QStringLiteral("^\\.zarvenko-"))); }

// A writer that ends in the middle of its write onto the file.
void LeaveWrite(const QString& path)
{
    QProcess child;
    child.start(QStringLiteral(SAFE_WRITE_CHILD), { QStringLiteral("--leave"), path });
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

} // namespace

TEST(WriteRecord, LeftoversOfKilledSavesGoAtTheNextStartWhenTheirOriginalIsWhole)
{
    QTemporaryDir state;
    const EnvironmentGuard stateHome("XDG_STATE_HOME", QFile::encodeName(state.path()));
    const struct {
        const char* Name;
        bool Existed;                        // the write was to replace a file
        std::function<void(const QString&)> After; // what happened to the file since
        bool BeforeTheRun;                   // the write came before the run started
        bool Removed;
    } cases[] = {
        { "a save, the original as it was", true, nullptr, true, true },
        { "a new file", false, nullptr, true, true },
        { "a save, the original changed since", true, [](const QString& path) { WriteFile(path, "edited elsewhere"); }, true, true },
        { "a save, the original gone", true, [](const QString& path) { QFile::remove(path); }, true, false },
        { "a save newer than the run", true, nullptr, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("photo.jpg"));
        if (c.Existed)
            WriteFile(path, "the picture");
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        LeaveWrite(path);
        ASSERT_EQ(Temporaries(folder.path()).size(), 1);
        if (c.After)
            c.After(path);
        QThread::msleep(5);
        const QDateTime run = c.BeforeTheRun ? QDateTime::currentDateTime() : before;
        EXPECT_EQ(RemoveLeftoverTemporaries(run), c.Removed ? 1 : 0);
        EXPECT_EQ(Temporaries(folder.path()).size(), c.Removed ? 0 : 1);
        // The record of what was removed goes; the one of what stays is looked at again.
        EXPECT_EQ(Entries(TWriteRecord::Folder()).size(), c.Removed ? 0 : 1);
        QDir(TWriteRecord::Folder()).removeRecursively();
    }
}

TEST(WriteRecord, AWriteGoingOnIsLeftAlone)
{
    QTemporaryDir state;
    const EnvironmentGuard stateHome("XDG_STATE_HOME", QFile::encodeName(state.path()));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    WriteFile(path, "the picture");
    {
        TTemporaryFile writing(path);
        writing.Write("half", 4);
        QThread::msleep(5);
        // A second program started now finds the file locked by its living writer.
        EXPECT_EQ(RemoveLeftoverTemporaries(QDateTime::currentDateTime()), 0);
        EXPECT_EQ(Temporaries(folder.path()).size(), 1);
        writing.Commit(true);
    }
    EXPECT_EQ(ReadAll(path), QByteArray("half"));
    EXPECT_EQ(Entries(TWriteRecord::Folder()), QStringList()) << "the record goes with the write";
}
