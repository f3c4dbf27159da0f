// What every state of createLuaState carries: the owner's lock, a time budget per entry, the
// refusal of os.exit, the real-time guard, and a pool of its own.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "lua/LuaTestSupport.h"
#include "vardun/lua/RealtimeGuard.h"
#include "vardun/lua/StatePool.h"
#include "vardun/lua/TimeBudget.h"

namespace {

using namespace corvane::test;
using ::testing::HasSubstr;
using vardun::lua::RealtimeGuard;
using vardun::lua::StatePool;
using vardun::lua::TimeBudget;

// The three scripts never end by themselves: a plain loop, a loop inside a coroutine, and a loop
// whose pcall catches the error and starts over.
TEST_F(LuaTest, anEntryOverItsBudgetFailsWithTheBudgetTextAlsoInACoroutine)
{
    // In the second script resume returns the error as a value, and error(e, 0) raises it again
    // without adding a position.
    for (const std::string code : {"while true do end",
                                   "local co = coroutine.create(function() while true do end end) "
                                   "local ok, e = coroutine.resume(co) error(e, 0)",
                                   "while true do pcall(function() while true do end end) end"}) {
        const auto started = std::chrono::steady_clock::now();
        // Declared inside the loop, so each script starts with a fresh 50 ms.
        TimeBudget::Scope budget(L, std::chrono::milliseconds(50));
        EXPECT_THAT(errorOf(code), HasSubstr("script exceeded its time budget of 50 ms")) << code;
        // The wide limit of 5 seconds only shows that the script was stopped; it does not measure
        // how exactly.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << code;
    }
    EXPECT_NO_THROW(run("for i = 1, 100000 do end")) << "no budget outside a scope";
}

TEST_F(LuaTest, anInnerBudgetNeverOutlivesTheOuterOne)
{
    // The scopes nest on one state and end in reverse order, inner first.
    TimeBudget::Scope outer(L, std::chrono::milliseconds(30));
    TimeBudget::Scope inner(L, std::chrono::milliseconds(2000));
    const auto started = std::chrono::steady_clock::now();
    // The message names 30 ms, the limit that ran out, although the innermost scope asked for
    // 2000.
    EXPECT_THAT(errorOf("while true do end"), HasSubstr("time budget of 30 ms"));
    // One second lies between both limits, so the test fails if the inner 2000 ms ever decide.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST_F(LuaTest, osExitIsRefusedInEveryState)
{
    EXPECT_THAT(errorOf("os.exit(1)"), HasSubstr("os.exit is not available"));
}

TEST_F(LuaTest, theRealtimeGuardRefusesBlockingFunctionsOnlyInsideItsScope)
{
    // Installing alone refuses nothing; the calls before and after the Scope block must still
    // work.
    RealtimeGuard::install(L);
    EXPECT_NO_THROW(run("x = os.time(); assert(type(io.write) == 'function'); assert(select('#', os.date()) == 1)"))
        << "wrapped functions pass their arguments and results";
    {
        RealtimeGuard::Scope realtime(L);
        EXPECT_TRUE(RealtimeGuard::isActive(L));
        EXPECT_THAT(errorOf("os.time()"), HasSubstr("os.time is not available in the audio callback"));
        EXPECT_THAT(errorOf("io.write('x')"), HasSubstr("io.write is not available in the audio callback"));
        // os.clock stays usable inside the scope, so the guard does not close the whole os table.
        EXPECT_NO_THROW(run("assert(os.clock() >= 0)"));
    }
    EXPECT_FALSE(RealtimeGuard::isActive(L));
    EXPECT_NO_THROW(run("os.time()"));
}

TEST(StateLockTest, anOwnersLockIsTheStatesMutexForEachOfItsStates)
{
    auto lock = std::make_shared<vardun::lua::StateMutex>();
    vardun::lua::StateOptions options;
    options.mutex = lock;
    // Two states in turn take the same mutex, which must remain usable after the first state is
    // gone.
    for (int i = 0; i < 2; ++i) {
        auto state = vardun::lua::createLuaState(options);
        EXPECT_EQ(&vardun::lua::getMutex(state.get()), lock.get());
        lua_State* thread = lua_newthread(state.get());
        // The lock is taken through the coroutine, yet it must be the mutex given in the options.
        auto held = VARDUN_LOCK_STATE(thread);
        // Starts as true, so the expectation below can pass only if the other thread really stored
        // a failed try_lock.
        std::atomic<bool> taken{true};
        // The attempt needs a second thread, because a try_lock by the thread that already holds
        // the mutex would prove nothing. The join makes the result ready before it is read.
        std::thread([&] {
            taken = lock->try_lock();
            if (taken)
                lock->unlock();
        }).join();
        EXPECT_FALSE(taken) << "a coroutine's entry takes its state's lock";
        held.unlock();
        lua_pop(state.get(), 1);
    }
}

TEST(StatePoolTest, blocksAreReusedByClassAndTheMaximumHolds)
{
    // The first region has 1 MiB and the whole pool may reserve at most 2 MiB.
    StatePool pool(1 << 20, 2 << 20);
    void* a = pool.allocate(100);
    void* b = pool.allocate(100);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    pool.release(a, 100);
    // Sizes 100 and 120 both round up to 128, so the block just released comes back.
    EXPECT_EQ(pool.allocate(120), a) << "same class (128 bytes)";
    EXPECT_EQ(pool.reallocate(b, 100, 110), b) << "a resize within its class stays";
    // 5000 bytes do not fit the 128 byte class, so the block moves and b must not be used
    // afterwards.
    void* big = pool.reallocate(b, 110, 5000);
    ASSERT_TRUE(big);
    EXPECT_NE(big, b);
    std::vector<void*> blocks;
    // Allocates until the pool answers with null. Blocks of 256 KiB fit at most eight times into 2
    // MiB, and five are demanded below to leave room for the earlier blocks and for bookkeeping.
    while (void* block = pool.allocate(256 * 1024))
        blocks.push_back(block);
    EXPECT_LE(pool.reserved(), std::size_t(2 << 20));
    EXPECT_GE(blocks.size(), 5u);
    EXPECT_EQ(pool.allocate(64u << 20), nullptr);
}

TEST(StatePoolTest, withoutGrowthOnlyASpareRegionFollows)
{
    // The maximum of 8 MiB is far away, so the refusal below comes from the growth switch alone.
    StatePool pool(1 << 20, 8 << 20);
    pool.setGrowthAllowed(false);
    std::vector<void*> blocks;
    while (void* block = pool.allocate(64 * 1024))
        blocks.push_back(block);
    EXPECT_EQ(pool.reserved(), std::size_t(1 << 20)) << "no system memory while growth is off";
    EXPECT_TRUE(pool.needsRoom());
    // addRoom brings in one more region of 1 MiB even though growth is still off, which takes
    // reserved from 1 to 2 MiB.
    pool.addRoom();
    EXPECT_FALSE(pool.needsRoom());
    EXPECT_NE(pool.allocate(64 * 1024), nullptr);
    EXPECT_EQ(pool.reserved(), std::size_t(2 << 20));
}

TEST(StatePoolTest, aStateInAFullPoolRaisesNotEnoughMemory)
{
    vardun::lua::StateOptions options;
    // The string doubles from one byte, so after 22 doublings it would need 4 MiB, the whole pool.
    // The loop therefore fails soon.
    options.pool = std::make_shared<StatePool>(1 << 20, 4 << 20);
    auto state = vardun::lua::createLuaState(options);
    // The error names the line that asked for the memory, also inside a coroutine.
    const std::pair<std::string, std::string> cases[] = {
        {"local s = 'x'\nwhile true do s = s .. s end", R"([string "local s = 'x'..."]:2: not enough memory)"},
        // A wrapped coroutine's error is placed at its caller, as Lua places it.
        {"local grow = coroutine.wrap(function()\n local s = 'x'\n while true do s = s .. s end\nend)\ngrow()",
         R"([string "local grow = coroutine.wrap(function()..."]:5: not enough memory)"},
    };
    // Both scripts run in the same state, so the second also shows that the state still works
    // after the first failure.
    for (const auto& [code, text] : cases) {
        try {
            vardun::lua::executeString(state.get(), code);
            ADD_FAILURE() << "the string outgrew the pool: " << code;
        } catch (const vardun::lua::ExecutionFailed& e) {
            EXPECT_EQ(std::string(e.what()), text) << code;
        }
    }
    // Here resume catches the error, so executeString returns normally and the place has to be
    // asked for separately.
    vardun::lua::executeString(state.get(), "local co = coroutine.create(function()\n local s = 'x'\n while true do s = s .. s end\nend)\n"
                                            "ok, message = coroutine.resume(co)");
    const char* place = vardun::lua::refusedAllocationPlace(state.get());
    EXPECT_EQ(std::string(place ? place : "(none)"), R"([string "local co = coroutine.create(function()..."]:3)");
    EXPECT_NO_THROW(vardun::lua::executeString(state.get(), "y = string.rep('z', 1000)")) << "the state lives on";
    EXPECT_LE(options.pool->reserved(), std::size_t(4 << 20));
}

}  // namespace
