#include "vardun/lua/RealtimeGuard.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaState.h"
#include "vardun/lua/StatePool.h"
#include "vardun/lua/detail/StateControl.h"

namespace vardun::lua {

namespace {

// The most upvalues a wrapped function may have: io.lines' iterator has 3 and one per format, and
// the library takes at most 17 formats.
constexpr int kMaxUpvalues = 24;

// Registry key (its address): the table of files whose close waits for takeDeferred.
const char kDeferredKey = 0;

enum class Kind : unsigned char {
    kPlain,
    kReturnsIterator,  // io.lines, file:lines: the iterator they return is guarded too
    kFinalizer,        // an open file's "__gc": deferred inside a Scope, never refused
};

/// What a wrapper runs, kept in a userdata after the library function's own upvalues.
struct Wrapped {
    lua_CFunction function;
    Kind kind;
    char name[64];
};

bool pushGuarded(lua_State* L, int index, const char* name, Kind kind);

/// Keeps the file in argument 1 for takeDeferred. Allocates only from the state's pool, and only
/// when more than the table's first room of handles wait. Anything but an open file is passed over.
int defer(lua_State* L)
{
    auto* stream = static_cast<luaL_Stream*>(luaL_testudata(L, 1, LUA_FILEHANDLE));
    if (!stream || !stream->closef)
        return 0;
    detail::StateControl* control = detail::controlOf(L);
    const unsigned head = control->closeQueueHead.load(std::memory_order_relaxed);
    if (head - control->closeQueueTail.load(std::memory_order_acquire) < detail::StateControl::kCloseQueue) {
        control->closeQueue[head % detail::StateControl::kCloseQueue] = {stream->f, stream->closef};
        stream->closef = nullptr;  // closed, for Lua
        control->closeQueueHead.store(head + 1, std::memory_order_release);
        return 0;
    }
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kDeferredKey);  // args... pending
    if (lua_type(L, -1) == LUA_TTABLE) {
        lua_pushvalue(L, 1);  // args... pending file
        lua_pushboolean(L, 1);  // args... pending file true
        lua_rawset(L, -3);  // args... pending
        detail::controlOf(L)->deferredCloses.store(true, std::memory_order_relaxed);
    }
    lua_settop(L, -2);  // args...
    return 0;
}

/// Replaces the function result at `index` (a native iterator) by its guarded form.
void guardResult(lua_State* L, int index, const char* name)
{
    index = lua_absindex(L, index);
    if (!lua_iscfunction(L, index))
        return;
    if (!pushGuarded(L, index, name, Kind::kPlain))  // ... guarded
        luaL_error(L, "%s: too many formats to guard", name);
    lua_replace(L, index);  // ...
}

/// Upvalues 1..N: the library function's own; N + 1: its Wrapped. The library function runs in
/// this call, so its upvalue indexes name the copies here.
template <int N>
int guarded(lua_State* L)
{
    const auto* wrapped = static_cast<const Wrapped*>(lua_touserdata(L, lua_upvalueindex(N + 1)));
    const bool realtime = RealtimeGuard::isActive(L);
    if (wrapped->kind == Kind::kFinalizer)
        return realtime ? defer(L) : wrapped->function(L);
    if (realtime)
        RealtimeGuard::raiseUnavailable(L, wrapped->name);
    const int results = wrapped->function(L);
    if (wrapped->kind == Kind::kReturnsIterator && results >= 1)
        guardResult(L, -results, wrapped->name);
    return results;
}

template <std::size_t... I>
constexpr std::array<lua_CFunction, sizeof...(I)> makeWrappers(std::index_sequence<I...>)
{
    return {&guarded<static_cast<int>(I)>...};
}

constexpr auto kWrappers = makeWrappers(std::make_index_sequence<kMaxUpvalues + 1>{});

/// Pushes the guarded form of the native function at `index`; false (nothing pushed) when it is
/// no native function or has too many upvalues.
bool pushGuarded(lua_State* L, int index, const char* name, Kind kind)
{
    index = lua_absindex(L, index);
    const lua_CFunction function = lua_tocfunction(L, index);
    if (!function)
        return false;
    int upvalues = 0;
    while (upvalues <= kMaxUpvalues && lua_getupvalue(L, index, upvalues + 1))  // ... upvalues
        ++upvalues;
    if (upvalues > kMaxUpvalues) {
        lua_settop(L, -upvalues - 1);  // ...
        return false;
    }
    auto* wrapped = static_cast<Wrapped*>(lua_newuserdata(L, sizeof(Wrapped)));  // ... upvalues wrapped
    wrapped->function = function;
    wrapped->kind = kind;
    std::snprintf(wrapped->name, sizeof wrapped->name, "%s", name);
    lua_pushcclosure(L, kWrappers[static_cast<std::size_t>(upvalues)], upvalues + 1);  // ... guarded
    return true;
}

/// Replaces the native function under `key` of the table at `table` by its guarded form named
/// `name`; other values stay.
void wrapField(lua_State* L, int table, const char* key, const std::string& name, Kind kind = Kind::kPlain)
{
    table = lua_absindex(L, table);
    lua_pushstring(L, key);  // ... key
    lua_rawget(L, table);  // ... value
    if (!pushGuarded(L, -1, name.c_str(), kind)) {  // ... value guarded
        lua_settop(L, -2);  // ...
        return;
    }
    lua_pushstring(L, key);  // ... value guarded key
    lua_insert(L, -2);  // ... value key guarded
    lua_rawset(L, table);  // ... value
    lua_settop(L, -2);  // ...
}

/// Wraps every native function of the table at `table` under a text key, named prefix + key, but
/// the ones in `keep`; the "lines" functions guard their iterators, "__gc" is a finalizer.
void wrapTable(lua_State* L, int table, const std::string& prefix, std::initializer_list<const char*> keep)
{
    table = lua_absindex(L, table);
    std::vector<std::string> keys;
    lua_pushnil(L);  // ... nil
    while (lua_next(L, table)) {  // ... key value
        if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1)) {
            const char* key = lua_tostring(L, -2);
            bool kept = false;
            for (const char* name : keep)
                kept = kept || std::strcmp(key, name) == 0;
            if (!kept)
                keys.emplace_back(key);
        }
        lua_settop(L, -2);  // ... key
    }
    for (const auto& key : keys) {
        const Kind kind = key == "lines" ? Kind::kReturnsIterator : key == "__gc" ? Kind::kFinalizer : Kind::kPlain;
        wrapField(L, table, key.c_str(), prefix + key, kind);
    }
}

