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
// Scope the close (which may wait: a pipe's close waits for its program) is deferred: the file's
// stream is taken out of Lua into a queue of the state (a handle beyond its room is kept in the
// state instead), and takeQueued or takeDeferred hands it on outside the audio callback; closeFiles
// then closes it without the state, so no lock of the state is held while a close waits. A script
// that calls a file's "__gc" itself gets the same deferral.
//
// Threads: the thread that holds the state. A Scope neither allocates nor locks.

#include <cstdio>
#include <vector>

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

    /// A collected file's stream and the library's function that closes it.
    struct DeferredFile {
        std::FILE* file;
        int (*close)(lua_State*);
    };

    /// Whether files collected inside a Scope wait to be closed. Any thread (a plain flag).
    static bool hasDeferred(lua_State* L) noexcept;
    /// Takes the streams of the files collected inside a Scope out of `L` (Lua counts them closed
    /// from now on). Outside a Scope, by the holder of the state's lock. Never throws.
    static std::vector<DeferredFile> takeDeferred(lua_State* L) noexcept;
    /// The part of takeDeferred that needs no lock of the state: the streams the audio callback
    /// queued already (all but those of a callback that met more files than the queue holds). Any
    /// thread while `L` lives; `more` (when given) tells whether files beyond the queue's room wait
    /// for takeDeferred. Never throws.
    static std::vector<DeferredFile> takeQueued(lua_State* L, bool* more = nullptr) noexcept;
    /// Closes taken streams, each in a scratch state of its own: no lock, any thread but the audio
    /// thread.
    static void closeFiles(const std::vector<DeferredFile>& files) noexcept;
    /// takeDeferred, then closeFiles (the deleter of createLuaState runs it before the state closes).
    static void closeDeferred(lua_State* L) noexcept;
};

}  // namespace vardun::lua
