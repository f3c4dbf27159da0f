#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "processing/base/AudioThread.h"
#include "processing/base/BlockMemory.h"
#include "processing/node/Frames.h"
#include "tests/processing/AllocationCounter.h"

namespace {

using processing::BlockMemory;

struct Piece {
    unsigned char* bytes;
    std::size_t size;
    unsigned char fill;
};

// Pieces of every size class and its edges stay apart and keep what was written into them while
// others are made and released around them, including pieces reused after a release, and the
// largest sizes, which come from the heap.
TEST(BlockMemory, piecesOfEverySizeStayApartAndKeepTheirContents)
{
    const std::size_t sizes[] = {1, 8, 63, 64, 65, 127, 128, 200, 256, 1000, 2048, 4095, 4096, 4097, 10000};
    const std::size_t heldBefore = BlockMemory::bytesInUse();
    std::vector<Piece> live;
    unsigned char fill = 1;
    const auto make = [&](std::size_t size) {
        auto* bytes = static_cast<unsigned char*>(BlockMemory::allocate(size));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % 16, 0u) << size;
        std::memset(bytes, fill, size);
        live.push_back({bytes, size, fill});
        fill = static_cast<unsigned char>(fill % 250 + 1);
    };
    for (int round = 0; round < 40; ++round)
        for (const std::size_t size : sizes)
            make(size);
    // Every other piece back, then as many again: the released ones are handed out anew.
    std::vector<Piece> kept;
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (i % 2 == 0)
            BlockMemory::release(live[i].bytes, live[i].size);
        else
            kept.push_back(live[i]);
    }
    live = kept;
    for (int round = 0; round < 20; ++round)
        for (const std::size_t size : sizes)
            make(size);
    std::set<std::pair<std::uintptr_t, std::uintptr_t>> spans;
    for (const Piece& piece : live) {
        for (std::size_t k = 0; k < piece.size; ++k)
            ASSERT_EQ(piece.bytes[k], piece.fill) << "a piece of " << piece.size << " bytes was overwritten at " << k;
        const auto begin = reinterpret_cast<std::uintptr_t>(piece.bytes);
        spans.insert({begin, begin + piece.size});
    }
    // Sorted by start, no piece reaches into the next.
    std::uintptr_t end = 0;
    for (const auto& [first, last] : spans) {
        EXPECT_GE(first, end) << "pieces overlap";
        end = last;
    }
#if !defined(__SANITIZE_ADDRESS__)
    // What is out is counted, each piece at least at its size; the heap's large pieces are not.
    std::size_t regional = 0;
    for (const Piece& piece : live)
        regional += piece.size <= BlockMemory::kLargestPiece ? piece.size : 0;
    EXPECT_GE(BlockMemory::bytesInUse() - heldBefore, regional);
#endif
    for (const Piece& piece : live)
        BlockMemory::release(piece.bytes, piece.size);
    BlockMemory::release(nullptr, 64);
    EXPECT_EQ(BlockMemory::bytesInUse(), heldBefore) << "released pieces are still counted as held";
}

// Blocks made one after the other lie together, within one large page (the point of the regions),
// each channel on whole cache lines (a channel of 64 samples takes four lines, not five), unless
// the sanitizer's heap gives them.
TEST(BlockMemory, blocksMadeOneAfterTheOtherLieTogether)
{
    std::vector<std::unique_ptr<processing::Frames>> blocks;
    for (int i = 0; i < 8; ++i) {
        blocks.push_back(std::make_unique<processing::Frames>());
        blocks.back()->allocate(64);
    }
    std::set<std::uintptr_t> pages;
    for (const auto& block : blocks)
        for (int c = 0; c < 2; ++c) {
            const auto at = reinterpret_cast<std::uintptr_t>(block->channel(c));
            pages.insert(at >> 21);
#if !defined(__SANITIZE_ADDRESS__)
            EXPECT_EQ(at % 64, 0u);
#endif
            std::memset(block->channel(c), 0, 64 * sizeof(float));
        }
#if !defined(__SANITIZE_ADDRESS__)
    // Two when a region filled up on the way.
    EXPECT_LE(pages.size(), 2u) << "16 channels of 256 bytes spread over " << pages.size() << " large pages";
#endif
}

// Sample buffers come from regions of their own: objects made between them lie in no region that
// holds a buffer, whatever the blocks' length, so a block's walk over a large circuit's objects is
// not spread over its buffers' lines and pages. Released and made again, each kind stays on its side.
TEST(BlockMemory, objectsMadeBetweenSampleBuffersShareNoRegionWithThem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer every piece comes from the heap";
#else
    std::vector<std::pair<void*, std::size_t>> objects;
    std::vector<std::unique_ptr<processing::Frames>> blocks;
    const auto make = [&](int round) {
        for (int i = 0; i < 24; ++i) {
            const std::size_t size = 48 + 16 * static_cast<std::size_t>((i + round) % 12);
            objects.emplace_back(BlockMemory::allocate(size), size);
            blocks.push_back(std::make_unique<processing::Frames>());
            blocks.back()->allocate(i % 2 == 0 ? 512 : 64);
        }
    };
    make(0);
    for (std::size_t i = 0; i < objects.size(); i += 2) {
        BlockMemory::release(objects[i].first, objects[i].second);
        objects[i].first = nullptr;
        blocks[i].reset();
    }
    make(1);
    std::set<std::uintptr_t> objectRegions;
    std::set<std::uintptr_t> bufferRegions;
    for (const auto& [piece, size] : objects)
        if (piece != nullptr)
            objectRegions.insert(reinterpret_cast<std::uintptr_t>(piece) >> 21);
    for (const auto& block : blocks)
        if (block)
            for (int c = 0; c < 2; ++c)
                bufferRegions.insert(reinterpret_cast<std::uintptr_t>(block->channel(c)) >> 21);
    for (const std::uintptr_t region : objectRegions)
        EXPECT_EQ(bufferRegions.count(region), 0u) << "an object and a sample buffer share the region at "
                                                   << std::hex << (region << 21);
    for (const auto& [piece, size] : objects)
        BlockMemory::release(piece, size);
#endif
}

// On the audio thread every piece comes from the heap, where the allocation count sees it (the
// regions' lock is never waited for there), and it goes back there when released on any thread.
TEST(BlockMemory, piecesAskedForOnTheAudioThreadAreCountedHeapAllocations)
{
    void* piece = nullptr;
    long counted = 0;
    std::thread audio([&] {
        const processing::AudioThread::Scope scope;
        const corvane::test::AllocationScope allocations;
        piece = BlockMemory::allocate(256);
        counted = allocations.count();
        std::memset(piece, 7, 256);
    });
    audio.join();
    ASSERT_NE(piece, nullptr);
    if (corvane::test::AllocationScope::available())
        EXPECT_EQ(counted, 1);
    BlockMemory::release(piece, 256);

    // Off the audio thread a piece of the regions is no heap allocation at all.
    const corvane::test::AllocationScope allocations;
    void* regional = BlockMemory::allocate(256);
    const long made = allocations.count();
    BlockMemory::release(regional, 256);
#if !defined(__SANITIZE_ADDRESS__)
    if (corvane::test::AllocationScope::available())
        EXPECT_LE(made, 1) << "at most the region itself";
#endif
}

}  // namespace
