// What a script of any state reaches natively: text chunks only, no native code, no finalizers of
// its own, commands bounded by the budget, and errors that say where they happened.
#include <gmock/gmock.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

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
        // deep native recursion: the handler still runs (Lua leaves it room) and places the error
        {"local function f() return string.gsub('a', 'a', f) end f()", R"re(\[string ".*"\]:1: .*C stack overflow.*)re"},
    };
    for (const auto& [code, pattern] : cases)
        EXPECT_THAT(errorOf(code), MatchesRegex(pattern)) << code;
    // A script's own pcall still gets the value itself.
    EXPECT_EQ(eval("type(select(2, pcall(error, {})))"), "table");
}

}  // namespace
