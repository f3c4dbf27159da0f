#pragma once
// gain.lua's loop in a bare Lua state (system allocator, no hook, no binding), the fastest plain
// way Lua scales a block: the two channels' tables are made once at their full size and kept, the
// samples go in and come out by raw access from C around one call, and the loop reads the gain
// from a local. What a script plug-in's block is held against: a lower bound for the same work.

#include <memory>

#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaState.h"

namespace corvane::bench {

class BareLuaGain {
public:
    /// Reads `frames` samples of each input and writes the scaled samples to the outputs.
    BareLuaGain(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames)
        : m_state(makeState()), m_in{inLeft, inRight}, m_out{outLeft, outRight}, m_frames(frames)
    {
        lua_State* L = m_state.get();
        for (int& table : m_tables) {
            lua_createtable(L, frames, 0);
            for (int i = 1; i <= frames; ++i) {
                lua_pushnumber(L, 0.0);
                lua_rawseti(L, -2, i);
            }
            table = luaL_ref(L, LUA_REGISTRYINDEX);
        }
    }

    void process()
    {
        lua_State* L = m_state.get();
        lua_getglobal(L, "process");
        for (int c = 0; c < 2; ++c) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, m_tables[c]);
            for (int i = 0; i < m_frames; ++i) {
                lua_pushnumber(L, m_in[c][i]);
                lua_rawseti(L, -2, i + 1);
            }
        }
        lua_pushinteger(L, m_frames);
        lua_pcallk(L, 3, 0, 0, 0, nullptr);
        for (int c = 0; c < 2; ++c) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, m_tables[c]);
            for (int i = 0; i < m_frames; ++i) {
                lua_rawgeti(L, -1, i + 1);
                m_out[c][i] = static_cast<float>(lua_tonumberx(L, -1, nullptr));
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
    }

private:
    static std::shared_ptr<lua_State> makeState()
    {
        vardun::lua::StateOptions options;
        options.timeBudget = false;
        auto owned = vardun::lua::createLuaState(options);
        vardun::lua::executeString(owned.get(), R"(
local gain = 0.5
function process(left, right, count)
    local g = gain
    for i = 1, count do left[i] = left[i] * g end
    for i = 1, count do right[i] = right[i] * g end
end)");
        return owned;
    }

    std::shared_ptr<lua_State> m_state;
    const float* m_in[2];
    float* m_out[2];
    int m_tables[2] = {0, 0};
    int m_frames = 0;
};

}  // namespace corvane::bench
