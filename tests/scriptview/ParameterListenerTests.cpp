// Parameter listeners: their code runs on the window thread, once per burst of changes, whichever
// thread set the value; the host's audio thread only flags the change (no allocation, no lock).

#include <thread>

#include "ScriptViewRig.h"
#include "processing/AllocationCounter.h"
#include "processing/base/AudioThread.h"
#include "processing/base/HandOver.h"

namespace corvane::test {
namespace {

using ParameterListeners = ScriptViewRig;

TEST_F(ParameterListeners, HostAutomationOnTheAudioThreadRunsTheListenerOnTheWindowThread)
{
    run("runs = 0\n"
        "knob = kel.view:addHostKnob(0)\n"
        "knob:addListener('runs = runs + 1; last = knob:getValue()')");
    pumpFor(50);
    run("runs = 0");
    long allocations = -1;
    std::thread host([&] {
        processing::AudioThread::Scope audio;
        AllocationScope scope;
        for (int i = 1; i <= 200; ++i)
            plug.setParameter(0, static_cast<float>(i) / 200.0f);
        allocations = scope.count();
    });
    host.join();
    if (AllocationScope::available())
        EXPECT_EQ(allocations, 0) << "the audio thread allocated";
    ASSERT_TRUE(processing::HandOver::waitIdle(std::chrono::milliseconds(2000))) << "the hand-over never ran";
    EXPECT_EQ(global("runs"), "0") << "the listener ran before the window thread did";
    ASSERT_TRUE(pumpUntil([&] { return global("runs") != "0"; })) << "the listener never ran";
    pumpFor(50);
    EXPECT_EQ(global("runs"), "1") << "one burst of changes, one run";
    EXPECT_EQ(global("last"), "1");
}

TEST_F(ParameterListeners, EachListenerRunsPerChangeOnTheWindowThreadAndEndsWithItsProxy)
{
    run("runs = 0; failures = 0\n"
        "knob = kel.view:addKnob()\n"
        "knob:addListener('runs = runs + 1')\n"
        "knob:addListener('runs = runs + 1')\n"
        "knob:addListener('error(\"listener boom\")')\n"
        "knob:setValue(0.5)");
    EXPECT_EQ(global("runs"), "0") << "the change is posted, not run inside the script";
    const int height = stackHeight();
    ASSERT_TRUE(pumpUntil([&] { return global("runs") == "2"; })) << "runs: " << global("runs");
    EXPECT_EQ(stackHeight(), height) << "a failing listener left its message";
    // From another thread (a script timer's, a host's) the run comes to the window thread too.
    std::thread other([&] { run("knob:setValue(0.25)"); });
    other.join();
    EXPECT_EQ(global("runs"), "2");
    ASSERT_TRUE(pumpUntil([&] { return global("runs") == "4"; }));
    // Once the proxy's table is collected its listeners end.
    run("knob = nil; collectgarbage(); collectgarbage()");
    run("again = kel.view:getByType('parameter.*')[1]; again:setValue(0.75); again = nil");
    pumpFor(100);
    EXPECT_EQ(global("runs"), "4");
}

}  // namespace
}  // namespace corvane::test