/// Pushes the field `key` of the global table `name`, raw; nil when there is none.
void pushLibrary(lua_State* L, const char* name)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);  // G
    lua_pushstring(L, name);  // G name
    lua_rawget(L, -2);  // G library
    lua_remove(L, -2);  // library
}

/// Takes the streams of the deferred table into the vector of argument 1 (a light userdata),
/// marking each closed as the library does; a fresh table takes the table's place first. Protected.
int takeAll(lua_State* L)
{
    auto* files = static_cast<std::vector<RealtimeGuard::DeferredFile>*>(lua_touserdata(L, 1));
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kDeferredKey);  // files pending
    if (lua_type(L, -1) != LUA_TTABLE)
        return 0;
    lua_createtable(L, 0, 16);  // files pending fresh
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kDeferredKey);  // files pending
    lua_pushnil(L);  // files pending nil
    while (lua_next(L, 2)) {  // files pending file true
        lua_settop(L, -2);  // files pending file
        auto* stream = static_cast<luaL_Stream*>(luaL_testudata(L, -1, LUA_FILEHANDLE));
        if (stream && stream->closef) {
            try {
                files->push_back({stream->f, stream->closef});
                stream->closef = nullptr;  // closed, for Lua
            } catch (...) {
                // No memory for the list: this file stays open.
            }
        }
    }
    return 0;
}

/// Closes the stream of argument 1 (a light userdata: a DeferredFile) through a file handle of
/// this scratch state, as the library's close does. Protected.
int closeOne(lua_State* S)
{
    const auto* taken = static_cast<const RealtimeGuard::DeferredFile*>(lua_touserdata(S, 1));
    auto* stream = static_cast<luaL_Stream*>(lua_newuserdata(S, sizeof(luaL_Stream)));  // taken handle
    stream->f = taken->file;
    stream->closef = nullptr;
    luaL_newmetatable(S, LUA_FILEHANDLE);  // taken handle meta (no finalizer: closed once, here)
    lua_setmetatable(S, -2);  // taken handle
    lua_replace(S, 1);  // handle
    return taken->close(S);
}

}  // namespace

void RealtimeGuard::install(lua_State* L)
{
    auto guard = VARDUN_LOCK_STATE(L);
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);  // G
    for (const char* name : {"print", "dofile", "loadfile", "require"})
        wrapField(L, -1, name, name);
    pushLibrary(L, "io");  // G io
    if (lua_type(L, -1) == LUA_TTABLE)
        wrapTable(L, -1, "io.", {});
    pushLibrary(L, "os");  // G io os
    if (lua_type(L, -1) == LUA_TTABLE)
        wrapTable(L, -1, "os.", {"clock"});
    pushLibrary(L, "package");  // G io os package
    if (lua_type(L, -1) == LUA_TTABLE) {
        wrapField(L, -1, "loadlib", "package.loadlib");
        wrapField(L, -1, "searchpath", "package.searchpath");
        lua_pushstring(L, "searchers");  // G io os package "searchers"
        lua_rawget(L, -2);  // G io os package searchers
        if (lua_type(L, -1) == LUA_TTABLE) {
            for (int i = 1; i <= static_cast<int>(lua_rawlen(L, -1)); ++i) {
                lua_rawgeti(L, -1, i);  // ... searchers searcher
                if (pushGuarded(L, -1, "package.searchers", Kind::kPlain))  // ... searchers searcher guarded
                    lua_rawseti(L, -3, i);  // ... searchers searcher
                lua_settop(L, -2);  // ... searchers
            }
        }
    }
    // The class of open files: their methods and metamethods (its "__index" is the class itself),
    // but "__tostring", which only formats.
    lua_getfield(L, LUA_REGISTRYINDEX, "FILE*");  // ... meta
    if (lua_type(L, -1) == LUA_TTABLE) {
        const int meta = lua_gettop(L);
        wrapTable(L, meta, "file:", {"__tostring"});
        lua_getfield(L, meta, "__index");  // ... meta methods
        if (lua_type(L, -1) == LUA_TTABLE && !lua_rawequal(L, -1, meta))
            wrapTable(L, -1, "file:", {});
        lua_settop(L, meta);  // ... meta
        lua_createtable(L, 0, 16);  // ... meta pending
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kDeferredKey);  // ... meta
    }
    lua_settop(L, top);  //
}

