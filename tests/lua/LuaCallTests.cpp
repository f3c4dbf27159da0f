// Running Lua code from the program, and how errors cross between Lua and C++.

#include <fstream>
#include <string>

#include "LuaTestSupport.h"

namespace corvane::test {
namespace {

using vardun::lua::ExecutionFailed;

class LuaCall : public LuaTest {};

// Holds a pointer because the result must be readable after the object is gone.
struct DestructorFlag {
    bool* ran;
    ~DestructorFlag() { *ran = true; }
};

// A plain C function handed to Lua can capture nothing, so the flag has to be a static.
bool s_destructorRan = false;

int raiseUnderACppObject(lua_State* L)
{
    DestructorFlag flag{&s_destructorRan};
    // Does not return. The destructor of flag runs only if the error travels as a C++ exception; a
    // longjmp would skip it.
    return luaL_error(L, "raised with a C++ object alive");
}

TEST_F(LuaCall, ALuaErrorRunsTheDestructorsOfTheCppFramesItLeaves)
{
    // Cleared first, so that a repeated run does not see the true of the one before.
    s_destructorRan = false;
    lua_register(L, "raiseUnderACppObject", raiseUnderACppObject);
    EXPECT_NE(errorOf("raiseUnderACppObject()").find("raised with a C++ object alive"), std::string::npos);
    EXPECT_TRUE(s_destructorRan);
}

TEST_F(LuaCall, AFailedCallLeavesTheStackAsItFoundItAndGivesLuasMessage)
{
    // A marker under the call: the last check finds it again, so the contents are tested as well
    // as the height.
    lua_pushstring(L, "below");  // below
    const int height = lua_gettop(L);
    run("function fails(x) error('bad ' .. x, 0) end function fine(x) return x * 2 end");

    lua_getglobal(L, "fails");
    lua_pushnumber(L, 3);
    try {
        vardun::lua::protectedCall(L, 1, 1);
        ADD_FAILURE() << "no error";
    } catch (const ExecutionFailed& e) {
        // error at level 0 gives no place of its own: the running function's comes in front.
        EXPECT_STREQ(e.what(), "[string \"function fails(x) error('bad ' .. x, 0) end f...\"]:1: bad 3");
    }
    // The function and its argument are both gone, and no message is left in their place.
    EXPECT_EQ(lua_gettop(L), height);

    lua_getglobal(L, "fine");
    lua_pushnumber(L, 3);
    EXPECT_EQ(vardun::lua::protectedCall(L, 1, 1), 0);
    EXPECT_EQ(lua_tonumber(L, -1), 6);
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), height);
    EXPECT_EQ(vardun::lua::getString(L, -1), "below");
}

TEST_F(LuaCall, ErrorObjectsThatAreNoTextAreNamedByTheirTypeAndText)
{
    // rfind with position 0 tests the beginning only, as the table's address changes. A number
    // such as 42 has a text and is passed on without the wrapping.
    EXPECT_EQ(messageOf("error({}, 0)").rfind("(error object is a table value: table: 0x", 0), 0u);
    EXPECT_EQ(messageOf("error(42, 0)"), "42");
}

TEST_F(LuaCall, LoadFailuresAreExecutionFailuresAndLeaveNothingBehind)
{
    const int height = lua_gettop(L);
    EXPECT_NE(errorOf("this is not lua").find("syntax error"), std::string::npos);
    EXPECT_THROW(vardun::lua::executeFile(L, "/nonexistent/script.lua"), ExecutionFailed);
    EXPECT_EQ(lua_gettop(L), height);
}

TEST_F(LuaCall, AFileRunsAsAChunk)
{
    const std::string path = ::testing::TempDir() + "/lua_call_test.lua";
    std::ofstream(path) << "fromFile = 'yes'\n";
    vardun::lua::executeFile(L, path);
    EXPECT_EQ(eval("fromFile"), "yes");
}

TEST_F(LuaCall, AnErrorOutsideAnyProtectedCallBecomesAnExceptionInsteadOfAnAbort)
{
    const int height = lua_gettop(L);
    // Indexing nil raises outside any protected call, where standard Lua would call its panic
    // function and abort.
    lua_pushnil(L);  // nil
    try {
        lua_getfield(L, -1, "field");  // indexing nil, unprotected
        ADD_FAILURE() << "no error";
    } catch (const vardun::lua::LuaException& e) {
        EXPECT_NE(std::string(e.what()).find("attempt to index"), std::string::npos) << e.what();
    }
    // Drops the nil and whatever the error left above it before the state is used again.
    lua_settop(L, height);
    run("stillUsable = true");
    EXPECT_EQ(eval("stillUsable"), "true");
}

}  // namespace
}  // namespace corvane::test
