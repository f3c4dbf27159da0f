// The script API's costs: a call of an API function against a call of a bound method (a timer's
// stop) from the same Lua loop, queryDB of 10,000 rows from the collection's database, one timer tick, and a loop with
// and without the time budget's count hook.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "com/Settings.h"
#include "scripts/LuaTimer.h"
#include "scripts/PluginScriptCtrl.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaState.h"
#include "vardun/lua/TimeBudget.h"

namespace {

constexpr int kCallsPerLoop = 1000;

/// A state with the API registered (restricted set) and a stopped script timer "timer", whose
/// methods are bound methods.
struct Fixture {
    Fixture()
    {
        controller = std::make_shared<kel::scripts::PluginScriptCtrl>(true);
        state = vardun::lua::createLuaState(true);
        L = state.get();
        context.state = state;
        context.lock = [lock = &vardun::lua::getMutex(L)]() -> std::shared_ptr<void> {
            lock->lock();
            return std::shared_ptr<void>(lock, [](vardun::lua::StateMutex* held) { held->unlock(); });
        };
        auto guard = VARDUN_LOCK_STATE(L);
        controller->registerApi(context, true, false);
        lua_settop(L, 0);
        timer = kel::scripts::LuaTimer::create(context.state, {}, context.lock, "x = (x or 0) + 1", 1000, -1);
        lua_setglobal(L, "timer");
    }

    std::shared_ptr<kel::scripts::PluginScriptCtrl> controller;
    std::shared_ptr<lua_State> state;
    lua_State* L = nullptr;
    kel::scripts::ScriptContext context;
    std::shared_ptr<kel::scripts::LuaTimer> timer;
};

void BM_ApiCall(benchmark::State& st)
{
    Fixture f;
    const std::string loop = "for i = 1, " + std::to_string(kCallsPerLoop) + " do kel.wait(0) end";
    for (auto _ : st)
        vardun::lua::executeString(f.L, loop);
    st.SetItemsProcessed(st.iterations() * kCallsPerLoop);
}
BENCHMARK(BM_ApiCall);

void BM_BoundMethodCall(benchmark::State& st)
{
    Fixture f;
    const std::string loop = "for i = 1, " + std::to_string(kCallsPerLoop) + " do timer:stop() end";
    for (auto _ : st)
        vardun::lua::executeString(f.L, loop);
    st.SetItemsProcessed(st.iterations() * kCallsPerLoop);
}
BENCHMARK(BM_BoundMethodCall);

void BM_QueryDB10000Rows(benchmark::State& st)
{
    const auto folder = std::filesystem::temp_directory_path() / ("corvane-scriptapi-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::com::Settings::instance().init(folder.string());
    {
        Fixture f;
        vardun::lua::executeString(f.L, "kel.queryDB('drop table if exists bench_rows')"
                                        " kel.queryDB('create table bench_rows(id integer, name text, kind integer)')"
                                        " kel.queryDB(\"with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000)"
                                        " insert into bench_rows select i, 'plug-in ' || i, i % 5 from n\")");
        for (auto _ : st)
            vardun::lua::executeString(f.L, "rows = kel.queryDB('select * from bench_rows') assert(#rows == 10000)");
        st.SetItemsProcessed(st.iterations() * 10000);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_QueryDB10000Rows)->Unit(benchmark::kMillisecond);

void BM_TimerTick(benchmark::State& st)
{
    Fixture f;
    // The tick's work as the worker runs it: lock, budget, the code ("x = (x or 0) + 1").
    for (auto _ : st)
        f.timer->getTimer()->fireTick();
}
BENCHMARK(BM_TimerTick);

void BM_LoopWithHook(benchmark::State& st)
{
    Fixture f;
    vardun::lua::TimeBudget::Scope budget(f.L, std::chrono::hours(1));
    for (auto _ : st)
        vardun::lua::executeString(f.L, "local s = 0 for i = 1, 100000 do s = s + i end");
    st.SetItemsProcessed(st.iterations() * 100000);
}
BENCHMARK(BM_LoopWithHook);

void BM_LoopWithoutHook(benchmark::State& st)
{
    Fixture f;
    vardun::lua::TimeBudget::removeHook(f.L);
    for (auto _ : st)
        vardun::lua::executeString(f.L, "local s = 0 for i = 1, 100000 do s = s + i end");
    st.SetItemsProcessed(st.iterations() * 100000);
}
BENCHMARK(BM_LoopWithoutHook);

}  // namespace
