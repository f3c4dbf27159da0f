#pragma once
// The process clock held where the steady clock stood when it was made, moved only by hand: the
// deadlines the toolkit's timers already have stay in line, and none falls due until the test says.
// One at a time; the clock goes back to the steady clock with it.

#include <atomic>
#include <cstdint>

#include "vardun/com/threads/Stopwatch.h"

namespace corvane::test {

class HeldClock {
public:
    HeldClock()
    {
        s_now.store(vardun::com::Stopwatch::now());
        vardun::com::Stopwatch::setTestClock(+[] { return s_now.load(); });
    }
    ~HeldClock() { vardun::com::Stopwatch::setTestClock(nullptr); }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
    void advanceMs(std::int64_t milliseconds) { s_now.fetch_add(milliseconds * 1'000'000); }

private:
    static inline std::atomic<std::int64_t> s_now{0};
};

}  // namespace corvane::test
