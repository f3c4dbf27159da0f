// What a script cannot undo in its own state: the time budget's hook, the functions the real-time
// guard wrapped (through the debug library, their upvalues or the frames they run in), and the
// finalizers of open files, which run in an audio callback without waiting there.
#include <gmock/gmock.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "lua/LuaTestSupport.h"
#include "vardun/lua/RealtimeGuard.h"
#include "vardun/lua/TimeBudget.h"

namespace {

using namespace corvane::test;
using ::testing::HasSubstr;
using vardun::lua::RealtimeGuard;
using vardun::lua::TimeBudget;
namespace fs = std::filesystem;

/// The process's open descriptors.
int openDescriptors()
{
    // The iterator itself holds a descriptor on the directory while it counts, so each result is
    // one too high. Compare two results; never use one alone.
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

class GuardEscapeTest : public LuaTest {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep runs in parallel and tests of one run out of
        // each other's folder.
        folder = fs::temp_directory_path() / ("corvane-guard-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        std::ofstream(folder / "data.txt") << "one\ntwo\n";
        // The base class made the state in its constructor, so the guard is in place before the
        // first script of a test runs.
        RealtimeGuard::install(L);
    }
    // The state outlives this call, since m_state goes with the fixture. Files that a script still
    // holds are unlinked here while open and closed later.
    void TearDown() override { fs::remove_all(folder); }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    fs::path folder;
};

TEST_F(GuardEscapeTest, theDebugLibraryLeavesTheBudgetsHookInPlace)
{
    // Where the first call is refused, the endless loop behind it is never reached. If a call got
    // through and removed the hook, the loop would show it by not ending.
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"debug.sethook() while true do end", "debug.sethook is not available"},
        {"debug.sethook(function() end, '', 0) while true do end", "debug.sethook is not available"},
        {"debug.sethook(coroutine.create(function() end), function() end, 'c')", "debug.sethook is not available"},
        // A script that catches the refusal still meets its budget.
        {"pcall(debug.sethook) while true do end", "script exceeded its time budget of 50 ms"},
        {"debug.getregistry()[2] = 5", "debug.getregistry is not available"},
        {"debug.setmetatable(io.stdout, nil)", "debug.setmetatable is not available for this value"},
        {"debug.setmetatable(setmetatable({}, {__metatable = false}), {})", "debug.setmetatable is not available for this value"},
    };
    for (const auto& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        // Each case gets a budget of its own, so the time of earlier cases does not count against
        // it.
        TimeBudget::Scope budget(L, std::chrono::milliseconds(50));
        EXPECT_THAT(errorOf(c.code), HasSubstr(c.error)) << c.code;
        // Far above the 50 ms budget on purpose: it tells a stopped loop from a late one without
        // failing on a slow machine.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.code;
    }
    // gethook gives hook, mask and count, so the third result is the instruction count. It is read
    // after the last Scope has ended, when the hook is still set.
    EXPECT_EQ(eval("select(3, debug.gethook())"), "1000") << "the budget's hook, which gethook only names";
    EXPECT_NO_THROW(run("local t = debug.setmetatable({}, {__index = {x = 1}}) assert(t.x == 1)"
                        " debug.setmetatable(10, nil)"))
        << "other values take a metatable as before";
}

TEST_F(GuardEscapeTest, noWrappedFunctionGivesBackWhatItWraps)
{
    // select('#', ...) counts the results, which tells "no result" from a returned nil. The Lua
    // function f at the end is the counter-check: its upvalue x can still be read and set from 1
    // to 2. grabbed is a global because every run is a chunk of its own and the script file below
    // adds to it.
    run("grabbed = {}\n"
        "for _, f in ipairs({os.execute, io.open, print, dofile, require, package.searchers[2]}) do\n"
        "  assert(select('#', debug.getupvalue(f, 1)) == 0, 'an upvalue of a native function')\n"
        "  assert(debug.setupvalue(f, 1, print) == nil)\n"
        "  assert(not pcall(debug.upvaluejoin, f, 1, function() return f end, 1))\n"
        "end\n"
        "local x = 1\n"
        "local function f() return x end\n"
        "assert(debug.getupvalue(f, 1) == 'x' and debug.setupvalue(f, 1, 2) == 'x' and f() == 2, 'Lua upvalues as before')\n");
    // Code that a library function runs (a file, a module, a metamethod) finds no frame that hands
    // out a native function: neither the library's own nor the wrapper around it.
    std::ofstream(path("grab.lua")) << "for level = 1, 8 do\n"
                                       "  local info = debug.getinfo(level, 'fS')\n"
                                       "  if info and info.func then grabbed[#grabbed + 1] = info.func end\n"
                                       "  if info and info.what == 'C' then natives = natives + 1 end\n"
                                       "  for n = 1, info and 12 or 0 do\n"
                                       "    local name, value = debug.getlocal(level, n)\n"
                                       "    if type(value) == 'function' then grabbed[#grabbed + 1] = value end\n"
                                       "  end\n"
                                       "end\n";
    // Runs the file under three native callers: dofile, require and tostring with a metamethod.
    // package.path leads require to the test's folder. The natives count must reach 3, or an empty
    // grabbed list would pass without any native frame having been looked at.
    run("package.path = [[" + path("?.lua") + "]] natives = 0\n"
        "dofile([[" + path("grab.lua") + "]]) package.loaded.grab = nil require('grab')\n"
        "tostring(setmetatable({}, {__tostring = function() dofile([[" + path("grab.lua") + "]]) return '' end}))\n"
        "assert(natives >= 3, 'the frames of dofile, require and tostring were met')\n"
        "for _, f in ipairs(grabbed) do assert(debug.getinfo(f, 'S').what ~= 'C', 'a native function was handed out') end");
}