bool RealtimeGuard::isActive(lua_State* L) noexcept
{
    const detail::StateControl* control = detail::controlOf(L);
    return control && control->realtime.load(std::memory_order_relaxed);
}

void RealtimeGuard::raiseUnavailable(lua_State* L, const char* name)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s is not available in the audio callback", name ? name : "?");
    lua_pushstring(L, text);  // ... message
    lua_error(L);
    __builtin_unreachable();
}

bool RealtimeGuard::hasDeferred(lua_State* L) noexcept
{
    const detail::StateControl* control = detail::controlOf(L);
    return control && (control->deferredCloses.load(std::memory_order_relaxed) ||
                       control->closeQueueHead.load(std::memory_order_relaxed) !=
                           control->closeQueueTail.load(std::memory_order_relaxed));
}

std::vector<RealtimeGuard::DeferredFile> RealtimeGuard::takeQueued(lua_State* L, bool* more) noexcept
{
    std::vector<DeferredFile> files;
    detail::StateControl* control = detail::controlOf(L);
    if (more)
        *more = control && control->deferredCloses.load(std::memory_order_relaxed);
    if (!control)
        return files;
    try {
        std::lock_guard taker(control->closeQueueLock);
        unsigned tail = control->closeQueueTail.load(std::memory_order_relaxed);
        const unsigned head = control->closeQueueHead.load(std::memory_order_acquire);
        files.reserve(head - tail);
        for (; tail != head; ++tail)
            files.push_back(control->closeQueue[tail % detail::StateControl::kCloseQueue]);
        control->closeQueueTail.store(tail, std::memory_order_release);
    } catch (...) {
        // No memory for the list: the queue keeps them for the next taker.
    }
    return files;
}

std::vector<RealtimeGuard::DeferredFile> RealtimeGuard::takeDeferred(lua_State* L) noexcept
{
    if (isActive(L))
        return {};  // the holder is in the audio callback
    std::vector<DeferredFile> files = takeQueued(L);
    detail::StateControl* control = detail::controlOf(L);
    if (!control || !control->deferredCloses.exchange(false, std::memory_order_relaxed))
        return files;
    try {
        const int top = lua_gettop(L);
        lua_pushcclosure(L, takeAll, 0);  // takeAll
        lua_pushlightuserdata(L, &files);  // takeAll files
        lua_pcallk(L, 1, 0, 0, 0, nullptr);  // (message)
        lua_settop(L, top);  //
    } catch (...) {
        // Lua without memory even for the call: the files close with the state.
    }
    return files;
}

void RealtimeGuard::closeFiles(const std::vector<DeferredFile>& files) noexcept
{
    if (files.empty())
        return;
    lua_State* S = nullptr;
    try {
        S = luaL_newstate();
        if (!S)
            return;
        for (const DeferredFile& file : files) {
            lua_pushcclosure(S, closeOne, 0);  // closeOne
            lua_pushlightuserdata(S, const_cast<DeferredFile*>(&file));  // closeOne file
            lua_pcallk(S, 1, 0, 0, 0, nullptr);  // (message)
            lua_settop(S, 0);  //
        }
    } catch (...) {
    }
    if (S)
        lua_close(S);
}

void RealtimeGuard::closeDeferred(lua_State* L) noexcept
{
    closeFiles(takeDeferred(L));
}

RealtimeGuard::Scope::Scope(lua_State* L) noexcept : m_state(L)
{
    detail::StateControl* control = detail::controlOf(L);
    if (!control) {
        m_state = nullptr;
        return;
    }
    m_previous = control->realtime.exchange(true, std::memory_order_relaxed);
    if (control->pool) {
        m_previousGrowth = control->pool->isGrowthAllowed();
        control->pool->setGrowthAllowed(false);
    }
}

RealtimeGuard::Scope::~Scope()
{
    if (!m_state)
        return;
    detail::StateControl* control = detail::controlOf(m_state);
    control->realtime.store(m_previous, std::memory_order_relaxed);
    if (control->pool)
        control->pool->setGrowthAllowed(m_previousGrowth);
}

}  // namespace vardun::lua
