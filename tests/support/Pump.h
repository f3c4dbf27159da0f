#pragma once
// Drives the default window toolkit's pump from a test's thread (the window thread), with a bound.

#include <chrono>
#include <functional>
#include <thread>

#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace corvane::test {

/// Pumps until `done` holds or `milliseconds` passed; true when it held.
inline bool pumpUntil(const std::function<bool()>& done, int milliseconds = 2000)
{
    auto* toolkit = vardun::tavik::components::WindowToolkit::getDefaultToolkit();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        toolkit->pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

/// Pumps for `milliseconds`.
inline void pumpFor(int milliseconds)
{
    pumpUntil([] { return false; }, milliseconds);
}

}  // namespace corvane::test
