#pragma once
// Work that goes into the next paint rather than asking for a paint of its own: the window thread
// runs every piece filed here right before it paints its windows, in each pump that has a window to
// paint, and then paints what the work left dirty along with the rest. A deferred view update (a
// timed updater whose changes wait for its tick) files its pass here, so that what one change of
// the model brings to several updaters reaches the screen in the paint the first of them asked for,
// not in one paint per updater.
//
// Ownership: the registry holds a piece of work until its filing ends (Filing's destructor or cut).
// Threads: file and cut from any thread; run on the window thread. A piece runs under the
// registry's lock, so cutting it from another thread waits for a run under way; the work itself may
// file or cut work (its own included), which takes effect from the next piece on.

#include <cstdint>
#include <functional>

namespace vardun::tavik::components {

class PrePaint {
public:
    using Work = std::function<void()>;

    /// A filed piece of work; cutting (or destroying) the filing takes it out of the registry.
    class Filing {
    public:
        Filing() = default;
        explicit Filing(std::uint64_t key) noexcept : m_key(key) {}
        ~Filing() { cut(); }
        Filing(Filing&& other) noexcept : m_key(other.m_key) { other.m_key = 0; }
        Filing& operator=(Filing&& other) noexcept;
        Filing(const Filing&) = delete;
        Filing& operator=(const Filing&) = delete;

        /// Takes the work out; waits for a run of it under way on another thread. Any thread.
        void cut() noexcept;
        bool isFiled() const noexcept { return m_key != 0; }

    private:
        std::uint64_t m_key = 0;
    };

    /// Files `work` to run before every paint from now on, in the order filed. Any thread.
    [[nodiscard]] static Filing file(Work work);
    /// Runs each filed piece once, in the order filed. A piece that throws is logged and the others
    /// run all the same. Window thread, right before it paints.
    static void run();
    /// How many pieces are filed. Any thread.
    static std::size_t filedCount();
};

}  // namespace vardun::tavik::components
