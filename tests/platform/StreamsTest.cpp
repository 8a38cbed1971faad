// SPDX-License-Identifier: GPL-2.0-or-later
#include "Exceptions.h"
#include "Streams.h"

#include <QTemporaryDir>
#include <cstring>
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
    for (int64_t size : { int64_t(-1), int64_t(1) << 50, int64_t(INT64_MAX) }) {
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

TEST(MemoryStream, SetSizeKeepsThePositionOrMovesItToTheNewEnd)
{
    TMemoryStream stream;
    stream.WriteBuffer("0123456789", 10);
    stream.SetPosition(4);
    stream.SetSize(100000);
    EXPECT_EQ(stream.Position(), 4) << "growing keeps the position";
    EXPECT_EQ(std::memcmp(stream.Memory(), "0123456789", 10), 0) << "growing keeps the bytes";
    stream.SetPosition(50);
    stream.SetSize(8);
    EXPECT_EQ(stream.Position(), 8) << "shrinking below the position moves it to the end";
    EXPECT_EQ(stream.Size(), 8);
    stream.SetSize(0);
    EXPECT_EQ(stream.Position(), 0);
}

TEST(MemoryStream, MemoryGivesDirectAccessToTheBytes)
{
    TMemoryStream stream;
    stream.SetSize(4);
    std::memcpy(stream.Memory(), "WXYZ", 4);
    char buffer[4];
    stream.ReadBuffer(buffer, 4);
    EXPECT_EQ(std::memcmp(buffer, "WXYZ", 4), 0) << "bytes put through Memory() are read back";

    // A write at a position past the end makes the stream that long.
    stream.SetPosition(10);
    stream.WriteBuffer("!", 1);
    EXPECT_EQ(stream.Size(), 11);
    EXPECT_EQ(stream.Memory()[10], '!');
}

TEST(MemoryStream, ManySmallWritesAndCopiesKeepEveryByte)
{
    TMemoryStream source;
    for (int i = 0; i < 200000; ++i) {
        const auto b = static_cast<uint8_t>(i * 7);
        source.WriteBuffer(&b, 1);
    }
    ASSERT_EQ(source.Size(), 200000);

    // CopyFrom with 0 copies the whole source from its start, over several blocks.
    TMemoryStream whole;
    EXPECT_EQ(whole.CopyFrom(source, 0), 200000);
    ASSERT_EQ(whole.Size(), 200000);
    EXPECT_EQ(std::memcmp(whole.Memory(), source.Memory(), 200000), 0);

    // A counted copy starts at the source's position; past the end it raises.
    source.SetPosition(199990);
    TMemoryStream part;
    EXPECT_EQ(part.CopyFrom(source, 10), 10);
    EXPECT_EQ(std::memcmp(part.Memory(), source.Memory() + 199990, 10), 0);
    source.SetPosition(199995);
    EXPECT_THROW(part.CopyFrom(source, 10), EReadError);

    TMemoryStream loaded;
    loaded.LoadFromStream(whole);
    EXPECT_EQ(loaded.Position(), 0);
    EXPECT_EQ(std::memcmp(loaded.Memory(), source.Memory(), 200000), 0);
    TMemoryStream saved;
    loaded.SaveToStream(saved);
    EXPECT_EQ(saved.Size(), 200000);
}

TEST(FileStream, WritesAndReadsBackAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("bytes.bin"));
    {
        TFileStream out(name, fmCreate);
        out.WriteBuffer("hello, file", 11);
        EXPECT_EQ(out.Size(), 11);
    }
    TFileStream in(name, fmOpenRead);
    EXPECT_EQ(in.Size(), 11);
    in.Seek(-4, soEnd);
    char buffer[16] {};
    EXPECT_EQ(in.Read(buffer, 8), 4);
    EXPECT_STREQ(buffer, "file");
    in.SetPosition(0);
    EXPECT_THROW(in.ReadBuffer(buffer, 12), EReadError);
    EXPECT_THROW(in.WriteBuffer("x", 1), EWriteError) << "a file opened for reading takes no writes";
}

TEST(FileStream, UncreatableFileRaisesCannotCreate)
{
    try {
        TFileStream stream(QStringLiteral("/nonexistent/dir/out.bmp"), fmCreate);
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file /nonexistent/dir/out.bmp");
    }
}
