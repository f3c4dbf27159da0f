#pragma once
// What the bridge tests share: a bounded wait on a condition, polled every 5 ms.

#include <chrono>
#include <thread>

namespace corvane::test {

/// True once `condition` holds; false when `limit` passed first.
template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace corvane::test
