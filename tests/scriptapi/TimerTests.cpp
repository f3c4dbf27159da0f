// Script timers in the editor's state: repetitions, stop, collection, and ticks that never overlap
// the window thread's jobs on the same state.
#include <gmock/gmock.h>

#include <thread>

#include "scriptapi/ScriptApiRig.h"

namespace {

using namespace corvane::test;

// Starts script timers in the editor's state and follows them through Lua globals that their ticks
// change. The test's thread is also the window thread, so jobs posted to it run only while a test
// pumps. Waiting for a value shows that ticks arrive, and pumping for a fixed time afterwards
// shows that no more do.
class TimerTest : public ScriptApiRig {
protected:
    /// Waits (bounded) until the global `name` reads `value`.
    bool becomes(const std::string& name, const std::string& value, int milliseconds = 5000)
    {
        return pumpUntil([&] { return global(name) == value; }, milliseconds);
    }
};

TEST_F(TimerTest, aTimerRunsOnlyAfterStartAndStopsAfterItsRepetitions)
{
    run("x = 0 t = kel.addTimer('x = x + 1', 20, 3) typeName = tostring(t)");
    pumpFor(100);
    EXPECT_EQ(global("x"), "0") << "ticked before start";
    run("t:start()");
    ASSERT_TRUE(becomes("x", "3")) << global("x");
    pumpFor(150);
    EXPECT_EQ(global("x"), "3") << "ticked past its repetitions";
    run("t:start()");  // a new run with a count of 0
    // The first run left x at 3, and three more repetitions make 6.
    ASSERT_TRUE(becomes("x", "6")) << global("x");

    // A repetition count of 0 still gives one tick, so y ends at 1.
    run("y = 0 once = kel.addTimer('y = y + 1', 0.5, 0) once:start()");  // interval below 1: 1 ms
    ASSERT_TRUE(becomes("y", "1"));
    pumpFor(50);
    EXPECT_EQ(global("y"), "1");
}

TEST_F(TimerTest, aTimerWithoutLimitRunsUntilStopOrUntilItsTableIsCollected)
{
    run("n = 0 t = kel.addTimer('n = n + 1', 5, -1) t:start()");
    ASSERT_TRUE(pumpUntil([this] { return std::stoi(global("n")) >= 5; }, 5000));
    run("t:stop() stopped = n");
    pumpFor(60);
    EXPECT_EQ(global("n"), global("stopped"));

    // No variable keeps this timer's table, so a collection may take it while the timer is
    // running.
    run("m = 0 kel.addTimer('m = m + 1', 5, -1):start()");
    ASSERT_TRUE(pumpUntil([this] { return std::stoi(global("m")) >= 2; }, 5000));
    // Lua finalizes an unreachable object in one full cycle and frees its memory in a later one,
    // hence two.
    run("collectgarbage() collectgarbage() collected = m");
    pumpFor(60);
    // One tick more is allowed, as it may already have been under way.
    EXPECT_LE(std::stoi(global("m")), std::stoi(global("collected")) + 1) << "a collected timer kept ticking";
}

TEST_F(TimerTest, aFailingTickInTheEditorsStateIsSilentAndTheTimerGoesOn)
{
    run("k = 0 t = kel.addTimer('k = k + 1 error(\"tick\")', 5, 3) t:start()");
    ASSERT_TRUE(becomes("k", "3"));
    EXPECT_TRUE(dialogs->requests().empty());
}

TEST_F(TimerTest, windowFunctionsFromATickFailAndWorkThroughRunOnUIThread)
{
    // The tick first calls the window function directly, keeping pcall's results in globals, and
    // then posts the same call.
    run("t = kel.addTimer(\"ok, message = pcall(kel.messageBox, 'x') kel.runOnUIThread(\\\"kel.messageBox('from tick')\\\")\", 5, 1)"
        " t:start()");
    ASSERT_TRUE(pumpUntil([this] { return !dialogs->requests().empty(); }, 5000)) << "the posted box never showed";
    EXPECT_EQ(global("ok"), "false");
    EXPECT_EQ(global("message"), "this function need to be called from main thread. Use runOnUIThread for this purpose.");
    EXPECT_EQ(dialogs->requests().front().text, "from tick");
}

TEST_F(TimerTest, ticksAndTheWindowThreadsJobsOnOneStateNeverOverlap)
{
    // Each piece of code notes that it is inside, and finds anyone else inside.
    const std::string body = "if busy then overlap = true end busy = true for i = 1, 2000 do shared = (shared or 0) + 1 end busy = false";
    run("overlap = false t = kel.addTimer('" + body + "', 1, -1) t:start()");
    for (int i = 0; i < 50; ++i) {
        // The posted job runs during the pumping below, while ticks come every millisecond; the
        // loop of 2000 additions gives the two time to meet.
        run("kel.runOnUIThread('" + body + "')");
        pumpFor(3);
    }
    pumpFor(50);
    run("t:stop()");
    EXPECT_EQ(global("overlap"), "false");
}

}  // namespace
