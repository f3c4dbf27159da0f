/*
 * Runs a block stream through real shared regions, with writer and reader as separate Stream
 * objects in one process. The writer raises a counter with each block, while a reader keeps its
 * own position and learns from the result of readBlock whether it got a block, is ahead or has
 * fallen behind. Some tests read or spoil raw words of the region beside the Stream, so they
 * depend on its exact byte layout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "interprocess/InterprocessSupport.h"
#include "processing/interprocess/Stream.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

namespace ip = kel::processing::interprocess;
using corvane::test::messageOf;
using corvane::test::RawRegion;
using corvane::test::RegionNames;
using ip::Stream;

/// Writes block k of N samples with left sample i = 1000 k + i and right = -left.
void writeBlocks(Stream& stream, int count)
{
    const int n = stream.getBlockSize();
    std::vector<float> left(static_cast<std::size_t>(n)), right(left.size());
    for (int k = 0; k < count; ++k) {
        // The stream's own counter numbers the block, so later calls continue the series: block 4
        // starts at 4000, and its fourth sample is 4003 left and -4003 right.
        const int block = stream.getCounter();
        for (int i = 0; i < n; ++i) {
            left[static_cast<std::size_t>(i)] = static_cast<float>(1000 * block + i);
            right[static_cast<std::size_t>(i)] = -left[static_cast<std::size_t>(i)];
        }
        ASSERT_TRUE(stream.writeBlock(left.data(), right.data(), 1000));
    }
}

class StreamTest : public ::testing::Test {
protected:
    // Must stay declared before name, because members are initialised in this order and name is
    // made from it.
    RegionNames names;
    std::string name = names.make("corvane-stream-");
};

TEST_F(StreamTest, aStreamOf512FramesLaysOutItsRegionByteForByte)
{
    auto stream = Stream::create(name, 512, 2, 0);
    EXPECT_EQ(std::filesystem::file_size(ip::regionPath(name)), 14644u);
    RawRegion raw(name);
    EXPECT_EQ(raw.word(0), 14644);
    EXPECT_EQ(raw.word(4), 1);    // user count
    EXPECT_EQ(raw.word(8), 512);  // N
    EXPECT_EQ(raw.word(12), 2);
    EXPECT_EQ(raw.word(16), 0);
    EXPECT_EQ(raw.word(56), 512);  // the block record's N
    // Buffer positions are stored as distances from the field that holds them. The two buffers
    // start 4172 - 76 = 4096 bytes apart, room for 2 blocks of 512 four-byte floats.
    EXPECT_EQ(60 + raw.word(60), 76);
    EXPECT_EQ(64 + raw.word(64), 4172);
    EXPECT_EQ(raw.word(68), 0);  // counter

    auto withParameters = Stream::create(names.make("corvane-stream-"), 64, 1, 3);
    EXPECT_EQ(withParameters->getNumParameters(), 3);
    EXPECT_EQ(withParameters->getNumChannels(), 1);
}

TEST_F(StreamTest, createRefusesWhatItCannotCarry)
{
    EXPECT_EQ(messageOf([&] { Stream::create(name, 512, 3, 0); }), "interprocess::Stream multichannel not supported yet.");
    EXPECT_EQ(messageOf([&] { Stream::create(name, 512, 0, 0); }), "creating interprocess::Stream with illegal arguments.");
    EXPECT_EQ(messageOf([&] { Stream::create(name, 0, 2, 0); }), "creating interprocess::Stream with illegal arguments.");
    // 2^29 frames in 2 buffers of 2 blocks need 2^33 bytes of floats, more than the region's
    // 32-bit size word can state.
    EXPECT_EQ(messageOf([&] { Stream::create(name, 1 << 29, 2, 0); }), "creating interprocess::Stream with illegal arguments.");
    EXPECT_FALSE(corvane::test::regionExists(name));
}

TEST_F(StreamTest, readBlockFollowsTheWriter)
{
    auto writer = Stream::create(name, 4, 2, 0);
    auto reader = Stream::open(name);
    ASSERT_TRUE(reader);
    EXPECT_EQ(writer->getUserCount(), 2);
    float left[4], right[4];
    std::int32_t position = -1;
    EXPECT_EQ(reader->readBlock(left, right, 4, position), 1);  // nothing written yet
    EXPECT_EQ(position, -1);

    struct Case {
        int counter;        // blocks written before the read
        std::int32_t from;  // reader position
        int result;
        std::int32_t after;
        float first;  // left[0] when copied
    };
    // A position is the number of the next block wanted; blocks counter - 2 and counter - 1 are
    // still held. Ahead of the writer the result is position - counter + 1, as in 12 - 9 + 1 = 4;
    // too far behind it is negative, as in 4 - 9 + 2 = -3. Neither moves the position. From -1 the
    // reader takes the newest block: at counter 5 it copies block 4 and moves to 5.
    const Case cases[] = {
        {5, -1, 0, 5, 4000.0f},  // newest block (4), first half
        {5, 5, 1, 5, 0.0f},      // ahead by one
        {6, 4, 0, 5, 4000.0f},   // still in the buffers
        {7, 4, -1, 4, 0.0f},     // overwritten: position - counter + 2
        {9, 4, -3, 4, 0.0f},
        {9, 12, 4, 12, 0.0f},
    };
    for (const Case& c : cases) {
        // The cases share one stream, so their counters must never fall from one to the next; an
        // equal counter writes nothing.
        writeBlocks(*writer, c.counter - writer->getCounter());
        ASSERT_EQ(writer->getCounter(), c.counter);
        position = c.from;
        std::fill_n(left, 4, 0.0f);
        ASSERT_TRUE(reader->tryLockSharable());
        EXPECT_EQ(reader->readBlock(left, right, 4, position), c.result) << c.counter << "/" << c.from;
        reader->unlockSharable();
        EXPECT_EQ(position, c.after) << c.counter << "/" << c.from;
        if (c.result == 0) {
            EXPECT_EQ(left[0], c.first);
            EXPECT_EQ(right[3], -(c.first + 3));
        }
    }
}

TEST_F(StreamTest, readBlockCopiesAtMostTheDestinationsLength)
{
    auto writer = Stream::create(name, 8, 2, 0);
    writeBlocks(*writer, 1);
    auto reader = Stream::open(name);
    std::vector<float> left(5, -1.0f), right(5, -1.0f);
    std::int32_t position = -1;
    // Three of the block's eight samples are asked for, so the last two elements must keep their
    // -1.
    EXPECT_EQ(reader->readBlock(left.data(), right.data(), 3, position), 0);
    EXPECT_EQ(left, (std::vector<float>{0, 1, 2, -1, -1}));
}

TEST_F(StreamTest, theWriterWaitsForReadersAndReadersNeverWait)
{
    auto writer = Stream::create(name, 4, 2, 0);
    auto reader = Stream::open(name);
    ASSERT_TRUE(reader->tryLockSharable());
    ASSERT_TRUE(writer->tryLockSharable());  // readers share
    const float block[4] = {};
    EXPECT_FALSE(writer->writeBlock(block, block, 20));
    reader->unlockSharable();
    writer->unlockSharable();
    EXPECT_TRUE(writer->writeBlock(block, block, 20));
}

TEST_F(StreamTest, openRefusesMissingAndMisshapenStreams)
{
    EXPECT_FALSE(Stream::open(name));
    struct Case {
        const char* what;
        std::size_t offset;
        std::int32_t value;
    };
    // Stream of N = 16, P = 2: record at 64, buffers at 84 and 212; S = 6716.
    const Case cases[] = {
        {"S beyond the region", 0, 1 << 30},
        {"three channels", 12, 3},
        {"no channels", 12, 0},
        {"P beyond the region", 16, 1 << 28},
        {"negative P", 16, -1},
        {"N beyond the region", 8, 1 << 28},
        {"record N differs", 64, 32},
        {"buffer 0 outside", 68, 1 << 20},
        {"buffer 1 before the region", 72, -4096},
    };
    for (const Case& c : cases) {
        auto writer = Stream::create(name, 16, 2, 2);
        ASSERT_EQ(RawRegion(name).word(64), 16);
        // The intact stream has to open first, so that the refusal below can only come from the
        // spoiled word. This temporary user leaves at the end of the statement, which brings the
        // count back to 1.
        ASSERT_TRUE(Stream::open(name)) << c.what;
        RawRegion(name).setWord(c.offset, c.value);
        EXPECT_FALSE(Stream::open(name)) << c.what;
        // A refused open must not stay counted as a user, or the name would outlast the last real
        // one.
        EXPECT_EQ(writer->getUserCount(), 1) << c.what;
    }
}

TEST_F(StreamTest, theLastUserRemovesTheName)
{
    auto writer = Stream::create(name, 4, 2, 1);
    auto reader = Stream::open(name);
    writer->setParameter(0, 0.25f);
    writer->setTimeStamp(1234);
    EXPECT_EQ(reader->getParameter(0), 0.25f);
    EXPECT_EQ(reader->getTimeStamp(), 1234);
    // The creator leaves first, which shows that removal depends on the number of users left and
    // not on who made the region.
    writer.reset();
    EXPECT_TRUE(corvane::test::regionExists(name));
    reader.reset();
    EXPECT_FALSE(corvane::test::regionExists(name));
}

}  // namespace
