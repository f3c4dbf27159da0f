/*
 * Fires property events at listeners and checks who gets called, in what order and with several
 * threads connecting at once. A small sender type passes itself along as the event's origin and
 * exposes the listener count. A listener stops being called when its connection is disconnected or
 * when the object it is tied to through a weak pointer has died. The last test covers the typed
 * pair of values an event carries.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "vardun/com/events/EventSender.h"
#include "vardun/com/events/PropertyChanged.h"

namespace {

using vardun::com::events::PropertyChanged;

struct Sender : vardun::com::events::EventSender<PropertyChanged> {
    void send(const PropertyChanged& e) { fireEvent(this, e); }
    bool quiet() const { return hasNoEventListener(); }
    std::size_t listeners() const { return getNumEventListeners(); }
};

TEST(Events, ListenersRunInRegistrationOrderWithTheSender)
{
    Sender sender;
    std::vector<std::string> calls;
    sender.addEventListener([&](void* from, const PropertyChanged& e) {
        EXPECT_EQ(from, &sender);
        calls.push_back("first:" + e.getName());
    });
    sender.addEventListener([&](void*, const PropertyChanged& e) { calls.push_back("second:" + e.getName()); });
    sender.send(PropertyChanged("size", 1u, 2u));
    EXPECT_EQ(calls, (std::vector<std::string>{"first:size", "second:size"}));
}

TEST(Events, RemovedAndDeadTrackedListenersAreNotCalled)
{
    Sender sender;
    int removedCalls = 0, trackedCalls = 0, liveCalls = 0;
    auto connection = sender.addEventListener([&](void*, const PropertyChanged&) { ++removedCalls; });
    // The int is a mere lifetime token; its value is not read.
    auto tracked = std::make_shared<int>(0);
    sender.addTrackedEventListener([&](void*, const PropertyChanged&) { ++trackedCalls; }, std::weak_ptr<int>(tracked));
    auto live = std::make_shared<int>(0);
    sender.addTrackedEventListener([&](void*, const PropertyChanged&) { ++liveCalls; }, std::weak_ptr<int>(live));
    connection.disconnect();
    tracked.reset();
    sender.send(PropertyChanged("name", std::string("a"), std::string("b")));
    EXPECT_EQ(removedCalls, 0);
    EXPECT_EQ(trackedCalls, 0);
    // The live listener shows that the event was really sent, so the two zeros above mean
    // something.
    EXPECT_EQ(liveCalls, 1);
}

// The signal is made by the first connection: threads connecting to a fresh sender at once, while
// another sends, all end up connected, and every send after they are connected reaches each one.
TEST(Events, FirstConnectionsFromSeveralThreadsAllHold)
{
    constexpr int kThreads = 4;
    for (int round = 0; round < 50; ++round) {
        Sender sender;
        EXPECT_TRUE(sender.quiet());
        EXPECT_EQ(sender.listeners(), 0u);
        sender.send(PropertyChanged("nobody", 0u, 1u));  // nothing to reach, nothing made
        EXPECT_TRUE(sender.quiet());
        std::atomic<int> calls{0};
        std::atomic<bool> go{false};
        std::atomic<bool> connecting{true};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                // The spin holds the threads back until all four exist, so that their first
                // connections collide.
                while (!go.load()) {
                }
                sender.addEventListener([&](void*, const PropertyChanged&) { ++calls; });
            });
        std::thread sending([&] {
            while (connecting.load())
                sender.send(PropertyChanged("during", 0u, 1u));
        });
        go.store(true);
        for (auto& thread : threads)
            thread.join();
        // Cleared after the joins, so sends overlap the connecting. The sending thread must be
        // joined before the counter is reset, or a late event would be counted into the total
        // checked below.
        connecting.store(false);
        sending.join();
        ASSERT_EQ(sender.listeners(), static_cast<std::size_t>(kThreads)) << "round " << round;
        calls.store(0);
        sender.send(PropertyChanged("after", 0u, 1u));
        EXPECT_EQ(calls.load(), kThreads) << "round " << round;
    }
}

TEST(Events, GetValuesOnlyAnswersForTheStoredType)
{
    const PropertyChanged numbers("size", 3u, 4u);
    std::pair<unsigned, unsigned> asNumbers;
    ASSERT_TRUE(numbers.getValues(asNumbers));
    EXPECT_EQ(asNumbers, std::make_pair(3u, 4u));

    // Filled beforehand to show that a refused call leaves the caller's pair as it was.
    std::pair<std::string, std::string> asTexts("keep", "me");
    EXPECT_FALSE(numbers.getValues(asTexts));
    EXPECT_EQ(asTexts, std::make_pair(std::string("keep"), std::string("me")));

    // An event built without values refuses even the type that worked above.
    EXPECT_FALSE(PropertyChanged().getValues(asNumbers));
}

}  // namespace
