#include "Exceptions.h"
#include "Streams.h"

#include <gtest/gtest.h>

TEST(MemoryStream, ReadsAndWritesCountsAndPosition)
{
    TMemoryStream stream;
    EXPECT_EQ(stream.Write("abcdef", 6), 6);
    EXPECT_EQ(stream.Position(), 6);
    EXPECT_EQ(stream.Size(), 6);
    stream.SetPosition(4);
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 8), 2);
    EXPECT_STREQ(buffer, "ef");
    EXPECT_EQ(stream.Read(buffer, 8), 0);
    stream.SetPosition(-3);
    EXPECT_EQ(stream.Read(buffer, 1), 0) << "a position before the start reads nothing";
}

TEST(MemoryStream, ReadBufferAndWriteBufferRaiseOnShortTransfers)
{
    TMemoryStream stream;
    stream.WriteBuffer("xyz", 3);
    stream.SetPosition(1);
    char buffer[4];
    try {
        stream.ReadBuffer(buffer, 3);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
}

TEST(MemoryStream, SetSizeRefusesWhatItCannotHold)
{
    TMemoryStream stream;
    for (int64_t size : { int64_t(-1), int64_t(INT64_MAX) }) {
        SCOPED_TRACE(size);
        try {
            stream.SetSize(size);
            FAIL();
        } catch (const EStreamError& e) {
            EXPECT_EQ(e.Message(), "Out of memory while expanding memory stream");
        }
        EXPECT_EQ(stream.Size(), 0);
    }
    stream.SetSize(5000);
    EXPECT_EQ(stream.Size(), 5000);
    EXPECT_NE(stream.Memory(), nullptr);
    EXPECT_EQ(stream.Position(), 0);
}

TEST(FileStream, MissingFileRaisesCannotOpen)
{
    try {
        TFileStream stream(QStringLiteral("/nonexistent/x.jpg"), fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file /nonexistent/x.jpg");
    }
}
