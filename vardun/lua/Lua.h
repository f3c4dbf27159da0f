#pragma once
// The Lua 5.2 interface as the program uses it. We link Debian's C++ build of Lua, in which a Lua
// error is a C++ exception (a pointer to a type private to Lua's ldo.c): it unwinds our frames and
// runs their destructors. Code called from Lua must therefore let that exception pass and turn
// every other one into a Lua error (vardun/lua/LuaCall.h: guardedCall).

#include <lua.hpp>
