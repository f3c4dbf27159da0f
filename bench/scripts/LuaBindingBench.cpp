// The cost of one call of a bound method with two numbers and a string, against a plain lua_pcall
// of a Lua function with the same arguments.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaRegisterFunction.h"
#include "vardun/lua/LuaState.h"

namespace {

class Target : public vardun::lua::ALuaObject {
public:
    void set(lua_State*, float x, float y, const std::string& name)
    {
        m_sum += x + y + static_cast<float>(name.size());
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

    float m_sum = 0;

private:
    using Methods = vardun::lua::MethodList<vardun::lua::Method<"set", &Target::set>>;
};

struct Fixture {
    Fixture()
    {
        state = vardun::lua::createLuaState(true);
        L = state.get();
        target = std::make_shared<Target>();
        target->createLuaObject(L, "bench_target");
        lua_setglobal(L, "target");
        vardun::lua::executeString(L, "function plain(self, x, y, name) end");
    }

    void call(const char* function)
    {
        lua_getglobal(L, "target");  // target
        lua_getfield(L, -1, function);  // target function (plain is nil here: taken from the globals)
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);  // target
            lua_getglobal(L, function);  // target function
        }
        lua_insert(L, -2);  // function target
        lua_pushnumber(L, 1);
        lua_pushnumber(L, 2);
        lua_pushstring(L, "name");  // function target 1 2 name
        if (lua_pcall(L, 4, 0, 0) != LUA_OK)
            lua_pop(L, 1);
    }

    std::shared_ptr<lua_State> state;
    lua_State* L = nullptr;
    std::shared_ptr<Target> target;
};

void BoundMethodCall(benchmark::State& run)
{
    Fixture fixture;
    for (auto _ : run)
        fixture.call("set");
    benchmark::DoNotOptimize(fixture.target->m_sum);
}
BENCHMARK(BoundMethodCall);

void PlainLuaFunctionCall(benchmark::State& run)
{
    Fixture fixture;
    for (auto _ : run)
        fixture.call("plain");
}
BENCHMARK(PlainLuaFunctionCall);

}  // namespace
