// SPDX-License-Identifier: GPL-2.0-or-later
// The end of a program of the sanitized build: LeakSanitizer's check at the exit must survive the
// thread-local storage of a library loaded after the start (Qt's JPEG plugin brings libjpeg's),
// wherever the allocator put it.

#include <QProcess>
#include <gtest/gtest.h>

TEST(SanitizedExit, SurvivesThreadLocalStorageOfALibraryLoadedLate)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only the AddressSanitizer build checks for leaks at the exit";
#endif
    QProcess child;
    child.start(QStringLiteral(TLS_BLOCK_CHILD), {});
    ASSERT_TRUE(child.waitForFinished(60000));
    const std::string errors = child.readAllStandardError().toStdString();
    ASSERT_NE(child.exitCode(), 3) << "the block was not where the check used to fail: " << errors;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(child.exitCode(), 0) << errors;
}
