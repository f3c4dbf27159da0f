/*
 * Stops a script that runs past its deadline: a count hook compares the steady clock with the
 * deadline in the state's control block and raises a Lua error once it has passed. Scope sets the
 * deadline, Pause suspends it, and check makes the same test on request. A deadline of 0 means no
 * budget. Scope puts back the values it found and Pause the deadline it took, so nested ones must
 * end in reverse order of their start.
 */
#include "vardun/lua/TimeBudget.h"

#include <algorithm>
#include <cstdio>

#include "vardun/lua/Lua.h"
#include "vardun/lua/detail/StateControl.h"

namespace vardun::lua {

namespace {

long long steadyNow() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void countHook(lua_State* L, lua_Debug*);

[[noreturn]] void raiseExceeded(lua_State* L, detail::StateControl* control)
{
    // A script that catches the error with pcall would run on: from now on every instruction of
    // this thread raises it, so it also leaves the code around the pcall. The next Scope returns the
    // hook to its normal pace.
    if (!control->escalated.exchange(true, std::memory_order_relaxed))
        lua_sethook(L, countHook, LUA_MASKCOUNT, 1);
    // Formatted on the stack: the audio thread may be the one running over.
    char text[80];
    std::snprintf(text, sizeof text, "script exceeded its time budget of %d ms", control->budgetMs.load(std::memory_order_relaxed));
    // Lua copies the text, so the buffer may go when lua_error leaves this frame.
    lua_pushstring(L, text);  // ... message
    lua_error(L);
    __builtin_unreachable();
}

void countHook(lua_State* L, lua_Debug*)
{
    detail::StateControl* control = detail::controlOf(L);
    if (!control)
        return;
    const long long deadline = control->deadline.load(std::memory_order_relaxed);
    if (deadline == 0 || steadyNow() <= deadline)
        return;
    raiseExceeded(L, control);
}

}  // namespace

TimeBudget::Scope::Scope(lua_State* L, std::chrono::milliseconds budget) noexcept : m_state(L)
{
    detail::StateControl* control = detail::controlOf(L);
    if (!control) {
        m_state = nullptr;
        return;
    }
    if (control->escalated.exchange(false, std::memory_order_relaxed) && control->hooked.load(std::memory_order_relaxed))
        lua_sethook(L, countHook, LUA_MASKCOUNT, kInstructionStep);
    m_previousDeadline = control->deadline.load(std::memory_order_relaxed);
    m_previousMs = control->budgetMs.load(std::memory_order_relaxed);
    const long long deadline = steadyNow() + std::chrono::duration_cast<std::chrono::nanoseconds>(budget).count();
    // A nested Scope can only tighten: with 50 ms left outside, an inner 200 ms changes nothing
    // and the error still names the outer budget, while an inner 10 ms takes over until its
    // destructor runs.
    if (m_previousDeadline == 0 || deadline < m_previousDeadline) {
        control->deadline.store(deadline, std::memory_order_relaxed);
        control->budgetMs.store(static_cast<int>(budget.count()), std::memory_order_relaxed);
    }
}

TimeBudget::Scope::~Scope()
{
    if (!m_state)
        return;
    detail::StateControl* control = detail::controlOf(m_state);
    control->deadline.store(m_previousDeadline, std::memory_order_relaxed);
    control->budgetMs.store(m_previousMs, std::memory_order_relaxed);
}

TimeBudget::Pause::Pause(lua_State* L) noexcept : m_state(L)
{
    detail::StateControl* control = detail::controlOf(L);
    if (!control) {
        m_state = nullptr;
        return;
    }
    // While the deadline is 0, the hook and check let the script run; a Scope opened meanwhile
    // gets its full budget.
    m_deadline = control->deadline.exchange(0, std::memory_order_relaxed);
    m_start = steadyNow();
}

TimeBudget::Pause::~Pause()
{
    if (!m_state)
        return;
    // The deadline moves by the length of the pause: with 30 ms left before a 200 ms pause, 30 ms
    // are left after it.
    const long long resumed = m_deadline == 0 ? 0 : m_deadline + (steadyNow() - m_start);
    detail::controlOf(m_state)->deadline.store(resumed, std::memory_order_relaxed);
}

void TimeBudget::check(lua_State* L)
{
    detail::StateControl* control = detail::controlOf(L);
    if (!control)
        return;
    const long long deadline = control->deadline.load(std::memory_order_relaxed);
    if (deadline != 0 && steadyNow() > deadline)
        raiseExceeded(L, control);
}

std::optional<std::chrono::nanoseconds> TimeBudget::remaining(lua_State* L) noexcept
{
    const detail::StateControl* control = detail::controlOf(L);
    const long long deadline = control ? control->deadline.load(std::memory_order_relaxed) : 0;
    if (deadline == 0)
        return std::nullopt;
    // A passed deadline gives zero, not a negative time; nullopt is kept for having no budget at
    // all.
    return std::chrono::nanoseconds(std::max(0LL, deadline - steadyNow()));
}

void TimeBudget::installHook(lua_State* L)
{
    // The flag tells a later Scope that it may set the hook back to kInstructionStep after
    // raiseExceeded made it fire on every instruction.
    if (detail::StateControl* control = detail::controlOf(L))
        control->hooked = true;
    lua_sethook(L, countHook, LUA_MASKCOUNT, kInstructionStep);
}

void TimeBudget::removeHook(lua_State* L)
{
    if (detail::StateControl* control = detail::controlOf(L))
        control->hooked = false;
    lua_sethook(L, nullptr, 0, 0);
}

}  // namespace vardun::lua
