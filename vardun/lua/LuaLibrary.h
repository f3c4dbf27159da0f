#pragma once
// The program's private copy of Lua. A host program may carry a Lua of its own and export its
// `lua_*` functions; a module that referred to Lua's functions by name would bind to those through
// the global scope. So no Lua function of ours is resolved by name: the program defines the whole API
// it uses itself (hidden, never exported; vardun/lua/detail/LuaApiList.h) and each definition calls
// through a table of pointers filled from Debian's C++ build of Lua, loaded with
// dlopen(RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND): local, so the host never sees it, and deep-bound, so
// the library's calls into itself stay in it even when the host exports the same names.
//
// Loading happens once, on first use, and checks what the program relies on: every function is
// there, the version is 5.2 and an error is raised as a C++ exception (whose type is learned here).
// When any of that fails, no state can be created: createLuaState throws LuaException with
// failure(), and everything that does not need Lua goes on working.

#include <memory>
#include <string>
#include <typeinfo>

#include "vardun/lua/Lua.h"

namespace vardun::lua {

namespace detail {

/// One pointer per function of the list, named as the function.
struct LuaApi {
#define VARDUN_LUA_FUNCTION(result, name, parameters, arguments) decltype(&::name) name = nullptr;
#include "vardun/lua/detail/LuaApiList.h"
#undef VARDUN_LUA_FUNCTION
};

}  // namespace detail

class LuaLibrary {
public:
    /// The Debian package's C++ build of Lua 5.2.
    static constexpr const char* kDefaultLibrary = "liblua5.2-c++.so.0";

    /// The library the program's Lua calls go through, loaded on first use. Any thread.
    static const LuaLibrary& instance();

    /// Which library the first call of instance() loads (tests use it to see Lua missing); no
    /// effect once instance() has been called. Any thread, before the first use of Lua.
    static void chooseLibrary(const std::string& soname);

    /// Loads and checks `soname` privately; never throws (a failure is kept in failure()).
    static std::unique_ptr<LuaLibrary> open(const std::string& soname);

    LuaLibrary(const LuaLibrary&) = delete;
    LuaLibrary& operator=(const LuaLibrary&) = delete;

    bool available() const { return m_failure.empty(); }

    /// Why Lua cannot be used ("Lua is not available: ..."); empty when it can.
    const std::string& failure() const { return m_failure; }

    /// The type of the exception by which this Lua raises errors; null when unavailable.
    const std::type_info* errorType() const { return m_errorType; }

    /// Whether the library's calls into itself are bound inside it (RTLD_DEEPBIND). Sanitizer
    /// runtimes refuse that flag, so sanitizer builds load Lua local but not deep-bound.
    static bool bindsItselfFirst();

    /// The table; in an unavailable library only the state constructors are set (to stubs that
    /// answer null), which keeps every other entry unreachable.
    const detail::LuaApi& api() const { return m_api; }

private:
    LuaLibrary() = default;
    void load(const std::string& soname);
    void learnErrorType(const std::string& soname);

    detail::LuaApi m_api;
    std::string m_failure;
    const std::type_info* m_errorType = nullptr;
};

}  // namespace vardun::lua
