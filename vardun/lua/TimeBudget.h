#pragma once
// A bound on the time a script may run per entry from the program. Every state of createLuaState
// carries a count hook (inherited by its coroutines) that looks at the steady clock every
// kInstructionStep instructions; an entry from the program (a callback, a start-up script, a timer
// tick) opens a Scope with its budget, and a script still running past the deadline gets the Lua
// error "script exceeded its time budget of N ms", which takes that entry's failure path. The hook
// cannot stop a native function that blocks (a sleep, a read): such functions are kept from the
// entries where that matters (RealtimeGuard). Native functions that may run long on their own (the
// pattern functions, a command, the io library's waits) look at the budget themselves through check
// and remaining.
//
// Threads: the thread that holds the state. No allocation, no lock.

#include <chrono>
#include <optional>

struct lua_State;

namespace vardun::lua {

class TimeBudget {
public:
    static constexpr int kInstructionStep = 1000;

    /// Runs a budget from now until the scope ends; an enclosing budget that ends earlier stays in
    /// force. The previous budget returns when the scope ends. No effect on a state without the
    /// hook's control (one not made by createLuaState).
    class Scope {
    public:
        Scope(lua_State* L, std::chrono::milliseconds budget) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        lua_State* m_state;
        long long m_previousDeadline = 0;
        int m_previousMs = 0;
    };

    /// Stops the running budget's clock until the scope ends (a modal dialog: the user's time is
    /// not the script's); the deadline then moves on by the time paused.
    class Pause {
    public:
        explicit Pause(lua_State* L) noexcept;
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        lua_State* m_state;
        long long m_deadline = 0;
        long long m_start = 0;
    };

    /// Raises the budget's error in `L` when the running entry is past its deadline; nothing when
    /// none runs. For native functions that run long between two Lua instructions. Only inside a
    /// protected call; no allocation.
    static void check(lua_State* L);
    /// What is left of the running entry's budget (zero once past it); nullopt when none runs.
    static std::optional<std::chrono::nanoseconds> remaining(lua_State* L) noexcept;

    /// Sets the count hook on `L` (createLuaState does it for its states).
    static void installHook(lua_State* L);
    /// Removes the hook (benches compare with and without it).
    static void removeHook(lua_State* L);
};

}  // namespace vardun::lua
