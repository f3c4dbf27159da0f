#include "vardun/lua/NativeGuard.h"

#include <chrono>
#include <cstdio>
#include <string_view>

#include "vardun/lua/Lua.h"
#include "vardun/lua/TimeBudget.h"
#include "vardun/lua/detail/BoundedIo.h"
#include "vardun/lua/detail/Replacement.h"
#include "vardun/lua/detail/StateControl.h"
#include "vardun/lua/detail/ShellCommand.h"

namespace vardun::lua {

namespace {

/// Sets argument `index` to "t", the mode of text chunks, keeping the arguments after it.
void forceTextMode(lua_State* L, int index)
{
    if (lua_gettop(L) < index)
        lua_settop(L, index);  // args... (nil up to index)
    lua_pushstring(L, "t");  // args... "t"
    lua_replace(L, index);  // args...
}

/// load and loadstring (chunk, name, mode, env).
int textLoad(lua_State* L)
{
    forceTextMode(L, 3);
    return detail::replacedFunction(L)(L);
}

/// loadfile (name, mode, env).
int textLoadfile(lua_State* L)
{
    forceTextMode(L, 2);
    return detail::replacedFunction(L)(L);
}

int dofileResults(lua_State* L)
{
    return lua_gettop(L) - 1;
}

/// dofile (name): the standard library's, with a text load.
int textDofile(lua_State* L)
{
    const char* name = luaL_optlstring(L, 1, nullptr, nullptr);
    lua_settop(L, 1);  // name
    if (luaL_loadfilex(L, name, "t") != LUA_OK)  // name chunk | name message
        return lua_error(L);
    lua_callk(L, 0, LUA_MULTRET, 0, dofileResults);  // name results...
    return dofileResults(L);
}

/// require's searcher for Lua modules: package.path's templates with "?" as the module name (its
/// dots as folders); the first readable file is loaded as text. Upvalue 1: the package table.
int searchTextModule(lua_State* L)
{
    const char* name = luaL_checklstring(L, 1, nullptr);
    lua_pushstring(L, "path");  // name "path"
    lua_rawget(L, lua_upvalueindex(1));  // name path
    if (lua_type(L, -1) != LUA_TSTRING)
        return luaL_error(L, "'package.path' must be a string");
    const std::string_view path = lua_tostring(L, -1);
    const char* fileName = luaL_gsub(L, name, ".", "/");  // name path fileName
    luaL_Buffer tried;
    luaL_buffinit(L, &tried);
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t end = path.find(';', from);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view pattern = path.substr(from, end - from);
        from = end + 1;
        if (pattern.empty())
            continue;
        lua_pushlstring(L, pattern.data(), pattern.size());  // ... pattern
        const char* candidate = luaL_gsub(L, lua_tostring(L, -1), "?", fileName);  // ... pattern candidate
        lua_remove(L, -2);  // ... candidate
        if (std::FILE* file = std::fopen(candidate, "r")) {
            std::fclose(file);
            if (luaL_loadfilex(L, candidate, "t") != LUA_OK)  // ... candidate message
                return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", lua_tostring(L, 1), candidate,
                                  lua_tostring(L, -1));
            lua_insert(L, -2);  // ... loader candidate
            return 2;
        }
        lua_pushfstring(L, "\n\tno file '%s'", candidate);  // ... candidate line
        lua_remove(L, -2);  // ... line
        luaL_addvalue(&tried);  // ...
    }
    luaL_pushresult(&tried);  // ... message
    return 1;
}

int guardedSetmetatable(lua_State* L)
{
    NativeGuard::refuseFinalizer(L, 1, 2);
    return detail::replacedFunction(L)(L);
}

/// os.execute: the library's own without a running budget; otherwise the command may take what is
/// left of the budget.
int boundedExecute(lua_State* L)
{
    const char* command = luaL_optlstring(L, 1, nullptr, nullptr);
    const auto left = TimeBudget::remaining(L);
    if (!command || !left)
        return detail::replacedFunction(L)(L);
    const pid_t child = detail::startShell(command, -1);
    if (child < 0)
        return luaL_fileresult(L, 0, nullptr);
    int status = 0;
    if (detail::waitShell(child, std::chrono::steady_clock::now() + *left, status))
        return luaL_execresult(L, status);
    detail::killShell(child);
    TimeBudget::check(L);
    return luaL_error(L, "os.execute: the command outlasted the script's time budget");
}

/// Makes `thread` the state's running thread until the scope ends (the allocator's note of where
/// memory ran out reads it); also when a Lua error leaves the scope.
class RunningThread {
public:
    RunningThread(lua_State* L, lua_State* thread) noexcept : m_control(detail::controlOf(L))
    {
        if (m_control)
            m_previous = m_control->running.exchange(thread, std::memory_order_relaxed);
    }
    ~RunningThread()
    {
        if (m_control)
            m_control->running.store(m_previous, std::memory_order_relaxed);
    }
    RunningThread(const RunningThread&) = delete;
    RunningThread& operator=(const RunningThread&) = delete;

private:
    detail::StateControl* m_control;
    lua_State* m_previous = nullptr;
};

