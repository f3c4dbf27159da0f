#pragma once
// A bounded wait for a condition another thread or process brings about: true once it holds,
// false when `limit` passed first.

#include <chrono>
#include <thread>

namespace corvane::test {

template <class Condition>
bool eventually(Condition&& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace corvane::test
