#pragma once
// Keeps the debug library of a state from undoing what the program set up around its scripts: the
// time budget's count hook, the functions the real-time guard wrapped, and the registry entries and
// metatables the program's native code relies on. The rest of the library stays as Lua has it.
//
// - debug.sethook raises "debug.sethook is not available": a script's own hook would replace the
//   budget's (Lua keeps one hook per thread), and without it an endless loop runs for ever.
//   debug.gethook stays: for the budget's hook it answers "external hook", no function.
// - debug.getupvalue and debug.setupvalue see no upvalues of native functions (they answer
//   nothing), so no wrapped function gives back, or gets, what it wraps. debug.upvaluejoin already
//   takes Lua functions only. Upvalues of Lua functions work as before.
// - debug.getlocal and debug.setlocal see no locals in the frame of a native function, and
//   debug.getinfo leaves out "func" for such a frame: the program's own native calls (a protected
//   call's trampoline and the pointer it is given) are no values for a script to keep and call.
// - debug.getregistry raises "debug.getregistry is not available": the registry holds the globals
//   and the program's own entries, which native code reads without checking what a script put there.
// - debug.setmetatable raises "debug.setmetatable is not available for this value" for userdata
//   (open files, the program's markers) and for tables whose metatable is protected by
//   "__metatable" (the program's bound objects), and a metatable holding "__gc" for any table
//   (vardun/lua/NativeGuard.h); for other values it works as before.
//
// Threads: install on the thread that holds the state (createLuaState does it for states with the
// standard libraries).

struct lua_State;

namespace vardun::lua {

class DebugGuard {
public:
    /// Replaces the functions above in the state's debug table (the global one and the one
    /// `require "debug"` gives: they are the same table). Nothing without a debug table.
    static void install(lua_State* L);
};

}  // namespace vardun::lua
