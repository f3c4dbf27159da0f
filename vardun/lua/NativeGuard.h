#pragma once
// Keeps what a script reaches through the standard libraries from taking the host process down.
// Every state of createLuaState with the standard libraries gets it.
//
// - Text chunks only. Lua 5.2 runs precompiled chunks without checking them, and a forged one
//   writes anywhere: load, loadstring, loadfile and dofile take text alone (a precompiled chunk
//   gets Lua's "attempt to load a binary chunk"), and require's searcher for Lua modules loads its
//   file as text. The program's own loads do the same (vardun/lua/LuaCall.h).
// - No native code. package.loadlib is gone and require keeps two searchers, the preload table's
//   and the text one for Lua modules: a module written in Lua still loads, a C library never.
// - No finalizers of the script. A finalizer runs with every hook switched off, so the time budget
//   cannot stop it (an endless "__gc" would hold the thread that collects for good). Lua marks a
//   table for finalization only when setmetatable gives it a metatable that holds "__gc", so
//   setmetatable (and debug.setmetatable, vardun/lua/DebugGuard.h) refuses such a metatable for a
//   table: "__gc metamethods are not available to scripts". The finalizers of the program's own
//   objects (bound objects, open files) are set natively and keep working.
// - A command ends with the budget. os.execute waits for its command; inside a running budget
//   (vardun/lua/TimeBudget.h) it starts the shell in a process group of its own and waits only
//   until the deadline: then the group is killed and the entry fails with the budget's error.
//   Without a budget it is the library's own.
// - Nothing of the io library waits past the budget: commands, named pipes and standard input
//   (vardun/lua/detail/BoundedIo.h).
// - The running thread is known: coroutine.resume and the functions of coroutine.wrap make their
//   coroutine the state's running thread while it runs, so that a memory error names the line of
//   the coroutine that ran out (refusedAllocationPlace, vardun/lua/LuaCall.h). A wrapped
//   coroutine's error is placed at its caller as Lua places it.
//
// The replaced functions call the library's own where they need it, kept as an upvalue that no
// script reaches (DebugGuard hides native functions' upvalues).
//
// Threads: install on the thread that holds the state.

struct lua_State;

namespace vardun::lua {

class NativeGuard {
public:
    /// Replaces the functions above in a state whose standard libraries are open.
    static void install(lua_State* L);

    /// Raises "__gc metamethods are not available to scripts" when the value at `target` is a
    /// table and the one at `meta` a table holding "__gc" (read raw, as Lua reads it).
    static void refuseFinalizer(lua_State* L, int target, int meta);
};

}  // namespace vardun::lua
