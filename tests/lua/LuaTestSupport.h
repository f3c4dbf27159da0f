#pragma once
// A fresh Lua state per test, and helpers to run short scripts in it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/ErrorPlace.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaException.h"
#include "vardun/lua/LuaState.h"

namespace corvane::test {

class LuaTest : public ::testing::Test {
protected:
    LuaTest() : m_state(vardun::lua::createLuaState(true)), L(m_state.get()) {}

    void run(const std::string& code) { vardun::lua::executeString(L, code); }

    /// The error message of running `code`; a test failure when it runs without error.
    std::string errorOf(const std::string& code)
    {
        try {
            run(code);
        } catch (const vardun::lua::ExecutionFailed& e) {
            return e.what();
        }
        ADD_FAILURE() << "no error from: " << code;
        return {};
    }

    /// The error message of running `code` without the place every error of the program's calls
    /// carries in front ('[string "..."]:LINE: '); a test failure when it has none.
    std::string messageOf(const std::string& code) { return withoutPlace(errorOf(code)); }

    /// Runs `expression` as "return <expression>" and gives its text (tostring of the result).
    std::string eval(const std::string& expression)
    {
        run("__result = tostring(" + expression + ")");
        lua_getglobal(L, "__result");
        std::string text = vardun::lua::getString(L, -1);
        lua_pop(L, 1);
        return text;
    }

    void collectGarbage() { run("collectgarbage('collect') collectgarbage('collect')"); }

    std::shared_ptr<lua_State> m_state;
    lua_State* L;
};

}  // namespace corvane::test
