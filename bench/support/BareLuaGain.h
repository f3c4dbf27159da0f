#pragma once
// gain.lua's loop in a bare Lua state (system allocator, no hook, no binding): sample tables in and
// out through two plain C functions. What a script plug-in's block is held against.

#include <memory>

#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaState.h"

namespace corvane::bench {

class BareLuaGain {
public:
    /// Works on `left` and `right` in place, `frames` samples each.
    BareLuaGain(float* left, float* right, int frames) : m_state(makeState())
    {
        s_channels[0] = left;
        s_channels[1] = right;
        s_count = frames;
        m_frames = frames;
    }

    void process()
    {
        lua_State* L = m_state.get();
        lua_getglobal(L, "process");
        lua_pushinteger(L, m_frames);
        lua_pcallk(L, 1, 0, 0, 0, nullptr);
    }

private:
    static std::shared_ptr<lua_State> makeState()
    {
        vardun::lua::StateOptions options;
        options.timeBudget = false;
        auto owned = vardun::lua::createLuaState(options);
        lua_State* L = owned.get();
        lua_register(L, "getChannel", get);
        lua_register(L, "setChannel", set);
        vardun::lua::executeString(L, R"(
gain = 0.5
function process(count)
    for channel = 1, 2 do
        local samples = getChannel(channel)
        for i = 1, count do samples[i] = samples[i] * gain end
        setChannel(channel, samples)
    end
end)");
        return owned;
    }

    static int get(lua_State* L)
    {
        const int channel = static_cast<int>(lua_tointegerx(L, 1, nullptr)) - 1;
        lua_createtable(L, 0, 0);
        for (int i = 0; i < s_count; ++i) {
            lua_pushnumber(L, s_channels[channel][i]);
            lua_rawseti(L, -2, i + 1);
        }
        return 1;
    }

    static int set(lua_State* L)
    {
        const int channel = static_cast<int>(lua_tointegerx(L, 1, nullptr)) - 1;
        for (int i = 0; i < s_count; ++i) {
            lua_rawgeti(L, 2, i + 1);
            s_channels[channel][i] = static_cast<float>(lua_tonumberx(L, -1, nullptr));
            lua_pop(L, 1);
        }
        return 0;
    }

    static inline float* s_channels[2] = {nullptr, nullptr};
    static inline int s_count = 0;
    std::shared_ptr<lua_State> m_state;
    int m_frames = 0;
};

}  // namespace corvane::bench
