#pragma once
// A script timer (kel.addTimer): runs a text of Lua code in its state on the process-wide timer
// worker, every interval, a number of times (negative: until stop), under the state's lock and a
// 2 s budget per tick. A failing tick sends TimerExecFailed and the timer goes on. The timer lives
// while its Lua table does; when Lua collects the table the timer stops.
//
// Threads: start and stop from the script's thread; ticks on the timer worker.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "scripts/LuaTimerBase.h"
#include "scripts/ScriptEvents.h"
#include "vardun/com/events/EventSender.h"
#include "vardun/com/threads/BoostTimerIIEventPolicy.h"
#include "vardun/com/threads/BoostTimerImpl2.h"
#include "vardun/com/threads/GenericTimer.h"

namespace kel::scripts {

class LuaTimer : public LuaTimerBase, public vardun::com::events::EventSender<TimerExecFailed> {
public:
    using AsyncTimer = vardun::com::GenericTimer<vardun::com::BoostTimerIIEventPolicy, vardun::com::BoostTimermplPolicy2>;
    using LockFunction = std::function<std::shared_ptr<void>()>;

    static constexpr std::chrono::milliseconds kTickBudget{2'000};

    /// A stopped timer bound to `state` as "lua_timer", its table left on top of the stack. An
    /// interval below 1 ms is taken as 1 ms. std::runtime_error "luastate == NULL" when the state is
    /// gone. The caller holds the state.
    static std::shared_ptr<LuaTimer> create(const std::weak_ptr<lua_State>& state, const std::weak_ptr<void>& owner,
                                            LockFunction lock, const std::string& code, int interval, int repetitions);

    ~LuaTimer() override;

    void start(lua_State* L) override;
    void stop(lua_State* L) override;

    const std::shared_ptr<AsyncTimer>& getTimer() const { return m_timer; }

private:
    LuaTimer() = default;
    void onTick(const std::weak_ptr<lua_State>& state, const std::string& code);

    std::shared_ptr<AsyncTimer> m_timer;
    LockFunction m_lockFunction;
    std::weak_ptr<void> m_owner;
};

/// Passes a timer failure's text to `reporter` unless it is empty.
void reportTimerFailure(const TimerExecFailed& event, const std::function<void(const std::string&)>& reporter);

}  // namespace kel::scripts
