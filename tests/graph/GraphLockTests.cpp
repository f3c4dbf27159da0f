#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "com/qebError/QebTimedLock.h"
#include "processing/graph/GraphLock.h"
#include "vardun/com/threads/TimedLock.h"

namespace {

using namespace std::chrono_literals;

TEST(GraphLock, anotherThreadMayReleaseIt)
{
    processing::GraphLock lock;
    lock.lock();
    EXPECT_FALSE(lock.try_lock());
    std::thread([&] { lock.unlock(); }).join();
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

TEST(GraphLock, timedWaitEndsAtTheDeadlineOrWhenReleased)
{
    processing::GraphLock lock;
    lock.lock();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(lock.try_lock_for(20ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);

    std::thread releaser([&] {
        std::this_thread::sleep_for(10ms);
        lock.unlock();
    });
    EXPECT_TRUE(lock.try_lock_for(5s));
    releaser.join();
    EXPECT_TRUE(lock.isLocked());
    lock.unlock();
}

TEST(GraphLock, timedLockHelperThrowsTheProcessingDeadlock)
{
    vardun::com::LockWaits::setTestDivisor(1000);
    processing::GraphLock lock;
    lock.lock();
    EXPECT_THROW(QEB_TIMED_LOCK(lock, vardun::com::kLockWaitGraph), com::qebError::DeadlockException);
    lock.unlock();
    {
        auto guard = QEB_TIMED_LOCK(lock, vardun::com::kLockWaitGraph);
        EXPECT_TRUE(lock.isLocked());
    }
    EXPECT_FALSE(lock.isLocked());
    vardun::com::LockWaits::setTestDivisor(1);
}

// The block's door: a block and an editor never hold the graph at once, whichever comes first.
TEST(GraphLock, aBlockAndAnEditorKeepEachOtherOut)
{
    processing::GraphLock lock;
    ASSERT_TRUE(lock.enterBlock());
    EXPECT_FALSE(lock.try_lock()) << "an editor got in while a block ran";
    EXPECT_FALSE(lock.try_lock_for(20ms));
    EXPECT_FALSE(lock.isLocked()) << "a failed try left the editing flag taken";
    lock.leaveBlock();

    ASSERT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.enterBlock()) << "a block got in while an editor held the graph";
    lock.unlock();
    EXPECT_TRUE(lock.enterBlock()) << "the editor's release did not let blocks in again";
    lock.leaveBlock();
}

// An editor that finds a block running waits for that block, not for its deadline, and has the graph
// to itself until it lets go, also against a block on another thread.
TEST(GraphLock, anEditorWaitsForTheRunningBlockToEnd)
{
    for (const bool timed : {true, false}) {
        SCOPED_TRACE(timed ? "timed wait" : "wait without a limit");
        processing::GraphLock lock;
        ASSERT_TRUE(lock.enterBlock());
        std::atomic<bool> started{false};
        auto editor = std::async(std::launch::async, [&] {
            started.store(true);
            const auto start = std::chrono::steady_clock::now();
            if (timed) {
                if (!lock.try_lock_for(10s))
                    return std::chrono::steady_clock::duration::max();
            } else {
                lock.lock();
            }
            return std::chrono::steady_clock::now() - start;
        });
        while (!started.load())
            std::this_thread::yield();
        std::this_thread::sleep_for(20ms);  // the editor is in its wait by now, or comes to a free graph
        lock.leaveBlock();
        ASSERT_EQ(editor.wait_for(5s), std::future_status::ready) << "the editor still waits after the block ended";
        EXPECT_LT(editor.get(), 5s) << "the editor waited out its limit instead of the block";
        EXPECT_TRUE(lock.isLocked());
        EXPECT_FALSE(std::async(std::launch::async, [&] { return lock.enterBlock(); }).get())
            << "a block on another thread got in while the editor held the graph";
        lock.unlock();
        EXPECT_TRUE(lock.enterBlock());
        lock.leaveBlock();
    }
}

// Blocks on one thread and editors on others, many times over: never both inside.
TEST(GraphLock, blocksAndEditorsNeverOverlap)
{
    processing::GraphLock lock;
    std::atomic<bool> blockInside{false};
    std::atomic<bool> editorInside{false};
    std::atomic<bool> stop{false};
    std::atomic<long> overlaps{0};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            if (!lock.enterBlock())
                continue;
            blockInside.store(true, std::memory_order_relaxed);
            if (editorInside.load(std::memory_order_relaxed))
                overlaps.fetch_add(1);
            blockInside.store(false, std::memory_order_relaxed);
            lock.leaveBlock();
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });
    // The editors take the lock 2,000 times each, and go on until the block thread has run blocks
    // beside them (on a loaded machine it may not get a core before they are done), for at most 20 s.
    const auto until = std::chrono::steady_clock::now() + 20s;
    const auto editing = [&] {
        for (int i = 0; i < 2000 || (blocks.load(std::memory_order_relaxed) < 100 && std::chrono::steady_clock::now() < until);
             ++i) {
            if (!lock.try_lock_for(2s))
                continue;
            editorInside.store(true, std::memory_order_relaxed);
            if (blockInside.load(std::memory_order_relaxed))
                overlaps.fetch_add(1);
            editorInside.store(false, std::memory_order_relaxed);
            lock.unlock();
        }
    };
    std::thread first(editing);
    std::thread second(editing);
    first.join();
    second.join();
    stop.store(true);
    audio.join();
    EXPECT_EQ(overlaps.load(), 0) << "after " << blocks.load() << " blocks";
    EXPECT_GE(blocks.load(), 100) << "fewer than 100 blocks ran beside the editors within 20 s";
    EXPECT_FALSE(lock.isLocked());
}

}  // namespace
