#pragma once
// Creating Lua states and the one lock of each state. A state is entered by one thread at a time:
// whoever runs code in it, binds objects into it or closes it holds the state's recursive timed
// mutex (protectedCall, executeString, executeFile, ALuaObject::createLuaObject and the deleter of
// createLuaState take it themselves). The mutex is recursive because a script may trigger an event
// whose listener calls back into the same state on the same thread.

#include <memory>
#include <mutex>

struct lua_State;

namespace vardun::lua {

class StatePool;

using StateMutex = std::recursive_timed_mutex;

/// How createLuaState makes a state.
struct StateOptions {
    /// The standard libraries (os.exit then raises "os.exit is not available": it would end the host;
    /// text chunks only, no native code, no script finalizers, commands within the budget:
    /// vardun/lua/NativeGuard.h; pattern functions that keep the budget:
    /// vardun/lua/PatternFunctions.h; the debug library cannot undo the program's guards:
    /// vardun/lua/DebugGuard.h).
    bool openLibs = true;
    /// The owner's lock, registered as the state's mutex: an owner that replaces its state (a
    /// reload) keeps one lock for all of them. Null: a mutex of the state's own.
    std::shared_ptr<StateMutex> mutex;
    /// The memory the state lives in; null: the system's allocator. The state keeps it alive.
    std::shared_ptr<StatePool> pool;
    /// A count hook that enforces the time budget of each entry (vardun/lua/TimeBudget.h).
    bool timeBudget = true;
};

/// A new state, with the standard libraries when `openLibs`, whose deleter closes it under its lock
/// and then drops its mutex. An error raised outside any protected call becomes a LuaException in
/// the calling C++ code instead of aborting the process. LuaException with LuaLibrary's failure()
/// when the program's Lua could not be loaded. Any thread.
std::shared_ptr<lua_State> createLuaState(bool openLibs);
std::shared_ptr<lua_State> createLuaState(const StateOptions& options);

/// Registers a mutex for `L` unless it has one. The deleter of createLuaState removes the entry of
/// its state; the entry of a state closed otherwise stays. Any thread.
void registerMutex(lua_State* L);

/// The mutex of `L`; std::runtime_error "no registered mutex found" when `L` never got one.
StateMutex& getMutex(lua_State* L);

/// Takes the mutex of `L` (registering it first when needed) by the timed-lock rule; for a state of
/// createLuaState the mutex is found without a lookup, so a holder on the audio thread never waits
/// for the registry: try, then wait
/// 30 s, then throw vardun::com::DeadLockException "deadlock exception" naming `file` and `line`.
std::unique_lock<StateMutex> lockState(lua_State* L, const char* file, int line);

}  // namespace vardun::lua

/// `auto guard = VARDUN_LOCK_STATE(L);` before entering `L` from outside a running script.
#define VARDUN_LOCK_STATE(L) ::vardun::lua::lockState((L), __FILE__, __LINE__)
