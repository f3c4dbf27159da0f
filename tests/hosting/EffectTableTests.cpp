// The effect table's handles: an owner found for a plug-in's call stays alive until the call ends,
// while another thread erases its entry to destroy it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "platform/vst2/Vst2.h"
#include "processing/hosting/EffectTable.h"
#include "support/Eventually.h"

namespace {

namespace vst2 = platform::vst2;

struct Owner {
    std::atomic<bool>* destroyed;
    ~Owner() { destroyed->store(true); }
};

using Table = processing::EffectTable<Owner, 8>;

TEST(EffectTable, anOwnerInACallOutlivesItsErasureOnAnotherThread)
{
    Table table;
    vst2::AEffect effect{};
    std::atomic<bool> destroyed{false};
    std::unique_ptr<Owner> owner(new Owner{&destroyed});
    table.insert(&effect, owner.get());

    auto call = table.find(&effect);  // a plug-in's request under way on this thread
    ASSERT_EQ(call.get(), owner.get());
    // The owner's end on another thread, as a graph change destroys a node: erase, then delete.
    std::thread destroyer([&] {
        table.erase(&effect, owner.get());
        owner.reset();
    });
    // Once the entry is gone the eraser is waiting for this call: the owner must still be whole.
    const bool erased = corvane::test::eventually([&] { return !table.find(&effect); }, std::chrono::seconds(10));
    EXPECT_TRUE(erased) << "the entry was never erased";
    EXPECT_FALSE(destroyed.load()) << "destroyed while a call still used it";
    EXPECT_EQ(call->destroyed, &destroyed);

    call = {};  // the call ends
    EXPECT_TRUE(corvane::test::eventually([&] { return destroyed.load(); }, std::chrono::seconds(10))) << "the erasure never returned";
    destroyer.join();
    EXPECT_FALSE(table.find(&effect));
}

TEST(EffectTable, aCallThatEndsItsOwnOwnerDoesNotWaitForItself)
{
    Table table;
    vst2::AEffect effect{};
    std::atomic<bool> destroyed{false};
    auto* owner = new Owner{&destroyed};
    table.insert(&effect, owner);
    // A host that closes the plug-in from inside the plug-in's own request.
    auto done = std::async(std::launch::async, [&] {
        auto call = table.find(&effect);
        auto nested = table.find(&effect);
        table.erase(&effect, call.get());
        delete owner;
        return bool(call) && bool(nested);
    });
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // The waiting thread can never be joined: the test program ends here.
        std::fprintf(stderr, "FAILED: the erasing call waits for itself\n");
        std::_Exit(1);
    }
    EXPECT_TRUE(done.get());
    EXPECT_TRUE(destroyed.load());
}

TEST(EffectTable, aReusedRecordAnswersForItsNewOwnerAndOnlyTheOwnerErasesIt)
{
    Table table;
    vst2::AEffect effect{};
    std::atomic<bool> a{false}, b{false};
    Owner first{&a}, second{&b};
    table.insert(&effect, &first);
    table.insert(&effect, &second);  // the freed record's address came back for another plug-in
    EXPECT_EQ(table.find(&effect).get(), &second);
    table.erase(&effect, &first);  // the earlier owner's late destructor
    EXPECT_EQ(table.find(&effect).get(), &second);
    table.erase(&effect, &second);
    EXPECT_FALSE(table.find(&effect));
    EXPECT_FALSE(table.find(nullptr));
}

}  // namespace
