#include "scripts/LuaTimer.h"

#include <stdexcept>

#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/TimeBudget.h"

namespace kel::scripts {

std::shared_ptr<LuaTimer> LuaTimer::create(const std::weak_ptr<lua_State>& state, const std::weak_ptr<void>& owner,
                                           LockFunction lock, const std::string& code, int interval, int repetitions)
{
    const std::shared_ptr<lua_State> L = state.lock();
    if (!L)
        throw std::runtime_error("luastate == NULL");
    std::shared_ptr<LuaTimer> timer(new LuaTimer);
    timer->m_lockFunction = std::move(lock);
    timer->m_owner = owner;
    timer->m_timer = AsyncTimer::create(interval < 1 ? 1 : interval);
    LuaTimer* self = timer.get();
    timer->m_timer->addTrackedEventListener(
        [self, state, code](void*, const vardun::com::BoostTimerIIEvent&) { self->onTick(state, code); },
        std::weak_ptr<LuaTimer>(timer));
    timer->m_timer->setRepetitions(repetitions);
    timer->createLuaObject(L.get(), "lua_timer");
    return timer;
}

LuaTimer::~LuaTimer()
{
    // A pending wait keeps the worker's timer alive: without a listener it would tick once more.
    if (m_timer)
        m_timer->stop();
}

void LuaTimer::start(lua_State*)
{
    m_timer->start();
}

void LuaTimer::stop(lua_State*)
{
    m_timer->stop();
}

void LuaTimer::onTick(const std::weak_ptr<lua_State>& state, const std::string& code)
{
    const std::shared_ptr<lua_State> L = state.lock();
    if (!L || !m_lockFunction)
        return;
    std::string failure;
    try {
        const std::shared_ptr<void> holder = m_lockFunction();
        vardun::lua::TimeBudget::Scope budget(L.get(), kTickBudget);
        vardun::lua::executeString(L.get(), code);
    } catch (const std::exception& e) {
        failure = std::string("timer execution failed: ") + e.what();
    } catch (...) {
        failure = "unknown error";
    }
    if (!failure.empty())
        fireEvent(static_cast<void*>(this), TimerExecFailed{failure});
}

void reportTimerFailure(const TimerExecFailed& event, const std::function<void(const std::string&)>& reporter)
{
    if (reporter)
        reporter(event.message);
}

}  // namespace kel::scripts
