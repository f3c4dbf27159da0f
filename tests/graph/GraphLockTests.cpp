#include <gtest/gtest.h>

#include <chrono>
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

}  // namespace
