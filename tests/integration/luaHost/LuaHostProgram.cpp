// A host program with a Lua of its own, as some Linux DAWs are: it defines and exports (-rdynamic) a
// few of Lua's functions under Lua's names. Ours answer nonsense and count their calls, so a module
// that bound any of its Lua calls (or its Lua library's calls into itself) to the program would
// give wrong results and a non-zero count.
//
//   lua-host MODULE [LUA_LIBRARY]
// runs the module's corvaneLuaProbe (with LUA_LIBRARY instead of the module's choice when given),
// prints its report, then creates the module's effect and runs one block through it, and prints how
// often the program's Lua functions were called. Exit status 0 when all of that worked.

#include <dlfcn.h>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <exception>
#include <vector>

#include "tools/host/HostedPlugin.h"

namespace {
std::atomic<int> s_hostLuaCalls{0};
}

#define HOST_LUA extern "C" __attribute__((visibility("default"), used))

HOST_LUA void* luaL_newstate()
{
    ++s_hostLuaCalls;
    return reinterpret_cast<void*>(0x10);
}
HOST_LUA int lua_gettop(void*)
{
    ++s_hostLuaCalls;
    return -7777;
}
HOST_LUA void lua_pushnumber(void*, double)
{
    ++s_hostLuaCalls;
}
HOST_LUA void lua_settop(void*, int)
{
    ++s_hostLuaCalls;
}
HOST_LUA const char* lua_pushstring(void*, const char*)
{
    ++s_hostLuaCalls;
    return "host";
}
HOST_LUA int lua_type(void*, int)
{
    ++s_hostLuaCalls;
    return 99;
}
HOST_LUA const char* lua_tolstring(void*, int, unsigned long* length)
{
    ++s_hostLuaCalls;
    if (length)
        *length = 4;
    return "host";
}
HOST_LUA double luaL_checknumber(void*, int)
{
    ++s_hostLuaCalls;
    return -1.0;
}

using Probe = int (*)(const char*, char*, std::size_t);

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: lua-host MODULE [LUA_LIBRARY|-] [CHUNK]\n");
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::printf("cannot load the module: %s\n", dlerror());
        return 2;
    }
    auto probe = reinterpret_cast<Probe>(dlsym(module, "corvaneLuaProbe"));
    if (!probe) {
        std::printf("the module has no corvaneLuaProbe\n");
        return 2;
    }
    std::vector<char> report(4096);
    const bool ownLibrary = argc > 2 && std::strcmp(argv[2], "-") != 0;
    const int probeResult = probe(ownLibrary ? argv[2] : nullptr, report.data(), report.size());
    std::printf("%s", report.data());

    int status = probeResult == 0 ? 0 : 3;
    try {
        auto plugin = corvane::host::HostedPlugin::load(argv[1]);
        plugin->open();
        plugin->setSampleRate(44100.0f);
        plugin->setBlockSize(64);
        if (argc > 3) {
            // A circuit of the test's own (a script plug-in's, say) runs inside this host.
            std::ifstream in(argv[3], std::ios::binary);
            const std::vector<std::uint8_t> chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::printf("chunk loaded: %d\n", plugin->setChunk(chunk) != 0 ? 1 : 0);
        }
        plugin->setActive(true);
        std::vector<float> left(64, 0.25f), right(64, 0.25f), outLeft(64), outRight(64);
        float* inputs[] = {left.data(), right.data()};
        float* outputs[] = {outLeft.data(), outRight.data()};
        float peak = 0.0f;
        for (int i = 0; i < 4; ++i) {
            plugin->process(inputs, outputs, 64);
            for (float sample : outLeft)
                peak = std::max(peak, std::abs(sample));
        }
        plugin->setActive(false);
        std::printf("effect processed a block\n");
        std::printf("output peak: %.4f\n", peak);
    } catch (const std::exception& e) {
        std::printf("effect failed: %s\n", e.what());
        status = 4;
    }
    std::printf("host Lua calls: %d\n", s_hostLuaCalls.load());
    std::fflush(stdout);
    return status;
}
