// SPDX-License-Identifier: GPL-2.0-or-later
// A writer for the safe writes' tests, in a process of its own.
//   safe_write_child FILE         saves two contents in turn over the file until it is killed
//                                 (6 MiB of 'b', then 4 MiB of 'a'), for the crash test;
//   safe_write_child --save FILE  saves "new" over the file once, as whoever runs it: ends with 0
//                                 when saved, 3 when the file may not be changed, 1 on any other
//                                 failure, the message on the standard output;
//   safe_write_child --leave FILE starts a write onto the file and ends in the middle of it, as
//                                 a killed program would, leaving its temporary file.

#include "files/SafeWrite.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--save") == 0) {
        try {
            ReplaceFileSafely(QString::fromLocal8Bit(argv[2]), QByteArray("new"), nullptr);
            return 0;
        } catch (const EReadOnlyFile& e) {
            std::printf("%s\n", e.what());
            return 3;
        } catch (const std::exception& e) {
            std::printf("%s\n", e.what());
            return 1;
        }
    }
    if (argc == 3 && std::strcmp(argv[1], "--leave") == 0) {
        TTemporaryFile temporary(QString::fromLocal8Bit(argv[2]));
        temporary.Write("half a picture", 14);
        std::_Exit(0);
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s [--save | --leave] FILE\n", argv[0]);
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
