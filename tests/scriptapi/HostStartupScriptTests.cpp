// The editor's start-up script as a DAW runs it: corvane.so in our host tool on a private X server,
// from a folder of its own (named with a quote) whose scripts folder holds the corvane-init.lua the
// test writes. The script runs on the editor's window thread once the circuit is shown; its failures
// reach the one box (printed as "[caption] text" without dialogs) and the host runs on. It runs about
// 50 ms after each opening of the editor. The scripts' persistent data travels in the chunk from one
// host run to the next.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "editor/HostSession.h"
#include "support/ModuleFolder.h"
#include "support/PrivateXServer.h"

namespace {

namespace fs = std::filesystem;
using corvane::test::HostSession;

std::string readText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

class StartupScriptInHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.ok())
            GTEST_SKIP() << "no private X server: " << server.error();
        // Boxes print "[caption] text" on stderr instead of waiting for a click.
        ::setenv("CORVANE_NO_DIALOGS", "1", 1);
        root = fs::temp_directory_path() /
               ("corvane-startup-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        folder = root / "it's-Corvane";
        corvane::test::makeModuleFolder(folder, CORVANE_DIST_DIR);
        writeText(folder / "scripts" / "helper.lua",
                  "return { write = function(path, text) local f = assert(io.open(path, 'w')) f:write(text) f:close() end }\n");
        out = folder / "out.txt";
    }
    void TearDown() override
    {
        ::unsetenv("CORVANE_NO_DIALOGS");
        std::error_code error;
        fs::remove_all(root, error);
    }

    void writeInitScript(const std::string& code) { writeText(initScript(), code); }
    fs::path initScript() const { return folder / "scripts" / "corvane-init.lua"; }
    std::string module() const { return (folder / "corvane.so").string(); }
    /// `require("helper").write(OUT, text)` in Lua, for scripts that report what they saw.
    std::string report(const std::string& text) const
    {
        return "require('helper').write([[" + out.string() + "]], " + text + ")\n";
    }
    /// The report's text once the script wrote it (the file is there before its text); empty after
    /// `seconds`.
    std::string waitForReport(HostSession& host, int seconds = 20)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (fs::exists(out))
                if (auto text = readText(out); !text.empty())
                    return text;
            host.command("idle 50");
        }
        return {};
    }

    corvane::test::PrivateXServer server{"1024x768x24"};
    corvane::test::DisplayOverride override{server.name()};
    fs::path root;
    fs::path folder;
    fs::path out;
};

TEST_F(StartupScriptInHost, runsOnTheWindowThreadOnceTheCircuitIsShownFromAFolderNamedWithAQuote)
{
    // The scripts folder reaches package.path: the helper module is found next to the script.
    writeInitScript(report("kel:getVersionString() .. ' ' .. tostring(kel.getVersionInteger())"));
    HostSession host(module());
    ASSERT_TRUE(host.started());
    ASSERT_FALSE(host.readUntil("editor 0 window").empty()) << host.log();
    EXPECT_EQ(waitForReport(host), "1.0.72 172") << host.log();
    EXPECT_EQ(host.log().find("[Error]"), std::string::npos) << host.log();
    ASSERT_FALSE(host.command("quit").empty()) << host.log();
    EXPECT_EQ(host.waitExit(), 0) << host.log();
}

TEST_F(StartupScriptInHost, runsAboutFiftyMillisecondsAfterTheEditorOpens)
{
    writeInitScript(report("'ran'"));
    HostSession host(module());
    ASSERT_TRUE(host.started());
    ASSERT_FALSE(host.readUntil("editor 0 window").empty()) << host.log();
    ASSERT_EQ(waitForReport(host), "ran") << "the first opening ran no script: " << host.log();
    ASSERT_FALSE(host.command("close 0").empty()) << host.log();
    fs::remove(out);

    // Timed on this side of the pipe: the request leaves before the editor opens, the answer comes
    // after it has. Between commands the host idles its editor by itself, so the file is polled.
    using Clock = std::chrono::steady_clock;
    const auto asked = Clock::now();
    ASSERT_FALSE(host.command("open 0").empty()) << host.log();
    const auto answered = Clock::now();
    const auto end = answered + std::chrono::seconds(10);
    while (Clock::now() < end && !(fs::exists(out) && readText(out) == "ran"))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto ran = Clock::now();
    ASSERT_EQ(readText(out), "ran") << "the second opening ran no script within 10 s: " << host.log();
    const auto milliseconds = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    EXPECT_GE(ran - asked, std::chrono::milliseconds(50)) << "ran " << milliseconds(ran - asked) << " ms after the request";
    EXPECT_LT(ran - answered, std::chrono::milliseconds(1500))
        << "ran " << milliseconds(ran - answered) << " ms after the editor had opened";
    ASSERT_FALSE(host.command("quit").empty()) << host.log();
    EXPECT_EQ(host.waitExit(), 0) << host.log();
}

