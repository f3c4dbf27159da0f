#pragma once
// What the program keeps beside each state that createLuaState makes: the state's lock, its memory
// and the marks that TimeBudget and RealtimeGuard read. It is the state's allocator argument, so any
// thread of the state (a coroutine included) reaches it through lua_getallocf without a lookup or a
// lock. Created with the state, deleted after lua_close.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "vardun/lua/LuaState.h"
#include "vardun/lua/RealtimeGuard.h"

struct lua_State;

namespace vardun::lua {

class StatePool;

namespace detail {

struct StateControl {
    std::shared_ptr<StateMutex> mutex;
    std::shared_ptr<StatePool> pool;  // null: the system's allocator
    // Written and read only by the thread that holds the state; atomic so that a hand-over between
    // holders needs no further thought.
    std::atomic<std::int64_t> deadline{0};  // steady-clock nanoseconds; 0: no budget running
    std::atomic<int> budgetMs{0};
    std::atomic<bool> realtime{false};
    std::atomic<bool> hooked{false};     // TimeBudget's hook is installed
    std::atomic<bool> escalated{false};  // a thread of the state runs the hook at every instruction
    std::atomic<bool> deferredCloses{false};  // RealtimeGuard's table holds collected files to close
    // The thread of the state that runs Lua now: the main thread, or the coroutine a script resumed
    // (NativeGuard follows coroutine.resume and coroutine.wrap). The allocator reads it when it
    // refuses, to note where ("file:line", empty when no Lua function ran) in `refusedAt`: Lua
    // raises its memory error with a fixed text and no message handler.
    std::atomic<lua_State*> running{nullptr};
    char refusedAt[96] = {};
    // The streams of files finalised in an audio callback, taken out of Lua there: written by the
    // state's holder (closeQueueHead), read by one taker at a time (closeQueueLock).
    static constexpr unsigned kCloseQueue = 64;
    std::array<RealtimeGuard::DeferredFile, kCloseQueue> closeQueue{};
    std::atomic<unsigned> closeQueueHead{0};
    std::atomic<unsigned> closeQueueTail{0};
    std::mutex closeQueueLock;
};

/// The allocator of every state made by createLuaState; `ud` is its StateControl.
void* controlAlloc(void* ud, void* ptr, std::size_t oldSize, std::size_t newSize) noexcept;

/// The control of a state made by createLuaState (any of its threads); null for other states.
StateControl* controlOf(lua_State* L) noexcept;

}  // namespace detail
}  // namespace vardun::lua
