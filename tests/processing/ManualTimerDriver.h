#pragma once
// A timer driver for tests: it records start and stop and never ticks by itself; the test calls
// fireTick. Together with a stepped Stopwatch clock it makes timed behaviour exact.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "vardun/com/threads/ITimer.h"
#include "vardun/com/threads/Stopwatch.h"

namespace corvane::test {

struct ManualTimerDriver {
    void start(const std::shared_ptr<vardun::com::ITimer>&) { ++starts; }
    void stop(const std::shared_ptr<vardun::com::ITimer>&) { ++stops; }
    int starts = 0;
    int stops = 0;
};

/// Replaces the process clock with one the test steps, for the fixture's lifetime.
class SteppedClock {
public:
    SteppedClock()
    {
        s_now = 1'000'000'000;
        vardun::com::Stopwatch::setTestClock(+[] { return s_now.load(); });
    }
    ~SteppedClock() { vardun::com::Stopwatch::setTestClock(nullptr); }
    void advanceMs(std::int64_t ms) { s_now += ms * 1'000'000; }

private:
    static inline std::atomic<std::int64_t> s_now{0};
};

}  // namespace corvane::test
