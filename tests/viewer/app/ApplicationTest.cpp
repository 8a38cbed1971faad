// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Application.h"
#include "Exceptions.h"

#include <gtest/gtest.h>
#include <new>

TEST(Application, GuardedHandlersReportTheMessageAndDropTheQuietCancellation)
{
    QStringList shown;
    SetErrorBoxHook([&](const QString& message) { shown << message; });
    Guarded([] { throw EFOpenError(QStringLiteral("Cannot open file /x.jpg")); });
    Guarded([] { throw EAbort(); });
    Guarded([] { throw std::bad_alloc(); });
    Guarded([] { });
    SetErrorBoxHook(nullptr);
    EXPECT_EQ(shown, QStringList({ "Cannot open file /x.jpg", "Out of memory" }));
}
