// What a script of any state reaches natively: text chunks only, no native code, no finalizers of
// its own, commands bounded by the budget, and errors that say where they happened.
#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "lua/LuaTestSupport.h"
#include "vardun/lua/TimeBudget.h"

namespace {

using namespace corvane::test;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using vardun::lua::TimeBudget;

class NativeGuardTest : public LuaTest {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("corvane-nativeguard-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        run("package.path = [[" + folder.string() + "/?.lua;]] .. package.path");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string write(const std::string& name, const std::string& text)
    {
        const auto path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path folder;
};

// The forged chunk of a session: a constant's type byte changed, which Lua 5.2 does not check.
const std::string kForged = "local s = string.dump(function() local a = 'x' return a end) "
                            "local forged = s:sub(1, 33) .. string.char(5, 0, 128, 127) .. s:sub(38) ";

TEST_F(NativeGuardTest, everyLoaderTakesTextChunksOnly)
{
    write("dumped.lua", "");
    run("local f = io.open([[" + (folder / "dumped.lua").string() +
        "]], 'wb') f:write(string.dump(function() return 42 end)) f:close()");
    const std::string dumped = (folder / "dumped.lua").string();
    const std::pair<std::string, std::string> refused[] = {
        {kForged + "load(forged, 'x', 'b')()", "attempt to call a nil value"},
        {kForged + "local f, e = load(forged, 'x', 'b') error(e)", "attempt to load a binary chunk"},
        {kForged + "local f, e = load(forged) error(e)", "attempt to load a binary chunk"},
        {kForged + "local parts = {forged} local f, e = load(function() return table.remove(parts) end) error(e)",
         "attempt to load a binary chunk"},
        {kForged + "local f, e = loadstring(forged) error(e)", "attempt to load a binary chunk"},
        {"local f, e = loadfile([[" + dumped + "]], 'b') error(e)", "attempt to load a binary chunk"},
        {"dofile([[" + dumped + "]])", "attempt to load a binary chunk"},
        {"require('dumped')", "error loading module 'dumped'"},
    };
    for (const auto& [code, text] : refused)
        EXPECT_THAT(errorOf(code), HasSubstr(text)) << code;
    // Text goes on loading as before, by every way.
    write("textmodule.lua", "return {answer = 42}");
    write("script.lua", "return ... or 9");
    EXPECT_EQ(eval("load('return 1 + 1')()"), "2");
    EXPECT_EQ(eval("load('return ...', 'n', 't', {})(7)"), "7");
    EXPECT_EQ(eval("loadfile([[" + (folder / "script.lua").string() + "]])(8)"), "8");
    EXPECT_EQ(eval("dofile([[" + (folder / "script.lua").string() + "]])"), "9");
    EXPECT_EQ(eval("require('textmodule').answer"), "42");
}

TEST_F(NativeGuardTest, noScriptLoadsNativeCode)
{
    EXPECT_EQ(eval("package.loadlib"), "nil");
    EXPECT_THAT(errorOf("package.loadlib('/lib/x86_64-linux-gnu/libc.so.6', 'abort')()"), HasSubstr("attempt to call"));
    EXPECT_EQ(eval("#package.searchers"), "2");
    // A C library named like a module is not found; Lua modules still are.
    write("native.so", "not a library");
    run("package.cpath = [[" + (folder / "?.so").string() + "]]");
    const std::string missing = errorOf("require('native')");
    EXPECT_THAT(missing, HasSubstr("module 'native' not found"));
    EXPECT_THAT(missing, HasSubstr("no file '" + (folder / "native.lua").string() + "'"));
    EXPECT_EQ(missing.find("native.so"), std::string::npos) << missing;
    EXPECT_EQ(eval("require('string') == string"), "true");
}

TEST_F(NativeGuardTest, scriptsGetNoFinalizersAndTheLibrarysOwnStillRun)
{
    for (const std::string code : {"setmetatable({}, {__gc = function() while true do end end}) collectgarbage()",
                                   "setmetatable({}, {__gc = true})",
                                   "debug.setmetatable({}, {__gc = function() end})",
                                   "local t = setmetatable({}, {}) setmetatable(t, {__gc = print})"})
        EXPECT_THAT(errorOf(code), HasSubstr("__gc metamethods are not available to scripts")) << code;
    // A "__gc" added later does not mark the table: Lua reads it only when the metatable is set.
    run("ran = false local mt = {} setmetatable({}, mt) mt.__gc = function() ran = true end");
    collectGarbage();
    EXPECT_EQ(eval("ran"), "false");
    EXPECT_EQ(eval("getmetatable(setmetatable({}, {__index = {x = 3}})).__index.x"), "3");
    // The library's own finalizer closes a file left to the collector.
    const auto descriptors = [] {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            ++count;
        return count;
    };
    const std::string path = write("data.txt", "x");
    const int before = descriptors();
    run("local f = io.open([[" + path + "]]) f = nil");
    collectGarbage();
    EXPECT_EQ(descriptors(), before);
}

TEST_F(NativeGuardTest, aCommandEndsWithTheBudget)
{
    {
        TimeBudget::Scope budget(L, std::chrono::milliseconds(300));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_THAT(errorOf("os.execute('sleep 8')"), HasSubstr("script exceeded its time budget of 300 ms"));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
    {
        TimeBudget::Scope budget(L, std::chrono::milliseconds(5000));
        EXPECT_EQ(eval("tostring(os.execute('exit 3')) .. select(2, os.execute('exit 3')) .. select(3, os.execute('exit 3'))"),
                  "nilexit3");
        EXPECT_EQ(eval("os.execute('true')"), "true");
        EXPECT_EQ(eval("select(2, os.execute('kill -9 $$'))"), "signal");
    }
    EXPECT_EQ(eval("os.execute('true')"), "true") << "no budget: the library's own";
    EXPECT_EQ(eval("os.execute()"), "true");
}

/// The processes of a process group that have not ended (zombies do not count).
int liveMembers(pid_t group)
{
    int live = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        if (!std::getline(stat, text))
            continue;
        // pid (name) state ppid pgrp ...: the name may hold spaces, so read after its last ')'.
        const auto close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(text.substr(close + 1));
        char state = 0;
        long parent = 0;
        long processGroup = 0;
        if (rest >> state >> parent >> processGroup && processGroup == group && state != 'Z')
            ++live;
    }
    return live;
}

TEST_F(NativeGuardTest, aCommandsOutputIsAnOrdinaryFileWithItsExitAtTheClose)
{
    {
        TimeBudget::Scope budget(L, std::chrono::milliseconds(5000));
        EXPECT_EQ(eval("io.popen('echo hi'):read('*a')"), "hi\n");
        run("local p = io.popen('echo hi; echo there') lines = {} for l in p:lines() do lines[#lines + 1] = l end "
            "closed = {p:close()}");
        EXPECT_EQ(eval("table.concat(lines, ',')"), "hi,there");
        EXPECT_EQ(eval("tostring(closed[1]) .. closed[2] .. closed[3]"), "trueexit0");
        run("closed = {io.popen('echo out; exit 3'):close()}");
        EXPECT_EQ(eval("tostring(closed[1]) .. closed[2] .. closed[3]"), "nilexit3");
        run("closed = {io.close(io.popen('kill -9 $$'))}");
        EXPECT_EQ(eval("tostring(closed[1]) .. closed[2] .. closed[3]"), "nilsignal9");
        EXPECT_EQ(eval("io.type(io.popen('true'))"), "file");
        EXPECT_THAT(errorOf("io.popen('cat', 'w')"),
                    HasSubstr("io.popen: writing to a command is not available while a script's time budget runs"));
        EXPECT_EQ(eval("io.popen('echo hi', 're'):read('*a')"), "hi\n");
        EXPECT_EQ(eval("select(2, io.popen('echo hi', 'rw'))"), "echo hi: Invalid argument");
        EXPECT_THAT(errorOf("io.popen('yes'):read('*a')"), HasSubstr("io.popen: the command's output passed 64 MiB"));
    }
    // Past the deadline the command's whole group is gone, whether it held its output open or only
    // its exit.
    const std::string pidFile = (folder / "pid").string();
    for (const std::string command : {"echo $$ > " + pidFile + "; sleep 8", "echo $$ > " + pidFile + "; exec >/dev/null; sleep 8"}) {
        std::filesystem::remove(pidFile);
        TimeBudget::Scope budget(L, std::chrono::milliseconds(300));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_THAT(errorOf("local p = io.popen([[" + command + "]]) p:read('*a') p:close()"),
                    HasSubstr("script exceeded its time budget of 300 ms"))
            << command;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << command;
        const pid_t group = std::stoi(std::string(std::istreambuf_iterator<char>(std::ifstream(pidFile).rdbuf()), {}));
        // The shell is reaped at once; its sleep, killed too, is left to whoever reaps orphans.
        int live = liveMembers(group);
        for (int i = 0; i < 200 && live > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            live = liveMembers(group);
        }
        EXPECT_EQ(live, 0) << command << ": processes of its group still run after 2 s";
    }
    // No budget: the library's own pipe.
    EXPECT_EQ(eval("io.popen('echo hi'):read('*a')"), "hi\n");
    EXPECT_EQ(eval("select(3, io.popen('exit 4'):close())"), "4");
}

TEST_F(NativeGuardTest, underABudgetOnlyRegularFilesOpenAndAreReadAsEver)
{
    const std::string fifo = (folder / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string data = write("data.txt", "one\ntwo\n");
    const std::string missing = (folder / "missing" / "x").string();
    // Standard input: a pipe that stays open and sends nothing (until the end).
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const int savedInput = ::dup(0);
    ASSERT_GE(savedInput, 0);
    ASSERT_EQ(::dup2(ends[0], 0), 0);
    {
        TimeBudget::Scope budget(L, std::chrono::milliseconds(5000));
        const auto started = std::chrono::steady_clock::now();
        const std::pair<std::string, std::string> refused[] = {
            {"assert(io.open([[" + fifo + "]]))", fifo + ": not a regular file (pipes, devices and sockets are not opened"},
            {"assert(io.open('/dev/zero', 'rb'))", "/dev/zero: not a regular file"},
            {"io.lines([[" + fifo + "]])", "cannot open file '" + fifo + "' (not a regular file"},
            {"io.input([[" + fifo + "]])", "cannot open file '" + fifo + "' (not a regular file"},
            {"io.output([[" + missing + "]])", "cannot open file '" + missing + "' (No such file or directory)"},
            {"io.read()", "io.read: only regular files are read while a script's time budget runs"},
            {"io.lines()", "io.lines: only regular files are read"},
            {"io.stdin:read('*l')", "file:read: only regular files are read"},
            {"for l in io.stdin:lines() do end", "file:lines: only regular files are read"},
        };
        for (const auto& [code, text] : refused)
            EXPECT_THAT(errorOf(code), HasSubstr(text)) << code;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "a refusal waited";
        // A named pipe for writing without a reader: the system's answer, not a wait.
        EXPECT_EQ(eval("select(2, io.open([[" + fifo + "]], 'w'))"), fifo + ": No such device or address");
        // Regular files as ever: the library's messages, modes, line iterators and defaults.
        EXPECT_EQ(eval("select(2, io.open([[" + missing + "]]))") + eval("select(3, io.open([[" + missing + "]]))"),
                  missing + ": No such file or directory2");
        EXPECT_THAT(errorOf("io.open([[" + data + "]], 'rw')"), HasSubstr("invalid mode"));
        EXPECT_EQ(eval("io.open([[" + data + "]]):read('*a')"), "one\ntwo\n");
        run("seen = {} for l in io.lines([[" + data + "]]) do seen[#seen + 1] = l end");
        EXPECT_EQ(eval("table.concat(seen, ',')"), "one,two");
        EXPECT_THAT(errorOf("local next = io.lines([[" + data + "]], '*L') next() next() next() next()"),
                    HasSubstr("file is already closed"));
        run("local f = io.open([[" + data + "]], 'a+') f:write('three\\n') f:seek('set') first = f:read('*l') f:close()");
        EXPECT_EQ(eval("first"), "one");
        run("io.output([[" + data + "]]) io.write('only') io.close() io.output(io.stdout)");
        run("io.input([[" + data + "]]) line = io.read('*l') io.close() io.input(io.stdin)");
        EXPECT_EQ(eval("line"), "only");
        EXPECT_EQ(eval("io.open([[" + data + "]], 'r+b'):read(2)"), "on");
        EXPECT_EQ(eval("io.type(io.open([[" + data + "]], 'w'))"), "file");
        EXPECT_EQ(eval("io.open([[" + data + "]]):read('*a')"), "");
    }
    // No budget: standard input is the library's own.
    EXPECT_EQ(::write(ends[1], "x\n", 2), 2);
    EXPECT_EQ(eval("io.read('*l')"), "x");
    ::dup2(savedInput, 0);
    ::close(savedInput);
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST_F(NativeGuardTest, everyErrorNamesItsPlaceAndShowsAValueThatIsNoText)
{
    const std::pair<std::string, std::string> cases[] = {
        {"error('x')", R"re(\[string "error\('x'\)"\]:1: x)re"},
        {"\n\nerror('x', 0)", R"re(\[string "\.\.\."\]:3: x)re"},
        {"string.rep()", R"re(\[string "string.rep\(\)"\]:1: bad argument #1 to 'rep'.*)re"},
        {"error({})", R"re(\[string "error\(\{\}\)"\]:1: \(error object is a table value: table: 0x[0-9a-f]+\))re"},
        {"error(setmetatable({}, {__tostring = function() return 'custom' end}))",
         R"re(.*:1: \(error object is a table value: custom\))re"},
        {"error(setmetatable({}, {__tostring = function() error('again') end}))", R"re(.*:1: \(error object is a table value\))re"},
        {"error(nil)", R"re(.*:1: \(error object is a nil value: nil\))re"},
        {"error(true)", R"re(.*:1: \(error object is a boolean value: true\))re"},
        // a wrapped coroutine's error, placed again at the call as Lua places it
        {"\nlocal f = coroutine.wrap(function()\n error('boom')\nend)\nf()", R"re(\[string "\.\.\."\]:5: \[string "\.\.\."\]:3: boom)re"},
        // deep native recursion: the handler still runs (Lua leaves it room) and places the error
        {"local function f() return string.gsub('a', 'a', f) end f()", R"re(\[string ".*"\]:1: .*C stack overflow.*)re"},
    };
    for (const auto& [code, pattern] : cases)
        EXPECT_THAT(errorOf(code), MatchesRegex(pattern)) << code;
    // Coroutines pass their values on as ever.
    EXPECT_EQ(eval("coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end)(1)"), "2");
    run("local co = coroutine.create(function(a) return coroutine.yield(a) + 1 end) "
        "first = select(2, coroutine.resume(co, 4)) second = select(2, coroutine.resume(co, 9))");
    EXPECT_EQ(eval("first .. ',' .. second"), "4,10");
    // A script's own pcall still gets the value itself.
    EXPECT_EQ(eval("type(select(2, pcall(error, {})))"), "table");
}

}  // namespace
