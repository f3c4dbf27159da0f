// Bound objects seen from Lua and from the program: their tables, metatables, lifetime, and the lock
// of their state.

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <regex>
#include <thread>
#include <vector>

#include "LuaTestSupport.h"
#include "Probe.h"
#include "vardun/com/threads/TimedLock.h"

namespace corvane::test {
namespace {

using vardun::lua::ALuaObject;

/// A bound class without methods of its own, which names itself.
class Named : public ALuaObject {
public:
    std::string getClassName(lua_State*) override { return "named override"; }
};

class ObjectBinding : public LuaTest {
protected:
    template <class T>
    std::shared_ptr<T> bind(const char* global, const char* className)
    {
        auto object = std::make_shared<T>();
        object->createLuaObject(L, className);
        lua_setglobal(L, global);
        return object;
    }
};

TEST_F(ObjectBinding, BindingLeavesTheNewTableWithAVersion4UidOnTop)
{
    auto probe = std::make_shared<Probe>();
    const int height = lua_gettop(L);
    probe->createLuaObject(L, "lua_probe");
    ASSERT_EQ(lua_gettop(L), height + 1);
    ASSERT_EQ(lua_type(L, -1), LUA_TTABLE);
    lua_getfield(L, -1, "__vardun_UID");
    const std::string uid = vardun::lua::getString(L, -1);
    lua_pop(L, 2);
    EXPECT_TRUE(std::regex_match(uid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"))) << uid;
    EXPECT_EQ(probe->getUid(), uid);
}

TEST_F(ObjectBinding, TostringGivesTheClassNameAndTheMetatableIsProtected)
{
    bind<Probe>("probe", "lua_probe");
    bind<Named>("named", "lua_named");
    EXPECT_EQ(eval("tostring(probe)"), "lua_probe");
    EXPECT_EQ(eval("tostring(named)"), "named override");
    run("fields = {} for k in pairs(getmetatable(probe)) do fields[#fields + 1] = k end table.sort(fields)");
    EXPECT_EQ(eval("table.concat(fields, ',')"), "__eq,__gc,__tostring");
    EXPECT_NE(errorOf("setmetatable(probe, {})").find("cannot change a protected metatable"), std::string::npos);
}

TEST_F(ObjectBinding, ObjectsOfOneClassShareTheMetatableAndKeepTheirOwnUids)
{
    bind<Probe>("a", "lua_probe");
    bind<Probe>("b", "lua_probe");
    lua_getglobal(L, "a");
    lua_getglobal(L, "b");
    ASSERT_TRUE(lua_getmetatable(L, -2));
    ASSERT_TRUE(lua_getmetatable(L, -2));
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 4);
    EXPECT_EQ(eval("a.__vardun_UID ~= b.__vardun_UID"), "true");
}

TEST_F(ObjectBinding, DistinctTablesAreUnequalEvenForOneObjectAndATableEqualsItself)
{
    auto probe = std::make_shared<Probe>();
    probe->createLuaObject(L, "lua_probe");
    lua_setglobal(L, "first");
    probe->createLuaObject(L, "lua_probe");  // the same object once more, in the same state
    lua_setglobal(L, "second");
    bind<Other>("other", "lua_other");
    EXPECT_EQ(eval("first == second"), "false");
    EXPECT_EQ(eval("first == other"), "false");
    EXPECT_EQ(eval("first == first"), "true");
}

TEST_F(ObjectBinding, MetamethodsRefuseTablesThatAreNoBoundObject)
{
    bind<Probe>("probe", "lua_probe");
    EXPECT_EQ(messageOf("getmetatable(probe).__tostring({})"), "callback failed, invalid table.");
    EXPECT_EQ(messageOf("getmetatable(probe).__tostring({__vardun_UID = 'nope'})"), "callback failed. UUID not found");
    EXPECT_EQ(messageOf("getmetatable(probe).__eq({}, probe)"), "callback failed, invalid table.");
    EXPECT_NE(errorOf("getmetatable(probe).__tostring(5)").find("attempt to index"), std::string::npos);
}

TEST_F(ObjectBinding, CollectionEndsAnObjectThatNothingElseOwns)
{
    std::weak_ptr<Probe> watch;
    {
        auto probe = bind<Probe>("probe", "lua_probe");
        watch = probe;
    }
    const std::size_t bindings = vardun::lua::liveBindingCount();
    collectGarbage();
    EXPECT_FALSE(watch.expired()) << "the table still lives";
    run("stop = probe.stop text = getmetatable(probe).__tostring copy = {__vardun_UID = probe.__vardun_UID} probe = nil");
    collectGarbage();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(vardun::lua::liveBindingCount(), bindings - 1);
    // A method kept in a variable and a copy of the table find nothing any more.
    EXPECT_EQ(messageOf("stop(copy)"), "callback failed. UUID not found");
    EXPECT_EQ(messageOf("text(copy)"), "callback failed. UUID not found");
}

TEST_F(ObjectBinding, AScriptCallingTheCollectionByHandOnlyUnbindsTheObject)
{
    std::weak_ptr<Probe> watch = bind<Probe>("probe", "lua_probe");
    run("gc = getmetatable(probe).__gc gc(probe)");
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(messageOf("probe:stop()"), "callback failed. UUID not found");
    EXPECT_EQ(messageOf("gc(probe)"), "callback failed. UUID not found");
    EXPECT_EQ(messageOf("gc({})"), "callback failed, invalid table.");
    // The real finalizer later finds nothing and stays silent, as it does for a uid a script spoiled.
    bind<Probe>("spoiled", "lua_probe");
    run("spoiled.__vardun_UID = nil probe = nil spoiled = nil collectgarbage('collect') collectgarbage('collect')");
    run("for i = 1, 1000 do local t = {i} end");
}

TEST_F(ObjectBinding, AnObjectOwnedByTheProgramSurvivesItsTable)
{
    auto probe = bind<Probe>("probe", "lua_probe");
    run("probe = nil");
    collectGarbage();
    ASSERT_TRUE(probe);
    probe->createLuaObject(L, "lua_probe");  // bound again after the earlier table was collected
    lua_setglobal(L, "again");
    run("again:stop()");
    EXPECT_EQ(probe->lastCall(), "stop()");
}

TEST_F(ObjectBinding, ClosingOneStateLeavesTheBindingsOfAnotherIntact)
{
    auto probe = std::make_shared<Probe>();
    std::weak_ptr<Probe> watch = probe;
    auto first = vardun::lua::createLuaState(true);
    probe->createLuaObject(first.get(), "lua_probe");
    lua_setglobal(first.get(), "probe");
    probe->createLuaObject(L, "lua_probe");
    lua_setglobal(L, "probe");
    probe.reset();

    first.reset();  // collects the first table
    ASSERT_FALSE(watch.expired()) << "the second binding still holds the object";
    run("probe:setSize(3, 4)");
    EXPECT_EQ(watch.lock()->lastCall(), "setSize(3,4)");
    EXPECT_EQ(eval("tostring(probe)"), "lua_probe");

    run("probe = nil");
    collectGarbage();
    EXPECT_TRUE(watch.expired());
}

TEST_F(ObjectBinding, ObjectsThatNoSharedPointerOwnsCannotBeBound)
{
    Probe probe;
    EXPECT_THROW(probe.createLuaObject(L, "lua_probe"), std::bad_weak_ptr);
}

TEST_F(ObjectBinding, TheStateMutexIsOneAndTheSameForTheStateItsWholeLife)
{
    vardun::lua::StateMutex& mutex = vardun::lua::getMutex(L);
    bind<Probe>("probe", "lua_probe");
    EXPECT_EQ(&vardun::lua::getMutex(L), &mutex);

    // Registrations outlive their states, and the allocator may give a new state the address of a
    // closed one: new states are made, and kept, until one has an address that was never registered.
    std::vector<lua_State*> registeredBefore;
    lua_State* raw = nullptr;
    while (raw == nullptr && registeredBefore.size() < 1000) {
        lua_State* candidate = luaL_newstate();
        try {
            vardun::lua::getMutex(candidate);
            registeredBefore.push_back(candidate);
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "no registered mutex found");
            raw = candidate;
        }
    }
    ASSERT_NE(raw, nullptr) << "every new state had the address of a registered one";
    auto probe = std::make_shared<Probe>();
    probe->createLuaObject(raw, "lua_probe");
    EXPECT_NO_THROW(vardun::lua::getMutex(raw));
    lua_close(raw);
    for (lua_State* state : registeredBefore)
        lua_close(state);
}

TEST(LuaStateMutex, ClosingAStateRemovesItsMutexFromTheRegistry)
{
    lua_State* address = nullptr;
    {
        auto state = vardun::lua::createLuaState(false);
        address = state.get();
        EXPECT_NO_THROW(vardun::lua::getMutex(address));
    }
    EXPECT_THROW(vardun::lua::getMutex(address), std::runtime_error);
}

TEST_F(ObjectBinding, AStateHeldByAnotherThreadIsNotEnteredAndTheWaitEnds)
{
    vardun::com::LockWaits::setTestDivisor(300);  // 30 s becomes 100 ms
    std::promise<void> locked;
    std::promise<void> release;
    std::thread holder([&] {
        std::lock_guard guard(vardun::lua::getMutex(L));
        locked.set_value();
        release.get_future().wait();
    });
    locked.get_future().wait();
    try {
        run("x = 1");
        ADD_FAILURE() << "the state was entered while another thread held it";
    } catch (const vardun::com::DeadLockException& e) {
        EXPECT_STREQ(e.what(), "deadlock exception");
    }
    release.set_value();
    holder.join();
    vardun::com::LockWaits::setTestDivisor(1);
    run("x = 2");  // the same thread may enter again and again (recursive)
    EXPECT_EQ(eval("x"), "2");
}

TEST_F(ObjectBinding, StatesOnSeveralThreadsBindCallAndCollectAtOnce)
{
    // The registries are shared by every state of the process.
    std::atomic<int> failures{0};
    auto work = [&failures] {
        auto state = vardun::lua::createLuaState(true);
        for (int i = 0; i < 200; ++i) {
            auto probe = std::make_shared<Probe>();
            probe->createLuaObject(state.get(), "lua_probe");
            lua_setglobal(state.get(), "probe");
            try {
                vardun::lua::executeString(state.get(), "probe:setSize(1, 2) probe = nil collectgarbage('collect')");
            } catch (const std::exception&) {
                ++failures;
            }
            if (probe->lastCall() != "setSize(1,2)")
                ++failures;
        }
    };
    std::thread first(work);
    std::thread second(work);
    work();
    first.join();
    second.join();
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace corvane::test
