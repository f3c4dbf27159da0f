#pragma once
// Keeps a script's real-time entries (the audio callbacks of a script plug-in) away from the
// standard functions that sleep, wait for input, touch files or start programs: install wraps them,
// and while a Scope is open on the state each raises "<name> is not available in the audio
// callback". Outside a Scope they behave as before. The Scope also stops the state's pool from
// asking the system for memory (vardun/lua/StatePool.h).
//
// Wrapped: every function of io and the methods of open files, print, dofile, loadfile, require,
// and every function of os but os.clock.
//
// Threads: the thread that holds the state. A Scope neither allocates nor locks.

struct lua_State;

namespace vardun::lua {

class RealtimeGuard {
public:
    /// Wraps the functions above in `L` (its standard libraries opened). Takes the state's lock.
    static void install(lua_State* L);

    class Scope {
    public:
        explicit Scope(lua_State* L) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        lua_State* m_state;
        bool m_previous = false;
        bool m_previousGrowth = true;
    };

    /// Whether a Scope is open on `L`.
    static bool isActive(lua_State* L) noexcept;
    /// Raises "<name> is not available in the audio callback" in `L`; the text is made without
    /// the heap. Only inside a protected call.
    [[noreturn]] static void raiseUnavailable(lua_State* L, const char* name);
};

}  // namespace vardun::lua
