#include "vardun/lua/LuaLibrary.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdarg>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace vardun::lua {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kDeepBind = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kDeepBind = false;
#else
constexpr bool kDeepBind = true;
#endif
#else
constexpr bool kDeepBind = true;
#endif

std::mutex s_choiceGuard;  // guards s_chosenLibrary
std::string s_chosenLibrary = LuaLibrary::kDefaultLibrary;

// The probe's native function runs inside the library being checked, before any table is in use
// for the forwarders below: it reaches Lua through this pointer (set only around the probe).
thread_local const detail::LuaApi* t_probedApi = nullptr;
thread_local const std::type_info* t_observedError = nullptr;

// The table the program's Lua functions call through. Until the first state is created it is a
// bootstrap table whose state constructors load the library (and switch to its table); no other
// entry can be reached before, since every other function needs a state.
lua_State* loadThenNewState(lua_Alloc f, void* ud)
{
    return LuaLibrary::instance().api().lua_newstate(f, ud);
}

lua_State* loadThenNewAuxState()
{
    return LuaLibrary::instance().api().luaL_newstate();
}

constexpr detail::LuaApi bootstrapApi()
{
    detail::LuaApi api;
    api.lua_newstate = &loadThenNewState;
    api.luaL_newstate = &loadThenNewAuxState;
    return api;
}

constinit const detail::LuaApi kBootstrapApi = bootstrapApi();
constinit std::atomic<const detail::LuaApi*> s_api{&kBootstrapApi};

int raiseAndObserve(lua_State* L)
{
    try {
        t_probedApi->lua_pushstring(L, "probe");
        t_probedApi->lua_error(L);
    } catch (...) {
        t_observedError = abi::__cxa_current_exception_type();
        throw;
    }
    return 0;
}

}  // namespace

const LuaLibrary& LuaLibrary::instance()
{
    static const LuaLibrary* library = [] {
        std::string soname;
        {
            std::lock_guard lock(s_choiceGuard);
            soname = s_chosenLibrary;
        }
        const LuaLibrary* opened = open(soname).release();  // never freed: states may close during exit
        if (!opened->available())
            std::fprintf(stderr, "vardun::lua: %s\n", opened->failure().c_str());
        s_api.store(&opened->api(), std::memory_order_release);
        return opened;
    }();
    return *library;
}

void LuaLibrary::chooseLibrary(const std::string& soname)
{
    std::lock_guard lock(s_choiceGuard);
    s_chosenLibrary = soname;
}

bool LuaLibrary::bindsItselfFirst()
{
    return kDeepBind;
}

std::unique_ptr<LuaLibrary> LuaLibrary::open(const std::string& soname)
{
    std::unique_ptr<LuaLibrary> library(new LuaLibrary);
    library->load(soname);
    if (!library->available()) {
        library->m_api = {};
        library->m_api.lua_newstate = [](lua_Alloc, void*) -> lua_State* { return nullptr; };
        library->m_api.luaL_newstate = []() -> lua_State* { return nullptr; };
    }
    return library;
}

void LuaLibrary::load(const std::string& soname)
{
    const int flags = RTLD_NOW | RTLD_LOCAL | (kDeepBind ? RTLD_DEEPBIND : 0);
    void* handle = dlopen(soname.c_str(), flags);
    if (!handle) {
        const char* reason = dlerror();
        m_failure = "Lua is not available: " + (reason ? std::string(reason) : "cannot load " + soname);
        return;
    }
    // dlsym on the handle searches the library and its dependencies only, never the host.
#define VARDUN_LUA_FUNCTION(result, name, parameters, arguments)                                  \
    m_api.name = reinterpret_cast<decltype(m_api.name)>(dlsym(handle, #name));                   \
    if (!m_api.name) {                                                                            \
        m_failure = "Lua is not available: " + soname + " has no " #name;                        \
        return;                                                                                   \
    }
#include "vardun/lua/detail/LuaApiList.h"
#undef VARDUN_LUA_FUNCTION
    // The handle is never closed: the pointers above stay in use until the process ends.
    learnErrorType(soname);
}

void LuaLibrary::learnErrorType(const std::string& soname)
{
    lua_State* scratch = m_api.luaL_newstate();
    if (!scratch) {
        m_failure = "Lua is not available: " + soname + " could not create a state";
        return;
    }
    const lua_Number* version = m_api.lua_version(scratch);
    if (!version || static_cast<int>(*version) != LUA_VERSION_NUM) {
        m_api.lua_close(scratch);
        m_failure = "Lua is not available: " + soname + " is not Lua " LUA_VERSION_MAJOR "." LUA_VERSION_MINOR;
        return;
    }
    t_probedApi = &m_api;
    t_observedError = nullptr;
    m_api.lua_pushcclosure(scratch, raiseAndObserve, 0);  // raiseAndObserve
    m_api.lua_pcallk(scratch, 0, 0, 0, 0, nullptr);  // message
    m_api.lua_close(scratch);
    m_errorType = t_observedError;
    t_probedApi = nullptr;
    // With the C build an error would longjmp past our destructors (docs/ARCHITECTURE.md, Lua).
    if (!m_errorType)
        m_failure = "Lua is not available: " + soname + " raises errors by longjmp; the C++ build is required";
}

}  // namespace vardun::lua

// ---------------------------------------------------------------------------------------------
// The program's own definitions of the Lua API. In a module the version script makes them local and
// -Bsymbolic binds them inside it: they are never exported, so neither can a host's Lua take their
// place nor can ours take a host's. (The shared core library of the tests exports them, so that
// tests reach the same definitions.)

namespace {

inline const vardun::lua::detail::LuaApi& luaApi()
{
    return *vardun::lua::s_api.load(std::memory_order_acquire);
}

}  // namespace

extern "C" {

#define VARDUN_LUA_FUNCTION(result, name, parameters, arguments) \
    result name parameters { return luaApi().name arguments; }
#include "vardun/lua/detail/LuaApiList.h"
#undef VARDUN_LUA_FUNCTION

const char* lua_pushfstring(lua_State* L, const char* fmt, ...)
{
    va_list arguments;
    va_start(arguments, fmt);
    const char* text = luaApi().lua_pushvfstring(L, fmt, arguments);
    va_end(arguments);
    return text;
}

// As Lua's own: the position of the running function, then the message, raised as an error.
int luaL_error(lua_State* L, const char* fmt, ...)
{
    const auto& api = luaApi();
    api.luaL_where(L, 1);  // ... where
    va_list arguments;
    va_start(arguments, fmt);
    api.lua_pushvfstring(L, fmt, arguments);  // ... where message
    va_end(arguments);
    api.lua_concat(L, 2);  // ... "where message"
    return api.lua_error(L);
}

}  // extern "C"
