// The module's Lua is its own: a host program that exports Lua functions of its own (answering
// nonsense, counting calls) loads a test build of corvane.so and runs a round trip through the
// module's Lua binding core; and without its Lua library the module says so and still processes.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "support/ProgramRun.h"
#include "vardun/lua/LuaLibrary.h"

namespace {

using HostRun = corvane::test::ProgramRun;

HostRun runLuaHost(const std::string& arguments)
{
    // Bounded: a hung host ends after 30 s and fails the test with its output so far.
    return corvane::test::runProgram(std::string("timeout 30 ") + CORVANE_LUA_HOST_PROGRAM,
                                     "'" + std::string(CORVANE_TEST_PLUGIN_DIR) + "/luaProbe.so' " + arguments);
}

TEST(PrivateLua, aHostWithLuaFunctionsOfItsOwnNeitherServesNorDisturbsTheModulesLua)
{
    if (!vardun::lua::LuaLibrary::bindsItselfFirst())
        GTEST_SKIP() << "sanitizer runtimes refuse RTLD_DEEPBIND: Lua's calls into itself would reach the host";
    const HostRun run = runLuaHost("");
    EXPECT_EQ(run.status, 0) << run.output;
    // Errors carry the place of the script line that raised them.
    for (const char* line : {"sum=5.5\n", "items=3\n", "arguments=4\n", "text=7-true\n",
                             "lua error=[string \"error('plain', 0)\"]:1: plain\n",
                             "method error=[string \"calc:fail('thrown in C++')\"]:1: thrown in C++\n",
                             "through method=[string \"sum = calc:add(2, 3.5)...\"]:5: raised in Lua\n", "stack=0\n",
                             "effect processed a block\n", "host Lua calls: 0\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << "missing " << line << " in\n" << run.output;
}

TEST(PrivateLua, withoutItsLuaLibraryTheModuleReportsItAndStillProcesses)
{
    const HostRun run = runLuaHost("liblua-that-is-not-there.so.0");
    EXPECT_EQ(run.status, 3) << run.output;  // the probe failed, the effect worked
    EXPECT_NE(run.output.find("failed: Lua is not available: liblua-that-is-not-there.so.0"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("effect processed a block\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("host Lua calls: 0\n"), std::string::npos) << run.output;
}

/// A chunk of input -> gain.lua -> output, written by the demo program into a file of this test's
/// own (tests run in parallel) and removed with it.
struct GainChunk {
    GainChunk()
        : path(::testing::TempDir() + "corvane-private-lua-gain-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + std::to_string(::getpid()) + ".chunk")
    {
        const auto run = corvane::test::runProgram(CORVANE_DEMO_PROGRAM, "--plugin " + std::string(CORVANE_DIST_DIR) + "/scripts/gain.lua " + path);
        EXPECT_EQ(run.status, 0) << run.output;
    }
    ~GainChunk() { std::remove(path.c_str()); }
    GainChunk(const GainChunk&) = delete;
    GainChunk& operator=(const GainChunk&) = delete;

    const std::string path;
};

TEST(PrivateLua, aScriptPluginSoundsInAHostWithLuaFunctionsOfItsOwn)
{
    if (!vardun::lua::LuaLibrary::bindsItselfFirst())
        GTEST_SKIP() << "sanitizer runtimes refuse RTLD_DEEPBIND: Lua's calls into itself would reach the host";
    const GainChunk chunk;
    const HostRun run = runLuaHost("- " + chunk.path);
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line : {"chunk loaded: 1\n", "output peak: 0.1250\n", "host Lua calls: 0\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << "missing " << line << " in\n" << run.output;
}

TEST(PrivateLua, withoutItsLuaLibraryAScriptPluginLoadsSilent)
{
    const GainChunk chunk;
    const HostRun run = runLuaHost("liblua-that-is-not-there.so.0 " + chunk.path);
    EXPECT_EQ(run.status, 3) << run.output;
    for (const char* line : {"Lua is not available: liblua-that-is-not-there.so.0", "chunk loaded: 1\n", "output peak: 0.0000\n",
                             "host Lua calls: 0\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << "missing " << line << " in\n" << run.output;
}

TEST(PrivateLua, aLibraryWithoutTheLuaApiIsRefusedByName)
{
    // libm loads, but it is no Lua.
    auto library = vardun::lua::LuaLibrary::open("libm.so.6");
    EXPECT_FALSE(library->available());
    EXPECT_EQ(library->failure(), "Lua is not available: libm.so.6 has no lua_newstate");
    EXPECT_EQ(library->api().luaL_newstate(), nullptr);
    EXPECT_EQ(library->errorType(), nullptr);
}

}  // namespace
