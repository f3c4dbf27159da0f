// The test entry of luaProbe.so, a test build of corvane.so (the same core and VST 2 entry points):
// corvaneLuaProbe runs a round trip through the Lua binding core of the module and writes what it
// saw as text, so a host program can check from outside that the module's Lua is its own.

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "vardun/lua/ALuaObject.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaLibrary.h"
#include "vardun/lua/LuaRegisterFunction.h"
#include "vardun/lua/LuaSequence.h"
#include "vardun/lua/LuaState.h"

namespace {

class Calculator : public vardun::lua::ALuaObject {
public:
    float add(lua_State*, float a, float b) { return a + b; }
    int count(lua_State*, const vardun::lua::LuaSequence<std::string>& items) { return static_cast<int>(items.size()); }
    void fail(lua_State*, const std::string& text) { throw std::runtime_error(text); }
    void callBack(lua_State* L, const std::string& global)
    {
        lua_getglobal(L, global.c_str());  // function
        lua_call(L, 0, 0);  // (a Lua error leaves through this method unchanged)
    }

    void registerFunctions(lua_State* L, int table) override
    {
        ALuaObject::registerFunctions(L, table);
        Methods::registerAll(L, table, *this);
    }
    void unregisterFunctions(lua_State* L) override
    {
        Methods::unregisterAll(uidToUnregister());
        ALuaObject::unregisterFunctions(L);
    }

    using Methods = vardun::lua::MethodList<vardun::lua::Method<"add", &Calculator::add>,
                                            vardun::lua::Method<"count", &Calculator::count>,
                                            vardun::lua::Method<"fail", &Calculator::fail>,
                                            vardun::lua::Method<"callBack", &Calculator::callBack>>;
};

std::string global(lua_State* L, const char* name)
{
    lua_getglobal(L, name);  // value
    std::string text = vardun::lua::getString(L, -1);
    lua_pop(L, 1);  //
    return text;
}

std::string expectFailure(lua_State* L, const std::string& code)
{
    try {
        vardun::lua::executeString(L, code);
    } catch (const vardun::lua::ExecutionFailed& e) {
        return e.what();
    }
    return "(no error)";
}

std::string roundTrip()
{
    auto state = vardun::lua::createLuaState(true);
    lua_State* L = state.get();
    auto calculator = std::make_shared<Calculator>();
    calculator->createLuaObject(L, "Calculator");  // table
    lua_setglobal(L, "calc");  //
    vardun::lua::executeString(L,
                               "sum = calc:add(2, 3.5)\n"
                               "items = calc:count({'a', 'b', 'c'})\n"
                               "arguments = select('#', 1, 2, 3, 4)\n"
                               "text = string.format('%d-%s', math.floor(7.9), tostring(true))\n"
                               "function raise() error('raised in Lua', 0) end\n");
    std::string report = "sum=" + global(L, "sum") + "\nitems=" + global(L, "items") + "\narguments=" +
                         global(L, "arguments") + "\ntext=" + global(L, "text") + "\n";
    report += "lua error=" + expectFailure(L, "error('plain', 0)") + "\n";
    report += "method error=" + expectFailure(L, "calc:fail('thrown in C++')") + "\n";
    report += "through method=" + expectFailure(L, "calc:callBack('raise')") + "\n";
    report += "stack=" + std::to_string(lua_gettop(L)) + "\n";
    return report;
}

}  // namespace

/// Runs the round trip with the Lua library `library` (null: the module's own choice) and writes the
/// report into `out` (at most `size` bytes, terminated). Returns 0, or 1 when Lua failed (the report
/// then holds the failure's text).
extern "C" __attribute__((visibility("default"))) int corvaneLuaProbe(const char* library, char* out, std::size_t size)
{
    if (library)
        vardun::lua::LuaLibrary::chooseLibrary(library);
    int result = 0;
    std::string report;
    try {
        report = roundTrip();
    } catch (const std::exception& e) {
        report = std::string("failed: ") + e.what() + "\n";
        result = 1;
    }
    if (size > 0) {
        std::strncpy(out, report.c_str(), size - 1);
        out[size - 1] = '\0';
    }
    return result;
}
