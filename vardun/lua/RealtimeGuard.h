#pragma once
// Keeps a script's real-time entries (the audio callbacks of a script plug-in) away from the
// standard functions that sleep, wait for input, touch files or start programs: install wraps them,
// and while a Scope is open on the state each raises "<name> is not available in the audio
// callback". Outside a Scope they behave as before. The Scope also stops the state's pool from
// asking the system for memory (vardun/lua/StatePool.h).
//
// Wrapped: every function of io and the methods of open files, the line iterators that io.lines
// and file:lines return, print, dofile, loadfile, require, package.loadlib, package.searchpath and
// the searchers, and every function of os but os.clock. A wrapper runs the library's function in
// its own call (the function is not kept as a value a script could reach: not as an upvalue, not
// on a stack that debug.getinfo or debug.getlocal could read).
//
// Finalizers are not calls of the script: the collector closes a file whenever it runs. Inside a
// Scope the close (which may wait: a pipe's close waits for its program) is deferred: the handle is
// kept until closeDeferred runs outside the audio callback. A script that calls a file's "__gc"
// itself gets the same deferral.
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

    /// Whether files collected inside a Scope wait to be closed. Any thread (a plain flag).
    static bool hasDeferred(lua_State* L) noexcept;
    /// Closes the files collected inside a Scope. Outside a Scope, by the holder of the state's lock;
    /// the deleter of createLuaState runs it before the state closes. Never throws.
    static void closeDeferred(lua_State* L) noexcept;
};

}  // namespace vardun::lua
