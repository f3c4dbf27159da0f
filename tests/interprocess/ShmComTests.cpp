/*
 * Exercises the low-level pieces that shared regions are built from: carving typed memory out of a
 * block, filling fixed text fields, naming, creating and mapping regions, and counting and locking
 * inside them. Most refusals are compared by exact message text, so rewording an error breaks
 * these tests. Only the lock test at the end starts threads, four of them around one plain
 * counter.
 */
#include <gtest/gtest.h>

#include <boost/regex.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "interprocess/InterprocessSupport.h"
#include "processing/interprocess/ShmCom.h"
#include "vardun/com/PlacementAlloc.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

namespace ip = kel::processing::interprocess;
using corvane::test::messageOf;
using vardun::com::PlacementAlloc;
using vardun::com::exceptions::IllegalArgumentException;
using vardun::com::exceptions::IllegalStateException;

TEST(PlacementAlloc, placesPiecesBackToBackAndRefusesWhatDoesNotFit)
{
    std::uint8_t block[20] = {};
    PlacementAlloc alloc(block, sizeof(block));
    EXPECT_EQ(static_cast<void*>(alloc.allocate<std::int32_t>(2)), static_cast<void*>(block));
    // Two 4-byte words take bytes 0 to 7, so these 3 raw bytes start at offset 8 and leave 20 - 11
    // = 9.
    EXPECT_EQ(alloc.allocate(3), static_cast<void*>(block + 8));
    EXPECT_EQ(alloc.cursor().left, 9u);
    // 9 bytes hold two 4-byte words but not three; the cursor stays where it was.
    EXPECT_EQ(messageOf([&] { alloc.allocate<std::int32_t>(3); }), "PlacementAlloc out of bounds.");
    EXPECT_EQ(messageOf([&] { alloc.allocate(10); }), "PlacementAlloc out of bounds.");
    EXPECT_EQ(alloc.cursor().left, 9u);
    // Taking exactly what is left is allowed, and the start at 8 + 3 = 11 shows that the two
    // refusals moved nothing.
    EXPECT_EQ(alloc.allocate(9), static_cast<void*>(block + 11));
}

TEST(PlacementAlloc, aCursorWithoutAddressRefusesToMove)
{
    // 64 bytes would be enough for a request of 4, so the null address alone causes the refusal.
    PlacementAlloc alloc(nullptr, 64);
    try {
        alloc.allocate(4);
        FAIL();
    } catch (const IllegalStateException& error) {
        EXPECT_STREQ(error.what(), "PointerIterator==NULL");
        EXPECT_EQ(error.getSourceFile(), "vardun/com/PlacementAlloc");
    }
}

TEST(ShmCom, cpystrexTakesTextsShorterThanItsField)
{
    char field[512];
    // With no zero byte in the field beforehand, the text ends correctly only if cpystrex writes
    // the terminator: 511 letters plus one zero fill the 512 exactly.
    std::memset(field, 'x', sizeof(field));
    ip::cpystrex(field, std::string(511, 'a'));
    EXPECT_EQ(std::string(field), std::string(511, 'a'));
    char small[8] = "keep";
    try {
        // Eight characters leave no room for the terminator in eight bytes. The old text must
        // survive, so the length has to be checked before copying.
        ip::cpystrex(small, std::string("12345678"));
        FAIL();
    } catch (const IllegalArgumentException& error) {
        EXPECT_STREQ(error.what(), "'12345678' cpystrex length out of bounds");
        EXPECT_EQ(error.getSourceFile(), "processing/interprocess/ShmCom");
    }
    EXPECT_STREQ(small, "keep");
}

TEST(ShmCom, uniqueNamesAreVersionFourUuidsInLowerCase)
{
    const boost::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const auto name = ip::createUniqueName();
        EXPECT_TRUE(boost::regex_match(name, form)) << name;
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(ShmCom, regionsAreOwnerOnlyAndTheHeaderIsCheckedAgainstTheMapping)
{
    corvane::test::RegionNames names;
    const auto name = names.make("corvane-test-");
    auto memory = ip::createSharedMemory(name, 64);
    const auto status = std::filesystem::status(ip::regionPath(name));
    EXPECT_EQ(status.permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    auto created = ip::mapSizedRegion(memory, 64);
    EXPECT_EQ(created.size, 60u);  // the header counts from offset 4; the mapping holds 60 behind it
    EXPECT_EQ(ip::loadWord(created.start - 4), 64);

    // Without a size argument the length comes from the header word, and 64 - 4 must again give
    // 60.
    auto opened = ip::mapSizedRegion(ip::openSharedMemory(name));
    EXPECT_EQ(opened.start - static_cast<std::uint8_t*>(opened.region->get_address()), 4);
    EXPECT_EQ(opened.size, 60u);
    // Both mappings show the same memory, so the next open reads this value; 65 is one more than
    // the 64 bytes that exist.
    ip::storeWord(created.start - 4, 65);  // more than the region
    EXPECT_EQ(messageOf([&] { ip::mapSizedRegion(ip::openSharedMemory(name)); }), "region header out of bounds");
    EXPECT_TRUE(ip::mapSizedRegion(memory, 0).start == nullptr);
}

TEST(ShmCom, countsNeverGoBelowZero)
{
    std::int32_t count = 1;
    EXPECT_EQ(ip::decrementCount(&count), 0);
    EXPECT_EQ(ip::decrementCount(&count), 0);
    count = -5;  // spoiled by another process
    // A negative count comes back unchanged, neither lowered further nor reset to zero.
    EXPECT_EQ(ip::decrementCount(&count), -5);
}

// Writers and readers of one in-region lock on threads of this process: each writer changes a plain
// count twice under the lock, each reader reads it under the shared lock and must never see it half
// changed. Under ThreadSanitizer the same run also checks that the lock's calls are ordered as the
// lock orders them (its counters change under a spin lock it cannot see).
TEST(ShmCom, anInRegionLockKeepsWritersApartFromEachOtherAndFromReaders)
{
    alignas(8) std::uint8_t bytes[32] = {};
    ip::UpgradableMutex& lock = *ip::upgradableMutexAt(bytes);
    long count = 0;  // guarded by the lock
    constexpr int kRounds = 20000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::atomic<int> halfSeen{0}, timedOut{0};
    std::vector<std::thread> threads;
    for (int writer = 0; writer < 2; ++writer)
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                if (!ip::waitUntil(deadline, [&] { return ip::tryLock(lock); })) {
                    ++timedOut;
                    return;
                }
                ++count;
                // Between the two increments the count is odd, which is what a reader let in too
                // early would see.
                ++count;
                ip::unlock(lock);
            }
        });
    for (int reader = 0; reader < 2; ++reader)
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                if (!ip::waitUntil(deadline, [&] { return ip::tryLockSharable(lock); })) {
                    ++timedOut;
                    return;
                }
                if (count % 2 != 0)
                    ++halfSeen;
                ip::unlockSharable(lock);
            }
        });
    for (auto& thread : threads)
        thread.join();
    // A thread that timed out skipped its remaining rounds, so the totals below count only if none
    // did. The check follows the joins because ASSERT_EQ returns from the test, and destroying a
    // joinable thread ends the program.
    ASSERT_EQ(timedOut.load(), 0) << "a thread waited 30 s for the lock";
    EXPECT_EQ(halfSeen.load(), 0);
    // 2 writers times 2 increments times 20000 rounds give 80000; a lost update would leave less.
    EXPECT_EQ(count, 2L * 2 * kRounds);
}

}  // namespace
