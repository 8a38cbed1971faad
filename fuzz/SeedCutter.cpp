// SPDX-License-Identifier: GPL-2.0-or-later
// fuzz_seed_cutter: cuts a large EMF into EMFs of at most a given size, for the fuzz programs,
// whose inputs are short. Each piece is the file's header, a run of its records in order, and an
// end-of-file record, with the header's byte and record counts made to fit.
//
//   fuzz_seed_cutter FILE.emf PREFIX MAX_BYTES   writes PREFIX-0.emf, PREFIX-1.emf, ...
//
// Not a fuzz program: it only reads the records' type and size, so it trusts no more than that.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint32_t U32(const std::vector<char>& data, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, data.data() + at, 4);
    return value;
}

void Put32(std::vector<char>& data, size_t at, uint32_t value) { std::memcpy(data.data() + at, &value, 4); }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t limit = std::strtoul(argv[3], nullptr, 10);
    // An EMF begins with its header record (type 1); nBytes at 48, nRecords at 52.
    if (file.size() < 88 || U32(file, 0) != 1 || U32(file, 4) < 88 || U32(file, 4) > file.size())
        return 1;
    const size_t headerSize = U32(file, 4);
    const char eof[20] = { 14, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 20, 0, 0, 0 };
    std::vector<char> piece;
    uint32_t records = 0;
    int pieces = 0;
    auto start = [&] {
        piece.assign(file.begin(), file.begin() + long(headerSize));
        records = 1;
    };
    auto flush = [&] {
        if (records <= 1)
            return;
        piece.insert(piece.end(), eof, eof + sizeof(eof));
        Put32(piece, 48, uint32_t(piece.size()));
        Put32(piece, 52, records + 1);
        const std::string name = std::string(argv[2]) + "-" + std::to_string(pieces++) + ".emf";
        std::ofstream(name, std::ios::binary).write(piece.data(), long(piece.size()));
    };
    start();
    for (size_t at = headerSize; file.size() - at >= 8;) {
        const uint32_t type = U32(file, at), size = U32(file, at + 4);
        if (size < 8 || size % 4 || size > file.size() - at || type == 14)
            break;
        if (headerSize + size + sizeof(eof) > limit) {
            at += size;
            continue;
        }
        if (piece.size() + size + sizeof(eof) > limit) {
            flush();
            start();
        }
        piece.insert(piece.end(), file.begin() + long(at), file.begin() + long(at + size));
        ++records;
        at += size;
    }
    flush();
    std::printf("%d\n", pieces);
    return 0;
}
