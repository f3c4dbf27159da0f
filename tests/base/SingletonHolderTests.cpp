// The process-wide singletons: one object however many threads ask for it first at once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "vardun/com/SingletonHolder.h"

namespace {

struct SlowToBuild {
    inline static std::atomic<int> s_built{0};
    SlowToBuild()
    {
        ++s_built;
        // Long enough for every other thread to arrive while this one is still constructing.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
};

TEST(SingletonHolder, threadsAskingForTheFirstTimeAtOnceGetOneAndTheSameObject)
{
    constexpr int kThreads = 8;
    std::atomic<bool> go{false};
    std::vector<SlowToBuild*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            seen[i] = &vardun::com::SingletonHolder<SlowToBuild>::instance();
        });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(SlowToBuild::s_built.load(), 1);
    for (SlowToBuild* object : seen)
        EXPECT_EQ(object, seen[0]);
}

}  // namespace
