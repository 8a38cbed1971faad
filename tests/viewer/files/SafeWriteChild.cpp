// SPDX-License-Identifier: GPL-2.0-or-later
// The writer of the safe writes' crash test: saves two contents in turn over the file until it is
// killed. The contents are those the test expects: 6 MiB of 'b', then 4 MiB of 'a'.

#include "files/SafeWrite.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QByteArray contents[] = { QByteArray(6 << 20, 'b'), QByteArray(4 << 20, 'a') };
    try {
        for (unsigned round = 0;; ++round)
            ReplaceFileSafely(path, contents[round % 2], nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
