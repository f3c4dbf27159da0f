// corvane.so in our host's editor mode with a start-up script in a copy of the distribution folder:
// the script builds entry -> Volume -> exit through the script view and sets the Volume to 0.5, a
// view listener hears of the addition, the saved chunk renders a 0.5 sine at 0.25, and reloaded the
// script finds its Volume again and adds none. A listener on the knob of host parameter 0 runs on
// the window thread while the host automates the parameter on its audio thread.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/HostSession.h"
#include "support/ModuleFolder.h"
#include "support/PrivateXServer.h"
#include "support/ProgramRun.h"

namespace corvane::test {
namespace {

constexpr const char* kBuildScript = R"(
local out = assert(io.open(REPORT, 'a'))
local found = kel.view:getByType('internal.*')
if #found == 0 then
    events = {}
    function onView(name, object)
        events[#events + 1] = name .. ':' .. (object and object:getTypeId() or 'nil')
    end
    kel.view:addViewListener('onView')
    local volume = kel.view:add('internal.Volume')
    kel.view:connect(kel.view:getEntry(), volume:getInputs()[1])
    kel.view:connect(volume:getOutputs()[1], kel.view:getExit())
    volume:getParameters()[1]:setValue(0.5)
    out:write('added ', events[1] or 'no event', ' ', volume:getParameters()[1]:getValue(), '\n')
else
    out:write('found ', #found, ' ', found[1]:getTypeId(), '\n')
end
out:close()
)";

// Each run notes whether component calls, which only the window thread may make, worked in it.
constexpr const char* kListenerScript = R"(
knob = kel.view:addHostKnob(0)
knob:addListener([[
    local placed, message = pcall(function() return knob:getLocation() end)
    local out = assert(io.open(REPORT, 'a'))
    out:write(placed and 'window thread' or ('elsewhere: ' .. tostring(message)), ' ',
              string.format('%.2f', knob:getValue()), '\n')
    out:close()
]])
local out = assert(io.open(REPORT, 'a'))
out:write('listening\n')
out:close()
)";

class HostToolScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.ok())
            GTEST_SKIP() << "no private X server: " << server.error();
        // A distribution folder of the test's own: the module (linked where the file system allows),
        // its styles and the start-up script.
        folder = std::filesystem::current_path() / ("corvane-scriptview-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        makeModuleFolder(folder / "Corvane", CORVANE_DIST_DIR, StylesIn::Copy);
        report = (folder / "report.txt").string();
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    std::string module() const { return (folder / "Corvane" / "corvane.so").string(); }
    void installStartUpScript(const std::string& code) const
    {
        std::ofstream(folder / "Corvane" / "scripts" / "corvane-init.lua") << "REPORT = '" << report << "'\n" << code;
    }
    /// Idles the editor until the report differs from `before`, at most four seconds.
    bool reportChanges(HostSession& host, const std::string& before) const
    {
        for (int i = 0; i < 40 && readFile(report) == before; ++i)
            host.command("idle 100");
        return readFile(report) != before;
    }

    /// Runs the editor with `arguments` until the start-up script has written its line, then saves.
    void runEditor(const std::string& arguments, const std::string& chunk)
    {
        const auto before = readFile(report);
        HostSession host(module() + " " + arguments);
        ASSERT_TRUE(host.started());
        ASSERT_FALSE(host.readUntil("editor ").empty()) << host.log();
        ASSERT_TRUE(reportChanges(host, before)) << "the start-up script did not run\n" << host.log();
        ASSERT_FALSE(host.command("save 0 " + chunk).empty()) << host.log();
        host.command("quit");
        EXPECT_EQ(host.waitExit(), 0) << host.log();
    }

    PrivateXServer server{"1024x768x24"};
    DisplayOverride override{server.name()};
    std::filesystem::path folder;
    std::string report;
};

TEST_F(HostToolScripts, AStartUpScriptBuildsACircuitThatRendersAndIsFoundAgainAfterLoading)
{
    installStartUpScript(kBuildScript);
    const std::string chunk = (folder / "built.chunk").string();
    runEditor("", chunk);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(readFile(report), "added object added:internal.Volume 0.5\n");

    const auto rendered = runProgram(CORVANE_HOST_PROGRAM, "process " + module() + " --load " + chunk +
                                                               " --signal sine:440 --seconds 1 --out " + (folder / "out.wav").string(), 60);
    ASSERT_EQ(rendered.status, 0) << rendered.output;
    EXPECT_NE(rendered.output.find("(peak 0.25)"), std::string::npos) << rendered.output;

    runEditor("--load " + chunk, (folder / "again.chunk").string());
    if (HasFatalFailure())
        return;
    EXPECT_EQ(readFile(report), "added object added:internal.Volume 0.5\nfound 1 internal.Volume\n");
}

TEST_F(HostToolScripts, AKnobListenerRunsOnTheWindowThreadWhileTheHostAutomatesOnItsAudioThread)
{
    installStartUpScript(kListenerScript);
    HostSession host(module());
    ASSERT_TRUE(host.started());
    ASSERT_FALSE(host.readUntil("editor ").empty()) << host.log();
    ASSERT_TRUE(reportChanges(host, "")) << "the start-up script did not run\n" << host.log();
    ASSERT_EQ(readFile(report), "listening\n");

    // About 40 blocks, one value before each; a run reads the latest value.
    ASSERT_FALSE(host.command("automate 0 0 0 1 500").empty()) << host.log();
    for (int i = 0; i < 40 && readFile(report).find(" 1.00\n") == std::string::npos; ++i)
        host.command("idle 100");
    const auto runs = readFile(report);
    ASSERT_NE(runs.find(" 1.00\n"), std::string::npos) << "no run saw the ramp's end\n" << runs << host.log();
    std::istringstream lines(runs.substr(std::string("listening\n").size()));
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("window thread ", 0), 0u) << line;
    host.command("quit");
    EXPECT_EQ(host.waitExit(), 0) << host.log();
    EXPECT_EQ(host.log().find("ThreadSanitizer"), std::string::npos) << host.log();
}

}  // namespace
}  // namespace corvane::test