TEST_F(GuardEscapeTest, everyWayToAFileIsRefusedInTheAudioCallback)
{
    // Opened before the Scope, since opening is refused inside it. Globals carry the iterators and
    // the file over to the later chunks.
    run("lines = io.lines([[" + path("data.txt") + "]]) file = io.open([[" + path("data.txt") + "]]) fileLines = file:lines()");
    EXPECT_EQ(eval("lines()"), "one") << "the iterators work outside the callback";
    // Lasts to the end of the test, so everything below counts as running in the audio callback.
    RealtimeGuard::Scope realtime(L);
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"lines()", "io.lines is not available in the audio callback"},
        {"fileLines()", "file:lines is not available in the audio callback"},
        {"file:read()", "file:read is not available in the audio callback"},
        {"package.searchers[2]('grab')", "package.searchers is not available in the audio callback"},
        {"package.loadlib('libm.so.6', 'cos')", "attempt to call field 'loadlib' (a nil value)"},  // in no state at all
        {"package.searchpath('x', package.path)", "package.searchpath is not available in the audio callback"},
    };
    for (const auto& c : cases)
        EXPECT_THAT(errorOf(c.code), HasSubstr(c.error)) << c.code;
    // Cut to six characters because the address behind them differs from run to run.
    EXPECT_EQ(eval("tostring(file):sub(1, 6)"), "file (") << "formatting a file waits for nothing";
}

TEST_F(GuardEscapeTest, filesCollectedInTheAudioCallbackCloseOutsideItWithoutWaitingThere)
{
    const int before = openDescriptors();
    // A pipe's close waits for its program: one second here.
    run("local f = io.open([[" + path("data.txt") + "]]) f:read('*a') f:close()\n"
        "kept = io.open([[" + path("data.txt") + "]])\n"
        "pipe = io.popen('sleep 1')\n"
        "handles = setmetatable({io.open([[" + path("data.txt") + "]])}, {__mode = 'v'})");
    // Three remain: kept, the pipe and the file in the weak table. f was closed by the script
    // itself.
    EXPECT_EQ(openDescriptors(), before + 3);
    {
        RealtimeGuard::Scope realtime(L);
        const auto started = std::chrono::steady_clock::now();
        // The first collection runs the finalizers, the second frees what is unreachable after
        // them. The weak entry turning nil proves that the files really were collected, so the
        // checks below do not pass for want of a collection.
        EXPECT_NO_THROW(run("kept = nil pipe = nil collectgarbage() collectgarbage() assert(handles[1] == nil)"));
        // Half of the pipe's one second, so a close that waited for the program would be over the
        // limit.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500)) << "the pipe's close waited";
        EXPECT_TRUE(RealtimeGuard::hasDeferred(L));
        EXPECT_EQ(openDescriptors(), before + 3) << "nothing closed in the callback";
        // Has no effect while the Scope lives; the same call after the block does the closing.
        RealtimeGuard::closeDeferred(L);
        EXPECT_TRUE(RealtimeGuard::hasDeferred(L)) << "not closed inside a callback";
    }
    // May wait here for the rest of the pipe's second, which is allowed outside the callback.
    RealtimeGuard::closeDeferred(L);
    EXPECT_FALSE(RealtimeGuard::hasDeferred(L));
    EXPECT_EQ(openDescriptors(), before);

    // More files than the state's queue holds in one callback: the rest wait in the state.
    run("many = {} for i = 1, 80 do many[i] = io.open([[" + path("data.txt") + "]]) end");
    EXPECT_EQ(openDescriptors(), before + 80);
    {
        RealtimeGuard::Scope realtime(L);
        EXPECT_NO_THROW(run("many = nil collectgarbage() collectgarbage()"));
    }
    bool more = false;
    // closeFiles gets no state, just the files that takeQueued handed out. With 80 files waiting
    // the queue gives up its share and sets more for the rest, so some descriptors are still open
    // afterwards.
    RealtimeGuard::closeFiles(RealtimeGuard::takeQueued(L, &more));
    EXPECT_TRUE(more);
    EXPECT_GT(openDescriptors(), before) << "the queue took them all";
    // Closes the files that did not fit in the queue, which brings the count back to the start.
    RealtimeGuard::closeDeferred(L);
    EXPECT_EQ(openDescriptors(), before);

    // Called by the script itself, and left to the state's end.
    run("extra = io.open([[" + path("data.txt") + "]]) other = io.open([[" + path("data.txt") + "]])");
    {
        RealtimeGuard::Scope realtime(L);
        // The finalizer is called twice by hand on the same file, which must neither close it now
        // nor upset the later close. extra takes the ordinary way through the collector.
        EXPECT_NO_THROW(run("other:__gc() getmetatable(other).__gc(other) extra = nil collectgarbage() collectgarbage()"));
    }
    EXPECT_EQ(openDescriptors(), before + 2);
    // Ends the state, so L dangles from here on and neither run nor eval may follow.
    m_state.reset();
    EXPECT_EQ(openDescriptors(), before) << "the state's end closes what waits";
}

}  // namespace
