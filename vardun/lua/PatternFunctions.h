#pragma once
// string.find, string.match, string.gmatch and string.gsub of our own, with Lua 5.2's pattern
// language and results. Lua's own matcher backtracks inside one native call, where the time
// budget's count hook never runs: a pattern such as ("a-"):rep(4) .. "b" against a few hundred
// letters takes minutes. Ours counts its steps and looks at the running entry's budget every few
// thousand of them (TimeBudget::check), so a match past the deadline ends with the budget's error
// like any other script code. Without a running budget it matches to the end, as Lua does.
//
// Threads: the thread that holds the state. Allocates only through the state (results, gsub's
// buffer), so the audio thread's rule on memory holds.

struct lua_State;

namespace vardun::lua {

class PatternFunctions {
public:
    /// Replaces the four functions in the state's string table (the table strings index, which
    /// is the global "string" too). Nothing without a string library.
    static void install(lua_State* L);
};

}  // namespace vardun::lua
