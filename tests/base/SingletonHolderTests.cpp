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

// A call through withExisting() on another thread that found the object keeps it alive until it
// returns, even when destroy() begins meanwhile.
struct UsedWhileDestroyed {
    inline static std::atomic<bool> s_destroyed{false};
    ~UsedWhileDestroyed() { s_destroyed = true; }
};

TEST(SingletonHolder, anObjectInUseThroughWithExistingIsDeletedOnlyAfterTheUseReturns)
{
    using Holder = vardun::com::SingletonHolder<UsedWhileDestroyed>;
    UsedWhileDestroyed* object = &Holder::instance();
    std::atomic<bool> inside{false};
    std::atomic<bool> destroying{false};
    bool aliveThroughout = false;
    UsedWhileDestroyed* found = nullptr;
    std::thread user([&] {
        Holder::withExisting([&](UsedWhileDestroyed& used) {
            found = &used;
            inside = true;
            // Stays inside until destroy() has begun, and a while longer (bounded either way).
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!destroying && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            aliveThroughout = !UsedWhileDestroyed::s_destroyed;
        });
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!inside && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    ASSERT_TRUE(inside.load()) << "the other thread never got inside withExisting()";
    std::thread destroyer([&] {
        destroying = true;
        Holder::destroy();
    });
    destroyer.join();
    user.join();
    EXPECT_EQ(found, object);
    EXPECT_TRUE(aliveThroughout) << "the object was deleted while withExisting() still used it";
    EXPECT_TRUE(UsedWhileDestroyed::s_destroyed.load()) << "destroy() left the object undeleted";
    bool foundAfter = false;
    Holder::withExisting([&](UsedWhileDestroyed&) { foundAfter = true; });
    EXPECT_FALSE(foundAfter);
}

}  // namespace
