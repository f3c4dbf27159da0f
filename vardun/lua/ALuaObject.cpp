#include "vardun/lua/ALuaObject.h"

#include <mutex>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/lua/LuaState.h"
#include "vardun/lua/detail/NativeFrame.h"

namespace vardun::lua {

namespace {

/// One binding: the object held alive for its table, and the state it was bound into.
struct Binding {
    std::shared_ptr<ALuaObject> object;
    lua_State* state = nullptr;
};

CallbackRegistry<Binding>& bindings()
{
    static auto* registry = new CallbackRegistry<Binding>;  // never destroyed: states may close at exit
    return *registry;
}

std::string newUid()
{
    // One generator, seeded from the system's entropy, behind a lock: a thread_local one would keep
    // the module from unloading until every host thread that bound an object had ended.
    static std::mutex guard;
    static boost::uuids::random_generator generator;
    std::lock_guard lock(guard);
    return boost::uuids::to_string(generator());
}

/// The binding whose table is being collected on this thread, for uidToUnregister.
struct Collecting {
    const ALuaObject* object = nullptr;
    const std::string* uid = nullptr;
};
thread_local Collecting t_collecting;

void collect(const Binding& binding, const std::string& uid)
{
    const Collecting outer = t_collecting;  // a collection may run inside another one's unregistering
    t_collecting = {binding.object.get(), &uid};
    try {
        binding.object->unregisterFunctions(binding.state);
    } catch (...) {
        t_collecting = outer;
        bindings().erase(uid);
        throw;
    }
    t_collecting = outer;
    bindings().erase(uid);
}

int gcMetamethod(lua_State* L)
{
    // Lua 5.2 stops its collector while a finalizer runs, which tells a finalizer apart from a
    // script calling the metamethod by hand. A finalizer that raised would surface at some later
    // allocation of whatever script runs then, so a finalizer reports nothing: a table whose entry
    // is gone, or whose uid a script overwrote, is simply let go.
    const bool finalizing = lua_gc(L, LUA_GCISRUNNING, 0) == 0;
    if (finalizing) {
        lua_getfield(L, 1, kUidKey);  // table uid
        const bool hasUid = lua_isstring(L, -1);
        lua_pop(L, 1);  // table
        if (!hasUid)
            return 0;
    }
    Binding binding;
    if (!detail::findEntry(L, bindings(), binding, finalizing))
        return 0;
    return guardedCall(L, [&] {
        lua_getfield(L, 1, kUidKey);  // args... uid
        std::string uid = getString(L, -1);
        lua_pop(L, 1);  // args...
        collect(binding, uid);
        return 0;
    });
    // `binding` is released on return: an object that nothing else owns is destroyed here.
}

int tostringMetamethod(lua_State* L)
{
    Binding binding;
    detail::findEntry(L, bindings(), binding);
    return guardedCall(L, [&] {
        const std::string text = binding.object->toString(binding.state);
        lua_pushstring(L, text.c_str());  // args... text
        return 1;
    });
}

int eqMetamethod(lua_State* L)
{
    Binding binding;
    detail::findEntry(L, bindings(), binding);
    return guardedCall(L, [&] {
        // The operands are on the calling state's stack, which is where equals must look.
        lua_pushboolean(L, binding.object->equals(L));  // left right result
        return 1;
    });
}

const luaL_Reg kMetamethods[] = {
    {"__gc", gcMetamethod},
    {"__tostring", tostringMetamethod},
    {"__eq", eqMetamethod},
    {nullptr, nullptr},
};

}  // namespace

ALuaObject::~ALuaObject() = default;

std::string ALuaObject::getClassName(lua_State*)
{
    return m_className;
}

bool ALuaObject::equals(lua_State* L) const
{
    return lua_rawequal(L, -1, -2) != 0;
}

void ALuaObject::unregisterFunctions(lua_State*)
{
}

std::string ALuaObject::toString(lua_State* L)
{
    return getClassName(L);
}

void ALuaObject::registerFunctions(lua_State*, int)
{
}

const std::string& ALuaObject::uidToUnregister() const
{
    if (t_collecting.object == this && t_collecting.uid)
        return *t_collecting.uid;
    return m_uid;
}

void ALuaObject::createLuaObject(lua_State* L, const std::string& className)
{
    auto guard = VARDUN_LOCK_STATE(L);
    std::shared_ptr<ALuaObject> self = shared_from_this();
    m_className = className;
    const std::string uid = newUid();

    lua_createtable(L, 0, 0);  // ... object
    const int table = lua_gettop(L);
    // The uid goes in before the metatable, so that no finalizer ever sees a table without it.
    lua_pushstring(L, uid.c_str());  // ... object uid
    lua_setfield(L, table, kUidKey);  // ... object
    luaL_newmetatable(L, className.c_str());  // ... object meta
    luaL_setfuncs(L, kMetamethods, 0);
    lua_newtable(L);  // ... object meta index
    lua_setfield(L, -2, "__index");  // ... object meta
    lua_createtable(L, 0, 3);  // ... object meta shown
    luaL_setfuncs(L, kMetamethods, 0);
    lua_setfield(L, -2, "__metatable");  // ... object meta
    lua_setmetatable(L, table);  // ... object
    bindings().set(uid, Binding{self, L});

    lua_getfield(L, table, kUidKey);  // ... object uid
    if (!lua_isstring(L, -1)) {
        lua_pop(L, 1);  // ... object
        VARDUN_THROW(com::exceptions::IllegalStateException, "failed to access vardun.lua.ALuaObject.UID");
    }
    m_uid = getString(L, -1);
    lua_pop(L, 1);  // ... object
    registerFunctions(L, table);
}

std::size_t liveBindingCount()
{
    return bindings().size();
}

}  // namespace vardun::lua
