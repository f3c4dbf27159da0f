/*
 * Pins down how sample blocks and a delay ring treat their memory. Frames either owns its two
 * channels or borrows the host's, and a borrowed block must not change its size. GenericDCStream
 * adds samples ahead of a moving position and clears what it reads, so later adds find empty
 * slots.
 */
#include <gtest/gtest.h>

#include <vector>

#include "processing/node/Frames.h"
#include "processing/node/GenericDCStream.h"

namespace {

using processing::Frames;

TEST(Frames, BorrowedBlockRefusesToAllocateAndLeavesHostBuffersAlone)
{
    std::vector<float> left(4, 1.f), right(4, 2.f);
    Frames block(left.data(), right.data(), 4);
    EXPECT_THROW(block.allocate(8), processing::InvalidMemAlloc);
    try {
        block.resize(8);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "invalid_mem_alloc");
    }
    // Both refused calls must leave length and pointers as they were, since the block still refers
    // to the host's vectors.
    EXPECT_EQ(block.getLength(), 4);
    EXPECT_EQ(block.channel(0), left.data());
    EXPECT_EQ(block.channel(1), right.data());
}

TEST(Frames, CopyFromTakesTheSourceLengthAndZeroesTheTail)
{
    Frames source;
    source.allocate(512);
    for (int i = 0; i < 512; ++i) {
        source.channel(0)[i] = float(i);
        source.channel(1)[i] = -float(i);
    }
    Frames spare;
    ASSERT_EQ(spare.getLength(), 0);
    // The count limits the samples copied, not the length: 256 are copied, the spare block grows
    // from 0 to 512, and the rest is zero.
    spare.copyFrom(source, 256);
    ASSERT_EQ(spare.getLength(), 512);
    for (int i = 0; i < 512; ++i) {
        EXPECT_EQ(spare.channel(0)[i], i < 256 ? float(i) : 0.f) << i;
        EXPECT_EQ(spare.channel(1)[i], i < 256 ? -float(i) : 0.f) << i;
    }
}

TEST(Frames, ClearIsLimitedToTheLength)
{
    Frames block;
    block.allocate(8);
    for (int i = 0; i < 8; ++i)
        block.channel(0)[i] = block.channel(1)[i] = 1.f;
    // A count beyond the length is cut to 8; otherwise the clear would write past the channels.
    block.clear(100);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(block.channel(0)[i] + block.channel(1)[i], 0.f);
}

TEST(GenericDCStream, AddsAtAnOffsetAndReadConsumesInOrder)
{
    processing::GenericDCStream<float> stream;
    stream.prepare(4, 2);  // ring of 6
    const float a[4] = {1, 2, 3, 4};
    const float b[4] = {10, 20, 30, 40};
    stream.add(a, b, 4, 2);
    float l[4], r[4];
    stream.read(4, l, r);
    EXPECT_EQ(std::vector<float>(l, l + 4), (std::vector<float>{0, 0, 1, 2}));
    EXPECT_EQ(std::vector<float>(r, r + 4), (std::vector<float>{0, 0, 10, 20}));
    EXPECT_EQ(stream.getPosition(), 4);
    // The position is 4, so 1, 2, 3, 4 land in slots 4, 5, 0 and 1. Slots 4 and 5 still hold 3 and
    // 4, which gives 4 and 6; the position then wraps from 8 to 2.
    stream.add(a, b, 4, 0);
    stream.read(4, l, r);  // 3 and 4 left over from the first add, wrapped around the ring
    EXPECT_EQ(std::vector<float>(l, l + 4), (std::vector<float>{4, 6, 3, 4}));
    EXPECT_EQ(stream.getPosition(), 2);
}

TEST(GenericDCStream, ReadWithoutDestinationZeroesAndAdvances)
{
    processing::GenericDCStream<float> stream;
    stream.prepare(4, 0);
    const float a[4] = {1, 1, 1, 1};
    stream.add(a, a, 4, 0);
    stream.read(3, nullptr, nullptr);
    EXPECT_EQ(stream.getPosition(), 3);
    float l[4], r[4];
    // Slot 3 still holds its 1; the read then wraps to slots 0 to 2, which the read without
    // destination has zeroed.
    stream.read(4, l, r);
    EXPECT_EQ(std::vector<float>(l, l + 4), (std::vector<float>{1, 0, 0, 0}));
}

TEST(GenericDCStream, SetDelayResizesAndZeroesTheRing)
{
    processing::GenericDCStream<float> stream;
    stream.prepare(4, 0);
    const float a[4] = {1, 1, 1, 1};
    stream.add(a, a, 4, 0);
    stream.setDelay(32);
    EXPECT_EQ(stream.getDelay(), 32);
    // The ring now has 4 + 32 = 36 slots.
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(stream.channel(0)[i], 0.f);
}

}  // namespace
