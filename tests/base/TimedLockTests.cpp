#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include "com/qebError/QebTimedLock.h"
#include "vardun/com/threads/TimedLock.h"

namespace {

class TimedLockTest : public ::testing::Test {
protected:
    void SetUp() override { vardun::com::LockWaits::setTestDivisor(1000); }
    void TearDown() override { vardun::com::LockWaits::setTestDivisor(1); }

    // Holds `mutex` on another thread until `release` is set.
    std::future<void> holdElsewhere(std::timed_mutex& mutex, std::promise<void>& release)
    {
        std::promise<void> taken;
        auto takenFuture = taken.get_future();
        auto held = std::async(std::launch::async, [&mutex, &release, taken = std::move(taken)]() mutable {
            std::lock_guard lock(mutex);
            taken.set_value();
            release.get_future().wait();
        });
        takenFuture.wait();
        return held;
    }
};

TEST_F(TimedLockTest, FreeLockIsTakenAndReleasedWithTheGuard)
{
    std::timed_mutex mutex;
    {
        auto guard = VARDUN_TIMED_LOCK(mutex, vardun::com::kLockWaitDefault);
        EXPECT_TRUE(guard.owns_lock());
    }
    EXPECT_TRUE(mutex.try_lock());
    mutex.unlock();
}

TEST_F(TimedLockTest, HeldLockEndsInTheInHouseDeadlockWithCallersSource)
{
    std::timed_mutex mutex;
    std::promise<void> release;
    auto held = holdElsewhere(mutex, release);
    const int line = __LINE__ + 2;
    try {
        auto guard = VARDUN_TIMED_LOCK(mutex, vardun::com::kLockWaitDefault);
        FAIL() << "lock was taken";
    } catch (const vardun::com::DeadLockException& e) {
        EXPECT_STREQ(e.what(), "deadlock exception");
        EXPECT_EQ(e.getSourceFile(), "tests/base/TimedLockTests");
        EXPECT_EQ(e.getLine(), std::to_string(line));
    }
    release.set_value();
    held.wait();
}

TEST_F(TimedLockTest, HeldLockEndsInTheProcessingDeadlockWithCallersSource)
{
    std::timed_mutex mutex;
    std::promise<void> release;
    auto held = holdElsewhere(mutex, release);
    const int line = __LINE__ + 2;
    try {
        auto guard = QEB_TIMED_LOCK(mutex, vardun::com::kLockWaitGraph);
        FAIL() << "lock was taken";
    } catch (const com::qebError::DeadlockException& e) {
        EXPECT_EQ(e.getMessage(), "DeadlockException.");
        EXPECT_EQ(e.getLine(), line);
    }
    release.set_value();
    held.wait();
}

TEST_F(TimedLockTest, LockReleasedWithinTheWaitIsTaken)
{
    std::timed_mutex mutex;
    std::promise<void> release;
    auto held = holdElsewhere(mutex, release);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        release.set_value();
    });
    auto guard = QEB_TIMED_LOCK(mutex, vardun::com::kLockWaitPlugin);  // 120 ms in tests
    EXPECT_TRUE(guard.owns_lock());
    releaser.join();
    held.wait();
}

}  // namespace
