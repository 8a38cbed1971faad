// SPDX-License-Identifier: GPL-2.0-or-later
// The mailbox from worker threads to the window's thread: everything posted arrives once, there,
// in each poster's order, also what the receiver posts itself.

#include "picture/Mailbox.h"
#include "ViewerFixtures.h"
#include "WorkerThread.h"

#include <QCoreApplication>
#include <QThread>
#include <numeric>
#include <gtest/gtest.h>

TEST(Mailbox, EveryValueArrivesOnceOnTheOwnersThreadInEachPostersOrder)
{
    constexpr int Posters = 4, Values = 500;
    std::vector<std::vector<int>> arrived(Posters);
    bool elsewhere = false;
    bool repostArrived = false;
    TMailbox<std::pair<int, int>>* self = nullptr;
    TMailbox<std::pair<int, int>> mailbox([&](std::pair<int, int> value) {
        elsewhere |= QThread::currentThread() != QCoreApplication::instance()->thread();
        if (value.first < 0) {
            repostArrived = true;
            return;
        }
        arrived[size_t(value.first)].push_back(value.second);
        if (value.first == 0 && value.second == 0)
            self->Post({ -1, 0 }); // a receiver may post: it arrives after what waits already
    });
    self = &mailbox;
    {
        std::vector<TWorkerThread> posters;
        for (int p = 0; p < Posters; ++p)
            posters.emplace_back("poster", [&mailbox, p] {
                for (int v = 0; v < Values; ++v)
                    mailbox.Post({ p, v });
            });
    }
    EXPECT_FALSE(mailbox.IsEmpty()) << "nothing arrives before the event loop runs";
    ASSERT_TRUE(WaitFor([&] { return mailbox.IsEmpty() && repostArrived; }));
    EXPECT_FALSE(elsewhere);
    std::vector<int> inOrder(Values);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    for (int p = 0; p < Posters; ++p)
        EXPECT_EQ(arrived[size_t(p)], inOrder) << p;
}
