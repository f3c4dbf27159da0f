#include "vardun/lua/LuaCall.h"

#include <cxxabi.h>

#include <cstring>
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

/// Argument 1 as text through tostring (its "__tostring" may be a script's). Protected.
int toText(lua_State* L)
{
    luaL_tolstring(L, 1, nullptr);  // value text
    return 1;
}

/// Takes the error message of a failed load or call off the stack as an ExecutionFailed.
[[noreturn]] void throwPoppedError(lua_State* L)
{
    ExecutionFailed failure(withMemoryErrorPlace(L, errorText(L, -1)));
    lua_pop(L, 1);  // (what was below the function)
    throw failure;
}

}  // namespace

bool detail::innermostLuaFrame(lua_State* L, lua_Debug& frame) noexcept
{
    for (int level = 0; lua_getstack(L, level, &frame); ++level)
        if (lua_getinfo(L, "Sl", &frame) && frame.currentline > 0)
            return true;
    return false;
}

std::string withMemoryErrorPlace(lua_State* L, const std::string& text)
{
    const char* place = text == kMemoryError ? refusedAllocationPlace(L) : nullptr;
    return place ? std::string(place) + ": " + text : text;
}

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

bool hasPlace(std::string_view text) noexcept
{
    text = text.substr(0, text.find('\n'));
    for (std::size_t colon = text.find(':'); colon != std::string_view::npos; colon = text.find(':', colon + 1)) {
        std::size_t digits = colon + 1;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
            ++digits;
        if (digits > colon + 1 && digits < text.size() && text[digits] == ':')
            return true;
    }
    return false;
}

int errorHandler(lua_State* L)
{
    lua_settop(L, 1);  // error
    if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER) {
        const char* type = luaL_typename(L, 1);
        lua_pushcclosure(L, toText, 0);  // error toText
        lua_pushvalue(L, 1);  // error toText error
        if (lua_pcallk(L, 1, 1, 0, 0, nullptr) == LUA_OK && lua_type(L, -1) == LUA_TSTRING)  // error text
            lua_pushfstring(L, "(error object is a %s value: %s)", type, lua_tostring(L, -1));  // error text message
        else
            lua_pushfstring(L, "(error object is a %s value)", type);  // error failure message
        lua_replace(L, 1);  // message ...
        lua_settop(L, 1);  // message
    }
    std::size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    lua_Debug frame{};
    if (hasPlace(std::string_view(text, length)) || !detail::innermostLuaFrame(L, frame))
        return 1;
    lua_pushfstring(L, "%s:%d: %s", frame.short_src, frame.currentline, text);  // error placed
    return 1;
}

int protectedCall(lua_State* L, int nargs, int nresults)
{
    auto guard = VARDUN_LOCK_STATE(L);
    const int handler = lua_gettop(L) - nargs;
    lua_pushcclosure(L, errorHandler, 0);  // ... function args handler
    lua_insert(L, handler);  // ... handler function args
    const int status = lua_pcallk(L, nargs, nresults, handler, 0, nullptr);  // ... handler results | ... handler error
    lua_remove(L, handler);  // ... results | ... error
    if (status != LUA_OK)
        throwPoppedError(L);
    return 0;
}

void executeString(lua_State* L, const std::string& code)
{
    auto guard = VARDUN_LOCK_STATE(L);
    if (luaL_loadbufferx(L, code.c_str(), std::strlen(code.c_str()), code.c_str(), "t") != LUA_OK)  // ... error
        throwPoppedError(L);
    protectedCall(L, 0, 0);
}

void executeFile(lua_State* L, const std::string& path)
{
    auto guard = VARDUN_LOCK_STATE(L);
    if (luaL_loadfilex(L, path.c_str(), "t") != LUA_OK)  // ... error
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
