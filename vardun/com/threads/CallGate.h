#pragma once
// A gate in front of the calls other threads make into an object through a listener. A call goes in
// only while the gate is open; closing it waits, within a bound, for the calls already inside, so an
// object can close its gate first in its destructor and then take itself apart. The gate's state is
// shared with the listeners that hold a copy, so a call arriving after the close touches only the
// gate, never the object.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

namespace vardun::com {

class CallGate {
    struct State {
        std::atomic<int> inside{0};
        std::atomic<bool> closed{false};
    };

public:
    /// A call's way in: true while the call may use the object; the call leaves with it.
    class Pass {
    public:
        Pass(Pass&& other) noexcept : m_state(std::move(other.m_state)) {}
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        Pass& operator=(Pass&&) = delete;
        ~Pass() { leave(); }
        explicit operator bool() const noexcept { return m_state != nullptr; }

    private:
        friend class CallGate;
        explicit Pass(std::shared_ptr<State> state) noexcept : m_state(std::move(state))
        {
            // Counted in before the gate is looked at, and the closer looks at the count after it
            // shut the gate (both in one total order): either the call sees the gate shut, or the
            // closer sees the call inside and waits for it.
            m_state->inside.fetch_add(1);
            if (m_state->closed.load())
                leave();
        }
        void leave() noexcept
        {
            if (m_state) {
                m_state->inside.fetch_sub(1);
                m_state.reset();
            }
        }
        std::shared_ptr<State> m_state;
    };

    /// Any thread; copies share one gate.
    Pass enter() const noexcept { return Pass(m_state); }

    /// Shuts the gate for good and waits up to `bound` for the calls inside to leave; false when one
    /// was still inside at the bound (a call that never returns costs one bounded wait).
    bool close(std::chrono::milliseconds bound) const noexcept
    {
        m_state->closed.store(true);
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (m_state->inside.load() != 0) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace vardun::com
