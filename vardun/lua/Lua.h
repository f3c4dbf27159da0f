#pragma once
// The Lua 5.2 interface as the program uses it. We use Debian's C++ build of Lua, in which a Lua
// error is a C++ exception (a pointer to a type private to Lua's ldo.c): it unwinds our frames and
// runs their destructors. Code called from Lua must therefore let that exception pass and turn
// every other one into a Lua error (vardun/lua/LuaCall.h: guardedCall).
//
// The functions declared here are the program's own hidden definitions, which reach a private copy
// of the library (vardun/lua/LuaLibrary.h); no module refers to a Lua function by name.

#include <lua.hpp>
