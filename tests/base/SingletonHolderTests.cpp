// The process-wide singletons: one object however many threads ask for it first at once, and what
// other threads and the object's own destructor find while it is destroyed.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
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

// A destructor that looks for its own singleton, and asks another thread what that one finds there.
struct SeenWhileDying {
    inline static SeenWhileDying* s_hereExisting = nullptr;
    inline static SeenWhileDying* s_hereInstance = nullptr;
    inline static SeenWhileDying* s_elsewhereExisting = reinterpret_cast<SeenWhileDying*>(1);
    ~SeenWhileDying()
    {
        using Holder = vardun::com::SingletonHolder<SeenWhileDying>;
        s_hereExisting = Holder::existing();
        s_hereInstance = &Holder::instance();
        s_elsewhereExisting = std::async(std::launch::async, [] { return Holder::existing(); }).get();
    }
};

TEST(SingletonHolder, whileItIsDestroyedOnlyItsOwnDestructorStillFindsItThroughExisting)
{
    using Holder = vardun::com::SingletonHolder<SeenWhileDying>;
    EXPECT_EQ(Holder::existing(), nullptr);
    SeenWhileDying* object = &Holder::instance();
    EXPECT_EQ(Holder::existing(), object);

    Holder::destroy();
    // The destructor still reaches the object; a wake posted from another thread (the audio thread)
    // finds nothing to write into.
    EXPECT_EQ(SeenWhileDying::s_hereExisting, object);
    EXPECT_EQ(SeenWhileDying::s_hereInstance, object);
    EXPECT_EQ(SeenWhileDying::s_elsewhereExisting, nullptr);
    EXPECT_EQ(Holder::existing(), nullptr);
    EXPECT_THROW(Holder::instance(), std::logic_error);
    Holder::destroy();  // at exit again: nothing left to delete
}

}  // namespace
