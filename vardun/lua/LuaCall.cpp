#include "vardun/lua/LuaCall.h"

#include <cxxabi.h>

#include <typeinfo>

#include "vardun/lua/LuaLibrary.h"
#include "vardun/lua/LuaState.h"

namespace vardun::lua {

namespace {

std::string errorText(lua_State* L, int index)
{
    if (const char* text = lua_tostring(L, index))
        return text;
    return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

/// Takes the error message of a failed load or call off the stack as an ExecutionFailed.
[[noreturn]] void throwPoppedError(lua_State* L)
{
    ExecutionFailed failure(errorText(L, -1));
    lua_pop(L, 1);  // (what was below the function)
    throw failure;
}

}  // namespace

bool detail::isLuaError() noexcept
{
    const std::type_info* current = abi::__cxa_current_exception_type();
    const std::type_info* lua = LuaLibrary::instance().errorType();
    return current && lua && *current == *lua;
}

void raiseError(lua_State* L, const char* message)
{
    lua_pushstring(L, message);  // ... message
    lua_error(L);
    // lua_error does not return; this keeps the compiler's view of [[noreturn]] honest.
    throw ExecutionFailed(message);
}

void raiseError(lua_State* L, const std::string& message)
{
    raiseError(L, message.c_str());
}

int protectedCall(lua_State* L, int nargs, int nresults)
{
    auto guard = VARDUN_LOCK_STATE(L);
    if (lua_pcallk(L, nargs, nresults, 0, 0, nullptr) != LUA_OK)  // ... error
        throwPoppedError(L);
    return 0;
}

void executeString(lua_State* L, const std::string& code)
{
    auto guard = VARDUN_LOCK_STATE(L);
    if (luaL_loadstring(L, code.c_str()) != LUA_OK)  // ... error
        throwPoppedError(L);
    protectedCall(L, 0, 0);
}

void executeFile(lua_State* L, const std::string& path)
{
    auto guard = VARDUN_LOCK_STATE(L);
    if (luaL_loadfilex(L, path.c_str(), nullptr) != LUA_OK)  // ... error
        throwPoppedError(L);
    protectedCall(L, 0, 0);
}

std::string getString(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? std::string(text, length) : std::string();
}

}  // namespace vardun::lua