TEST_F(StartupScriptInHost, aFailingOrEndlessScriptGivesOneErrorBoxAndTheHostRunsOn)
{
    struct Case {
        const char* code;
        const char* why;
    };
    const Case cases[] = {
        {"error('boom')\n", "boom"},
        // The start-up script's budget is 10 s: the loop is stopped, the window thread goes on.
        {"while true do end\n", "script exceeded its time budget of 10000 ms"},
        // Nothing in the debug library takes the budget away.
        {"debug.sethook() while true do end\n", "debug.sethook is not available"},
        {"debug.sethook(function() end, '', 0) while true do end\n", "debug.sethook is not available"},
        {"debug.getregistry()[2] = 5\n", "debug.getregistry is not available"},
        {"debug.setmetatable(kel.view, nil)\n", "debug.setmetatable is not available for this value"},
        // What a script reaches natively: a forged precompiled chunk, a C library, an endless
        // finalizer, a match that backtracks for minutes inside one native call.
        {"local s = string.dump(function() local a = 'x' return a end)\n"
         "load(s:sub(1, 33) .. string.char(5, 0, 128, 127) .. s:sub(38), 'x', 'b')()\n",
         "corvane-init.lua:2: attempt to call a nil value"},
        {"package.loadlib('/lib/x86_64-linux-gnu/libc.so.6', 'abort')()\n", "corvane-init.lua:1: attempt to call field 'loadlib'"},
        {"setmetatable({}, {__gc = function() while true do end end}) collectgarbage()\n",
         "corvane-init.lua:1: __gc metamethods are not available to scripts"},
        {"string.find(string.rep('a', 300), string.rep('a-', 4) .. 'b')\n",
         "corvane-init.lua:1: script exceeded its time budget of 10000 ms"},
        {"error({})\n", "corvane-init.lua:1: (error object is a table value: table: 0x"},
        // A command that outlasts the budget, and standard input (the host's command pipe).
        {"io.popen('sleep 30'):read('*a')\n", "corvane-init.lua:1: script exceeded its time budget of 10000 ms"},
        {"io.read()\n", "corvane-init.lua:1: io.read: only regular files are read while a script's time budget runs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        writeInitScript(c.code);
        HostSession host(module());
        ASSERT_TRUE(host.started());
        const auto lines = host.readUntil("[Error]", 40);
        ASSERT_FALSE(lines.empty()) << "no error box: " << host.log();
        const std::string& box = lines.back();
        EXPECT_EQ(box.rfind("[Error] executing " + initScript().string() + " failed: ", 0), 0u) << box;
        EXPECT_NE(box.find(c.why), std::string::npos) << box;
        // The window thread runs on: the host still answers and ends cleanly.
        ASSERT_FALSE(host.command("idle 200").empty()) << host.log();
        ASSERT_FALSE(host.command("quit").empty()) << host.log();
        EXPECT_EQ(host.waitExit(), 0) << host.log();
        std::size_t boxes = 0;
        for (std::size_t at = host.log().find("[Error]"); at != std::string::npos; at = host.log().find("[Error]", at + 1))
            ++boxes;
        EXPECT_EQ(boxes, 1u) << host.log();
    }
}

TEST_F(StartupScriptInHost, persistentDataSavedInOneHostRunIsThereInTheNext)
{
    // Each run reports what it finds; the first (finding nothing) stores the colours.
    writeInitScript("local c = kel.getPersistData('colors')\n" + report("#c .. ':' .. table.concat(c, ',')") +
                    "if #c == 0 then kel.setPersistData('colors', {'red', 'green'}) end\n");
    const fs::path chunk = folder / "state.chunk";
    {
        HostSession host(module() + " --save " + chunk.string());
        ASSERT_TRUE(host.started());
        EXPECT_EQ(waitForReport(host), "0:") << host.log();
        ASSERT_FALSE(host.command("quit").empty()) << host.log();
        ASSERT_EQ(host.waitExit(), 0) << host.log();
    }
    ASSERT_TRUE(fs::exists(chunk)) << "the first run saved no chunk";
    fs::remove(out);
    HostSession host(module() + " --load " + chunk.string());
    ASSERT_TRUE(host.started());
    EXPECT_EQ(waitForReport(host), "2:red,green") << host.log();
    ASSERT_FALSE(host.command("quit").empty()) << host.log();
    EXPECT_EQ(host.waitExit(), 0) << host.log();
}

}  // namespace
