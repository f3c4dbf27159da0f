/*
 * Runs calls through a gate while another thread closes it, and checks that a close answering true
 * left no call inside. Copies of a gate share one state, so a caller holding a copy is bound by a
 * close made on the original. A call counts as inside for the lifetime of the pass that enter
 * returned, and close waits for such passes up to its time limit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "vardun/com/threads/CallGate.h"

namespace {

using vardun::com::CallGate;
using namespace std::chrono_literals;

TEST(CallGate, aCloseWaitsForTheCallInsideAndLetsNoneInAfter)
{
    CallGate gate;
    std::promise<void> inside, release;
    auto call = std::async(std::launch::async, [copy = gate, &inside, released = release.get_future()]() mutable {
        const auto pass = copy.enter();
        EXPECT_TRUE(pass);
        inside.set_value();
        released.wait();
    });
    // Without this wait the close could come first, and the call would be turned away and fail its
    // own check.
    inside.get_future().wait();
    auto closer = std::async(std::launch::async, [&] { return gate.close(10s); });
    EXPECT_EQ(closer.wait_for(50ms), std::future_status::timeout) << "the gate closed with a call still inside";
    release.set_value();
    ASSERT_EQ(closer.wait_for(5s), std::future_status::ready) << "the close never saw the call leave";
    EXPECT_TRUE(closer.get());
    call.get();
    EXPECT_FALSE(gate.enter()) << "a call went in after the close";
}

TEST(CallGate, aCallThatNeverLeavesCostsTheCloseOneBoundedWait)
{
    CallGate gate;
    auto pass = std::make_unique<CallGate::Pass>(gate.enter());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(gate.close(100ms));
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 2s);
    // Destroying the pass is what leaves the gate, hence the pointer that can be reset in
    // mid-test.
    pass.reset();
    EXPECT_TRUE(gate.close(0ms)) << "the call left, and a second close finds none inside";
}

// Calls racing a close: every call that got in has left before the close returns, which the
// object behind the gate marks by going away.
TEST(CallGate, callsRacingTheCloseNeverOutliveIt)
{
    for (int round = 0; round < 200; ++round) {
        CallGate gate;
        auto alive = std::make_shared<std::atomic<bool>>(true);
        std::atomic<int> late{0};
        std::atomic<bool> go{false};
        std::thread caller([copy = gate, alive, &late, &go] {
            while (!go) {
            }
            for (int i = 0; i < 200; ++i)
                if (const auto pass = copy.enter())
                    late += alive->load() ? 0 : 1;
        });
        go = true;
        ASSERT_TRUE(gate.close(5s)) << "round " << round;
        alive->store(false);
        caller.join();
        EXPECT_EQ(late, 0) << "round " << round << ": a call ran inside after the close";
    }
}

}  // namespace
