#pragma once
// A stepped clock for the toolkit's timers and redraw throttle, and a fresh X11 toolkit installed as
// the default for one test, pumped by hand. No display is needed: the timer service never opens one.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "vardun/com/threads/Stopwatch.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/components/windows/x11/X11WindowToolkit.h"

namespace toolkit_test {

/// The process clock while a test runs: moves only when the test says so, and never back, since
/// process-wide timers (the timed updaters') keep their deadlines from one test to the next.
class SteppedClock {
public:
    SteppedClock()
    {
        s_now.fetch_add(1'000'000'000);
        vardun::com::Stopwatch::setTestClock(&now);
    }
    ~SteppedClock() { vardun::com::Stopwatch::setTestClock(nullptr); }

    void advanceMs(std::int64_t milliseconds) { s_now.fetch_add(milliseconds * 1'000'000); }

private:
    static std::int64_t now() { return s_now.load(); }
    static inline std::atomic<std::int64_t> s_now{0};
};

/// A fresh toolkit as the default, its pump started on the test's thread.
class TimerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        vardun::tavik::components::WindowToolkit::setDefaultToolkit(&toolkit);
        toolkit.startTimerPump();
    }
    void TearDown() override { vardun::tavik::components::WindowToolkit::setDefaultToolkit(nullptr); }

    /// Moves the clock by `milliseconds` and pumps once.
    void step(std::int64_t milliseconds)
    {
        clock.advanceMs(milliseconds);
        toolkit.pump();
    }

    SteppedClock clock;
    vardun::tavik::components::X11WindowToolkit toolkit;
};

}  // namespace toolkit_test
