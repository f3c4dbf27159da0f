// Bound methods seen from Lua: argument conversion, results, and the errors a script can meet.

#include <memory>
#include <string>

#include "LuaTestSupport.h"
#include "Probe.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace corvane::test {
namespace {

class MethodBinding : public LuaTest {
protected:
    MethodBinding()
    {
        probe = std::make_shared<Probe>();
        probe->createLuaObject(L, "lua_probe");
        lua_setglobal(L, "probe");
    }

    std::shared_ptr<Probe> probe;
};

struct ArgumentCase {
    const char* call;
    const char* received;  // the recorded call, or "" when the script gets "function arguments mismatch"
};

TEST_F(MethodBinding, ArgumentsAreConvertedByTheirDeclaredTypeAndReadFromTheTop)
{
    const ArgumentCase cases[] = {
        {"probe:setLocation(1, 2)", "setLocation(1.000000,2.000000)"},
        {"probe:setLocation(0, 1, 2)", "setLocation(1.000000,2.000000)"},  // the last two values count
        {"probe:setLocation('3', 4)", "setLocation(3.000000,4.000000)"},
        {"probe:setLocation(1)", ""},  // the object table is read as the first number
        {"probe:setLocation()", ""},
        {"probe:setLocation('x', 1)", ""},
        {"probe:setSize(2.9, -2.9)", "setSize(2,-2)"},
        {"probe:setSize(1e300, -1e300)", "setSize(2147483647,-2147483648)"},
        {"probe:setNames(5, 'a\\0b')", "setNames(5|a)"},
        {"probe:setNames({}, 'a')", ""},
        {"probe:setValue('gain', '0.5')", "setValue(gain=0.500000)"},
        {"probe:setFlag(false)", "setFlag(false)"},
        {"probe:setFlag(true)", "setFlag(true)"},
        {"probe:setFlag(nil)", ""},
        {"probe:setFlag(0)", ""},
        {"probe:setRatio(0.125)", "setRatio(0.125000)"},
        {"probe:setList({'a', 'b'})", "setList(a;b;)"},
        {"probe:setList({1, 2})", "setList(1;2;)"},
        {"probe:setList({a = 'x'})", ""},
        {"probe:setList('a')", ""},
        {"probe:setMap({b = 2, a = 1})", "setMap(a=1.000000;b=2.000000;)"},
        {"probe:setMap({a = 'x'})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        probe->calls.clear();
        if (*c.received) {
            run(c.call);
            EXPECT_EQ(probe->lastCall(), c.received);
        } else {
            EXPECT_EQ(messageOf(c.call), "function arguments mismatch");
            EXPECT_TRUE(probe->calls.empty());
        }
    }
}

TEST_F(MethodBinding, ResultsArePushedByTheirDeclaredType)
{
    EXPECT_EQ(eval("select('#', probe:stop())"), "0");
    EXPECT_EQ(eval("probe:getCount()"), "7");
    EXPECT_EQ(eval("probe:getGain()"), "0.5");
    EXPECT_EQ(eval("probe:getRatio()"), "2.25");
    EXPECT_EQ(eval("probe:isOn()"), "true");
    EXPECT_EQ(eval("probe:getTitle()"), "probe");
    EXPECT_EQ(eval("table.concat(probe:getList(), ',')"), "x,y");
    run("x, y = probe:getLocation()");
    EXPECT_EQ(eval("x .. ',' .. y .. ',' .. select('#', probe:getLocation())"), "3,4,2");
    EXPECT_EQ(eval("probe:pushOwn()"), "own");
    EXPECT_EQ(eval("select('#', probe:pushOwn())"), "1");
    run("a, b = probe:pushTwo()");
    EXPECT_EQ(eval("a .. ',' .. b"), "1,2");
}

TEST_F(MethodBinding, ExceptionsOfTheMethodBecomeLuaErrors)
{
    EXPECT_EQ(messageOf("probe:fail('runtime')"), "boom");
    EXPECT_EQ(messageOf("probe:fail('deadlock')"), "deadlock exception");
    EXPECT_EQ(messageOf("probe:fail('outOfBounds')"), "unknown error");
    EXPECT_EQ(messageOf("probe:fail('int')"), "unknown error");
    // Lua's own error passes through the method's handlers untouched.
    EXPECT_NE(errorOf("probe:fail('lua')").find("raised by Lua inside the method"), std::string::npos);
    // The script can catch each of them and go on.
    run("ok, message = pcall(probe.fail, probe, 'runtime')");
    EXPECT_EQ(eval("tostring(ok) .. ' ' .. message"), "false boom");
}

TEST_F(MethodBinding, AnErrorOfALuaCallbackReachesTheCallingScript)
{
    run("function callback() error('inner failure', 0) end");
    EXPECT_EQ(messageOf("probe:callGlobal('callback')"), "inner failure");
    EXPECT_NE(errorOf("probe:callGlobal('missing')").find("attempt to call a nil value"), std::string::npos);
    run("function fine() marker = 'ran' end probe:callGlobal('fine')");
    EXPECT_EQ(eval("marker"), "ran");
}

TEST_F(MethodBinding, TheFirstArgumentMustBeABoundObjectOfTheClass)
{
    auto other = std::make_shared<Other>();
    other->createLuaObject(L, "lua_other");
    lua_setglobal(L, "other");

    EXPECT_EQ(messageOf("probe.stop({})"), "callback failed, invalid table.");
    EXPECT_EQ(messageOf("probe.stop('text')"), "callback failed, invalid table.");
    EXPECT_EQ(messageOf("probe.stop({__vardun_UID = 5})"), "callback failed. UUID not found");
    EXPECT_EQ(messageOf("probe.stop(other)"), "callback failed. UUID not found");
    EXPECT_EQ(messageOf("other.start(probe)"), "callback failed. UUID not found");
    EXPECT_NE(errorOf("probe.stop(5)").find("attempt to index"), std::string::npos);
    EXPECT_NE(errorOf("probe.stop()").find("attempt to index"), std::string::npos);
    // A hostile "__index" of a plain table raises its own error, which the script sees as is.
    EXPECT_NE(errorOf("probe.stop(setmetatable({}, {__index = function() error('trap', 0) end}))").find("trap"),
        std::string::npos);
    run("other:start()");
    EXPECT_EQ(other->starts, 1);
}

TEST_F(MethodBinding, AThousandFailingCallsLeaveTheStackHeightUnchanged)
{
    const int height = lua_gettop(L);
    for (int i = 0; i < 1000; ++i) {
        lua_getglobal(L, "probe");  // probe
        lua_getfield(L, -1, "setLocation");  // probe setLocation
        lua_insert(L, -2);  // setLocation probe
        lua_pushstring(L, "not a number");  // setLocation probe text
        EXPECT_THROW(vardun::lua::protectedCall(L, 2, 0), vardun::lua::ExecutionFailed);
    }
    EXPECT_EQ(lua_gettop(L), height);
    for (int i = 0; i < 1000; ++i)
        EXPECT_THROW(run("probe:fail('runtime')"), vardun::lua::ExecutionFailed);
    EXPECT_EQ(lua_gettop(L), height);
}

TEST_F(MethodBinding, TheObjectTableHoldsTheUidAndOneFunctionPerMethod)
{
    run("names = {} for k, v in pairs(probe) do names[#names + 1] = k end table.sort(names)");
    EXPECT_EQ(eval("table.concat(names, ',')"),
        "__vardun_UID,callGlobal,dropSelf,fail,getCount,getGain,getList,getLocation,getRatio,getTitle,isOn,"
        "pushOwn,pushTwo,setFlag,setList,setLocation,setMap,setNames,setRatio,setSize,setValue,stop");
    EXPECT_EQ(eval("type(probe.stop)"), "function");
}

TEST_F(MethodBinding, ADerivedBindingClassAddsItsMethodsToThoseOfItsParent)
{
    auto child = std::make_shared<ProbeChild>();
    child->createLuaObject(L, "lua_child");
    lua_setglobal(L, "child");
    run("child:setSize(5, 6)");
    EXPECT_EQ(child->lastCall(), "setSize(5,6)");
    EXPECT_EQ(eval("child:childName()"), "child");
    EXPECT_EQ(messageOf("child.childName(probe)"), "callback failed. UUID not found");  // a table of a class without the method

    run("own, inherited, copy = child.childName, child.stop, {__vardun_UID = child.__vardun_UID} child = nil");
    collectGarbage();
    EXPECT_EQ(messageOf("own(copy)"), "callback failed. UUID not found");
    EXPECT_EQ(messageOf("inherited(copy)"), "callback failed. UUID not found");
}

TEST_F(MethodBinding, RegistrationRefusesAStackWhoseTopIsNoTable)
{
    lua_createtable(L, 0, 0);  // table
    const int table = lua_gettop(L);
    lua_pushnumber(L, 1);  // table 1
    EXPECT_THROW(ProbeBase::Methods::registerAll(L, table, *probe), vardun::com::exceptions::IllegalArgumentException);
    // A class without methods of its own still tests the table.
    EXPECT_THROW(vardun::lua::MethodList<>::registerAll(L, table, *probe), vardun::com::exceptions::IllegalArgumentException);
    lua_pop(L, 1);  // table
    vardun::lua::MethodList<>::registerAll(L, table, *probe);
    lua_pop(L, 1);
}

TEST_F(MethodBinding, ACallKeepsItsObjectAliveWhileItsTableIsCollected)
{
    const int alive = Probe::s_alive;
    probe.reset();  // only the binding owns it now
    // A stand-in table with the uid: the object table itself is not on the stack during the call.
    run("probe.dropSelf({__vardun_UID = probe.__vardun_UID})");
    EXPECT_EQ(Probe::s_aliveAfterDrop, alive) << "the object must outlive the call that collected its table";
    EXPECT_EQ(Probe::s_alive, alive - 1) << "and end when the call returns";
}

}  // namespace
}  // namespace corvane::test
