// Script plug-ins inside corvane.so: a chunk from corvane-demo-circuit --plugin X.lua rendered by
// corvane-host process. Each test runs a copy of the module in a folder of its own, so the module's
// log (corvane.log beside it) is the test's.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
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

    /// The chunk corvane-demo-circuit writes for the circuit `options`, named after `script`. The
    /// tool writes the chunk also when `script` fails as it starts, and then names it and ends with 1.
    std::string chunkOf(const std::string& script, const std::string& options, bool scriptMayFail = false)
    {
        const std::string chunk = file(fs::path(script).stem().string() + ".chunk");
        const auto run = runProgram(CORVANE_DEMO_PROGRAM, options + " " + chunk);
        const bool failedAsItStarted =
            run.status == 1 && run.output.find("a node failed: ") != std::string::npos &&
            run.output.find(fs::path(script).filename().string()) != std::string::npos;
        if (!(scriptMayFail && failedAsItStarted))
            EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(fs::exists(chunk)) << run.output;
        return chunk;
    }
    std::string chunkFor(const std::string& script) { return chunkOf(script, "--plugin " + script); }
    /// A circuit of the shipped gain script with `script` beside it, both from the input to the output;
    /// `script` may fail as it starts (the gain script may not).
    std::string chunkBesideGain(const std::string& script)
    {
        return chunkOf(script, "--plugin " + std::string(CORVANE_DIST_DIR) + "/scripts/gain.lua --beside " + script,
                       true);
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

/// How many lines of `log` hold `text`.
int linesWith(const std::string& log, const std::string& text)
{
    std::istringstream lines(log);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// A precompiled chunk with a constant's type byte changed: Lua 5.2 would run it unchecked.
const std::string kForgedChunk = "local s = string.dump(function() local a = 'x' return a end) "
                                 "local forged = s:sub(1, 33) .. string.char(5, 0, 128, 127) .. s:sub(38) ";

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

TEST_F(ScriptModuleTest, hostileScriptsBesideAGainScriptAreSilencedWithTheirPlaceWhileTheGainPlaysOn)
{
    struct Case {
        bool inChunk;  // else in lcProcess from the 21st block on
        std::string code;
        std::string text;
    };
    // The host's standard input: a named pipe this test holds open and never writes to.
    const std::string input = file("input");
    const std::string pipe = file("pipe");
    ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::unique_ptr<int, void (*)(int*)> writer(new int(::open(input.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)), [](int* fd) {
        if (*fd >= 0)
            ::close(*fd);
        delete fd;
    });
    ASSERT_GE(*writer, 0);
    const std::vector<Case> cases = {
        {true, kForgedChunk + "load(forged, 'x', 'b')()", "attempt to call a nil value"},
        {false, kForgedChunk + "load(forged, 'x', 'b')()", "attempt to call a nil value"},
        {true, "package.loadlib('/lib/x86_64-linux-gnu/libc.so.6', 'abort')()", "attempt to call field 'loadlib'"},
        {false, "package.loadlib('/lib/x86_64-linux-gnu/libc.so.6', 'abort')()", "attempt to call field 'loadlib'"},
        {true, "setmetatable({}, {__gc = function() while true do end end}) collectgarbage()", "__gc metamethods are not available"},
        {false, "setmetatable({}, {__gc = function() while true do end end}) collectgarbage()", "__gc metamethods are not available"},
        {true, "string.find(string.rep('a', 300), string.rep('a-', 4) .. 'b')", "script exceeded its time budget of 2000 ms"},
        {false, "string.find(string.rep('a', 300), string.rep('a-', 4) .. 'b')", "script exceeded its time budget of"},
        {true, "os.execute('sleep 8')", "script exceeded its time budget of 2000 ms"},
        {true, "io.popen('sleep 8'):read('*a')", "script exceeded its time budget of 2000 ms"},
        {true, "io.popen('exec >/dev/null; sleep 8'):close()", "script exceeded its time budget of 2000 ms"},
        {true, "io.read()", "io.read: only regular files are read while a script's time budget runs"},
        {true, "assert(io.open([[" + pipe + "]]))", pipe + ": not a regular file"},
        // mended before: the budget, the real-time guard, the debug library, exit
        {false, "while true do end", "script exceeded its time budget of"},
        {false, "io.popen('sleep 5')", "io.popen is not available in the audio callback"},
        {false, "debug.sethook() while true do end", "debug.sethook is not available"},
        {true, "os.exit(1)", "os.exit is not available"},
        {false, "error({})", "(error object is a table value: table: 0x"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string name = "hostile" + std::to_string(index++);
        const std::string script = file(name + ".lua");
        // Line 3 runs the case in either place; the script passes its input on until then.
        const std::string chunkLine = c.inChunk ? c.code : "";
        const std::string blockLine = c.inChunk ? "" : " if blocks > 20 then " + c.code + " end";
        std::ofstream(script) << stereoScript("blocks = 0\n" + chunkLine + "\nfunction lcProcess(n) blocks = blocks + 1\n" + blockLine +
                                                  "\n kel.plug:setChannel(1, kel.plug:getChannel(1))\n"
                                                  " kel.plug:setChannel(2, kel.plug:getChannel(2))\nend",
                                              name);
        const int line = c.inChunk ? 3 : 5;
        const std::string chunk = chunkBesideGain(script);
        const auto started = std::chrono::steady_clock::now();
        const auto run = runProgram(CORVANE_HOST_PROGRAM, "process " + module + " --load " + chunk +
                                                              " --block 4096 --signal sine:441 --seconds 3 --out " + file(name + ".wav") +
                                                              " < " + input,
                                    30);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
        ASSERT_EQ(run.status, 0) << run.output;
        const auto out = corvane::host::readAudioFile(file(name + ".wav"));
        ASSERT_EQ(out.channels.size(), 2u);
        // The gain gives a quarter throughout; the hostile script added its half before it failed.
        if (!c.inChunk)
            EXPECT_NEAR(peak(out.channels[0], 0, 20 * kBlock), 0.75f, 1e-2) << "both before the failure";
        const std::size_t from = c.inChunk ? 0 : 20 * kBlock;
        EXPECT_NEAR(peak(out.channels[0], from, out.frames()), 0.25f, 1e-3) << "the gain alone from the failure on";
        EXPECT_NEAR(peak(out.channels[1], from, out.frames()), 0.25f, 1e-3);
        EXPECT_NEAR(peak(out.channels[0], out.frames() - kBlock, out.frames()), 0.25f, 1e-3) << "the gain to the end";
        // One line of the script's log, under its name (its file name when its start failed before
        // gpConfig was read); a start that failed leaves a plug-in without its script, which the
        // node reports once more as a silent node.
        const std::string log = moduleLog();
        const std::string shown = c.inChunk ? name + ".lua" : name;
        const int lines = c.inChunk ? 2 : 1;
        EXPECT_EQ(linesWith(log, "[ERROR] " + shown + ": "), 1) << log;
        EXPECT_EQ(linesWith(log, name + ".lua:" + std::to_string(line) + ": " + c.text), lines) << log;
        EXPECT_EQ(linesWith(log, "the node stays silent"), lines - 1) << log;
        fs::remove(folder / "Corvane" / "corvane.log");
    }
}

TEST_F(ScriptModuleTest, aScriptSlowerThanRealTimeIsSilencedUnlessTheHostRendersOffline)
{
    // Each 2048-sample block (46.4 ms) takes 54 ms of the script's processor time: 1.16 times real time,
    // far below the budget of one call (four blocks, 186 ms). Long blocks keep that margin wide in
    // milliseconds, so a loaded machine or a sanitizer build that holds the process off its core for a
    // while still leaves each call within its budget.
    const std::string script = file("slow.lua");
    std::ofstream(script) << stereoScript("function lcProcess(n)\n local t = os.clock() while os.clock() - t < 0.054 do end\n"
                                          " kel.plug:setChannel(1, kel.plug:getChannel(1))\n"
                                          " kel.plug:setChannel(2, kel.plug:getChannel(2))\nend",
                                          "slow");
    const std::string chunk = chunkBesideGain(script);
    struct Mode {
        std::string options;
        bool silenced;
    };
    for (const auto& mode : {Mode{"--realtime", true}, Mode{"--process-level 4", false}}) {
        SCOPED_TRACE(mode.options);
        const auto run = runProgram(CORVANE_HOST_PROGRAM, "process " + module + " --load " + chunk + " " + mode.options +
                                                              " --block 2048 --signal sine:441 --seconds 2 --out " + file("slow.wav"),
                                    30);
        ASSERT_EQ(run.status, 0) << run.output;
        const auto out = corvane::host::readAudioFile(file("slow.wav"));
        ASSERT_EQ(out.channels.size(), 2u);
        const std::size_t lastBlocks = out.frames() - 4 * 2048;
        EXPECT_NEAR(peak(out.channels[0], lastBlocks, out.frames()), mode.silenced ? 0.25f : 0.75f, 1e-2);
        const std::string log = moduleLog();
        EXPECT_EQ(linesWith(log, "slow.lua: too slow for real time: "), mode.silenced ? 1 : 0) << log;
        fs::remove(folder / "Corvane" / "corvane.log");
    }
}

}  // namespace
