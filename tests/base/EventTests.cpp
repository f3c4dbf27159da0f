#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vardun/com/events/EventSender.h"
#include "vardun/com/events/PropertyChanged.h"

namespace {

using vardun::com::events::PropertyChanged;

struct Sender : vardun::com::events::EventSender<PropertyChanged> {
    void send(const PropertyChanged& e) { fireEvent(this, e); }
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
    auto tracked = std::make_shared<int>(0);
    sender.addTrackedEventListener([&](void*, const PropertyChanged&) { ++trackedCalls; }, std::weak_ptr<int>(tracked));
    auto live = std::make_shared<int>(0);
    sender.addTrackedEventListener([&](void*, const PropertyChanged&) { ++liveCalls; }, std::weak_ptr<int>(live));
    connection.disconnect();
    tracked.reset();
    sender.send(PropertyChanged("name", std::string("a"), std::string("b")));
    EXPECT_EQ(removedCalls, 0);
    EXPECT_EQ(trackedCalls, 0);
    EXPECT_EQ(liveCalls, 1);
}

TEST(Events, GetValuesOnlyAnswersForTheStoredType)
{
    const PropertyChanged numbers("size", 3u, 4u);
    std::pair<unsigned, unsigned> asNumbers;
    ASSERT_TRUE(numbers.getValues(asNumbers));
    EXPECT_EQ(asNumbers, std::make_pair(3u, 4u));

    std::pair<std::string, std::string> asTexts("keep", "me");
    EXPECT_FALSE(numbers.getValues(asTexts));
    EXPECT_EQ(asTexts, std::make_pair(std::string("keep"), std::string("me")));

    EXPECT_FALSE(PropertyChanged().getValues(asNumbers));
}

}  // namespace