int followedResume(lua_State* L)
{
    RunningThread running(L, lua_tothread(L, 1) ? lua_tothread(L, 1) : L);
    return detail::replacedFunction(L)(L);
}

/// The function coroutine.wrap returns, followed. Upvalue 1: the library's; 2: its coroutine.
int followedWrapped(lua_State* L)
{
    RunningThread running(L, lua_tothread(L, lua_upvalueindex(2)));
    lua_pushvalue(L, lua_upvalueindex(1));  // args... wrapped
    lua_insert(L, 1);  // wrapped args...
    if (lua_pcallk(L, lua_gettop(L) - 1, LUA_MULTRET, 0, 0, nullptr) != LUA_OK) {  // results... | message
        // The library's function places a text error at its caller, which is this function (no
        // place): it goes to the script's caller, as without the follower.
        if (lua_type(L, -1) == LUA_TSTRING) {
            luaL_where(L, 1);  // message place
            lua_insert(L, -2);  // place message
            lua_concat(L, 2);  // message
        }
        return lua_error(L);
    }
    return lua_gettop(L);
}

int followedWrap(lua_State* L)
{
    const int results = detail::replacedFunction(L)(L);  // ... wrapped
    if (results != 1 || !lua_iscfunction(L, -1) || !lua_getupvalue(L, -1, 1))  // ... wrapped coroutine
        return results;
    if (lua_type(L, -1) != LUA_TTHREAD) {
        lua_settop(L, -2);  // ... wrapped
        return 1;
    }
    lua_pushcclosure(L, followedWrapped, 2);  // ... followed
    return 1;
}

void guardPackage(lua_State* L, int package)
{
    lua_pushstring(L, "loadlib");  // ... "loadlib"
    lua_pushnil(L);  // ... "loadlib" nil
    lua_rawset(L, package);  // ...
    lua_pushstring(L, "searchers");  // ... "searchers"
    lua_rawget(L, package);  // ... searchers
    if (lua_type(L, -1) == LUA_TTABLE) {
        // The first searcher is the preload table's; the second, Lua's, becomes a text one; the C
        // searchers after it go. require reads the same table.
        const int searchers = lua_gettop(L);
        for (int i = static_cast<int>(lua_rawlen(L, searchers)); i > 2; --i) {
            lua_pushnil(L);  // ... searchers nil
            lua_rawseti(L, searchers, i);  // ... searchers
        }
        lua_pushvalue(L, package);  // ... searchers package
        lua_pushcclosure(L, searchTextModule, 1);  // ... searchers searcher
        lua_rawseti(L, searchers, 2);  // ... searchers
    }
    lua_settop(L, -2);  // ...
}

}  // namespace

void NativeGuard::refuseFinalizer(lua_State* L, int target, int meta)
{
    if (lua_type(L, target) != LUA_TTABLE || lua_type(L, meta) != LUA_TTABLE)
        return;
    lua_pushstring(L, "__gc");  // ... "__gc"
    lua_rawget(L, meta < 0 ? meta - 1 : meta);  // ... gc
    const bool finalizer = lua_type(L, -1) != LUA_TNIL;
    lua_settop(L, -2);  // ...
    if (finalizer)
        luaL_error(L, "__gc metamethods are not available to scripts");
}

void NativeGuard::install(lua_State* L)
{
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);  // G
    const int globals = lua_gettop(L);
    detail::replaceNative(L, globals, "load", textLoad);
    detail::replaceNative(L, globals, "loadstring", textLoad);
    detail::replaceNative(L, globals, "loadfile", textLoadfile);
    detail::replaceNative(L, globals, "setmetatable", guardedSetmetatable);
    lua_pushstring(L, "dofile");  // G "dofile"
    lua_pushcclosure(L, textDofile, 0);  // G "dofile" dofile
    lua_rawset(L, globals);  // G
    lua_pushstring(L, "package");  // G "package"
    lua_rawget(L, globals);  // G package
    if (lua_type(L, -1) == LUA_TTABLE)
        guardPackage(L, lua_gettop(L));
    lua_settop(L, globals);  // G
    lua_pushstring(L, "os");  // G "os"
    lua_rawget(L, globals);  // G os
    if (lua_type(L, -1) == LUA_TTABLE)
        detail::replaceNative(L, lua_gettop(L), "execute", boundedExecute);
    lua_settop(L, globals);  // G
    lua_pushstring(L, "coroutine");  // G "coroutine"
    lua_rawget(L, globals);  // G coroutine
    if (lua_type(L, -1) == LUA_TTABLE) {
        detail::replaceNative(L, lua_gettop(L), "resume", followedResume);
        detail::replaceNative(L, lua_gettop(L), "wrap", followedWrap);
    }
    lua_settop(L, globals);  // G
    detail::installBoundedIo(L, globals);
    lua_settop(L, top);  //
}

}  // namespace vardun::lua
