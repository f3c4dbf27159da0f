// Script plug-ins inside corvane.so: a chunk from corvane-demo-circuit --plugin X.lua rendered by
// corvane-host process. Each test runs a copy of the module in a folder of its own, so the module's
// log (corvane.log beside it) is the test's.
#include <gmock/gmock.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "scriptplugin/ScriptRig.h"
#include "support/ProgramRun.h"
#include "tools/host/AudioFiles.h"

namespace {

using namespace corvane::test;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Long blocks: the audio callback's budget (4 block lengths, 371 ms) is met by slow builds too.
constexpr int kBlock = 4096;

class ScriptModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("corvane-scriptmodule-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder / "Corvane");
        fs::copy_file(fs::path(CORVANE_DIST_DIR) / "corvane.so", folder / "Corvane" / "corvane.so");
        module = (folder / "Corvane" / "corvane.so").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string file(const std::string& name) const { return (folder / name).string(); }

    std::string chunkFor(const std::string& script)
    {
        const std::string chunk = file(fs::path(script).stem().string() + ".chunk");
        const auto run = runProgram(CORVANE_DEMO_PROGRAM, "--plugin " + script + " " + chunk);
        EXPECT_EQ(run.status, 0) << run.output;
        return chunk;
    }

    std::string moduleLog() const
    {
        std::ifstream in(folder / "Corvane" / "corvane.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder;
    std::string module;
};

float peak(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    float result = 0.0f;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
        result = std::max(result, std::abs(samples[i]));
    return result;
}

TEST_F(ScriptModuleTest, aHalfSineThroughGainPeaksAtAQuarter)
{
    const std::string chunk = chunkFor(std::string(CORVANE_DIST_DIR) + "/scripts/gain.lua");
    const auto run = runProgram(CORVANE_HOST_PROGRAM, "process " + module + " --load " + chunk +
                                                          " --signal sine:441 --seconds 0.5 --out " + file("gain.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto out = corvane::host::readAudioFile(file("gain.wav"));
    ASSERT_EQ(out.channels.size(), 2u);
    EXPECT_NEAR(peak(out.channels[0], 0, out.frames()), 0.25f, 1e-3);
    EXPECT_NEAR(peak(out.channels[1], 0, out.frames()), 0.25f, 1e-3);
}

TEST_F(ScriptModuleTest, aHostileScriptEndsSilentWithItsFailureInTheModulesLog)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"while true do end", "script exceeded its time budget of"},
        {"local s = 'x' while true do s = s .. s end", "not enough memory"},
        {"error('x')", "x"},
        {"kel.wait(10)", "wait is not available in the audio callback"},
        {"io.read()", "io.read is not available in the audio callback"},
        {"os.execute('sleep 5')", "os.execute is not available in the audio callback"},
        {"os.exit(1)", "os.exit is not available in the audio callback"},
        {"debug.sethook() while true do end", "debug.sethook is not available"},
        {"debug.sethook(function() end, '', 0) while true do end", "debug.sethook is not available"},
        {"pcall(debug.sethook) while true do end", "script exceeded its time budget of"},
        {"debug.getupvalue(os.execute, 1)('sleep 4')", "attempt to call"},
        {"debug.setupvalue(os.execute, 1, print) os.execute('sleep 4')", "os.execute is not available in the audio callback"},
        {"debug.getregistry()", "debug.getregistry is not available"},
        {"debug.setmetatable(kel.plug, nil)", "debug.setmetatable is not available for this value"},
    };
    int index = 0;
    for (const auto& [code, text] : cases) {
        const std::string name = "hostile" + std::to_string(index++);
        const std::string script = file(name + ".lua");
        std::ofstream(script) << stereoScript("blocks = 0\nfunction lcProcess(n)\n blocks = blocks + 1\n"
                                              " kel.plug:setChannel(1, kel.plug:getChannel(1))\n"
                                              " kel.plug:setChannel(2, kel.plug:getChannel(2))\n"
                                              " if blocks > 20 then " + code + " end\nend",
                                              name);
        const std::string chunk = chunkFor(script);
        const auto started = std::chrono::steady_clock::now();
        const auto run = runProgram(CORVANE_HOST_PROGRAM, "process " + module + " --load " + chunk +
                                                              " --block 4096 --signal sine:441 --seconds 3 --out " + file(name + ".wav"),
                                    30);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << code;
        ASSERT_EQ(run.status, 0) << code << "\n" << run.output;
        const auto out = corvane::host::readAudioFile(file(name + ".wav"));
        ASSERT_EQ(out.channels.size(), 2u) << code;
        EXPECT_NEAR(peak(out.channels[0], 0, 20 * kBlock), 0.5f, 1e-2) << code << ": sound before the failure";
        EXPECT_EQ(peak(out.channels[0], 20 * kBlock, out.frames()), 0.0f) << code << ": silence from the failing block on";
        EXPECT_EQ(peak(out.channels[1], 20 * kBlock, out.frames()), 0.0f) << code;
        const std::string log = moduleLog();
        EXPECT_THAT(log, HasSubstr("[ERROR] " + name + ": ")) << code;
        EXPECT_THAT(log, HasSubstr(text)) << code;
        fs::remove(folder / "Corvane" / "corvane.log");
    }
}

}  // namespace
