// The controller: what "kel" holds, how calls are dispatched and refused, exec and runOnUIThread,
// the window-thread rule, the start-up script and the time budget of the program's entries.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "scriptapi/ScriptApiRig.h"
#include "vardun/com/dialogs/DialogBackend.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaException.h"

namespace {

using namespace corvane::test;
using kel::scripts::PluginScriptCtrl;
using ::testing::HasSubstr;

// Compared in full and not as a part of the message, so the raised text must match this wording
// letter by letter.
constexpr const char* kMainThreadText =
    "this function need to be called from main thread. Use runOnUIThread for this purpose.";

// Lists the function fields of kel in `names` (sorted, comma-joined) and their count in `count`.
constexpr const char* kListKel = R"(
local t = {}
for k, v in pairs(kel) do if type(v) == 'function' then t[#t + 1] = k end end
table.sort(t)
names = table.concat(t, ',')
count = #t
)";

// Builds the expected list in the form kListKel produces. Sorting both sides is needed because
// pairs() visits a table in no fixed order. The functions are taken by index from 0, so the
// restricted ones must hold the first 24 indexes and the other seven must follow them; a function
// placed elsewhere changes the list.
std::string sortedNames(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(PluginScriptCtrl::functionName(i));
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names)
        joined += (joined.empty() ? "" : ",") + name;
    return joined;
}

using ControllerTest = ScriptApiRig;

TEST_F(ControllerTest, kelHoldsTheRestrictedSetAndAnUnrestrictedControllerAllFunctions)
{
    run(kListKel);
    EXPECT_EQ(global("count"), "24");
    EXPECT_EQ(global("names"), sortedNames(24));
    run("missing = kel.openPlugin == nil");
    EXPECT_EQ(global("missing"), "true");

    auto unrestricted = std::make_shared<PluginScriptCtrl>(false);
    unrestricted->init(&plug, &editor);
    unrestricted->executeString(kListKel);
    EXPECT_EQ(global(unrestricted->getLuaState().get(), "count"), "31");
    EXPECT_EQ(global(unrestricted->getLuaState().get(), "names"), sortedNames(31));
}

// A script may have put anything in kel before registration. A number or nil gives way to a new
// table, while an existing table is extended and keeps its own fields, such as mine = 7.
TEST_F(ControllerTest, registerApiReplacesAKelThatIsNoTableAndKeepsTheFieldsOfATable)
{
    struct Case {
        const char* before;
        const char* check;  // sets ok
    };
    const Case cases[] = {
        {"kel = 5", "ok = type(kel) == 'table' and type(kel.exec) == 'function'"},
        {"kel = {mine = 7}", "ok = kel.mine == 7 and type(kel.exec) == 'function'"},
        {"kel = nil", "ok = type(kel.getVersionString) == 'function'"},
    };
    for (const auto& c : cases) {
        // Every case gets a new state, so kel holds just what the case's first script put there.
        auto state = vardun::lua::createLuaState(true);
        lua_State* L = state.get();
        vardun::lua::executeString(L, c.before);
        kel::scripts::ScriptContext context;
        context.state = state;
        {
            // The guard covers the direct stack calls and is released at the end of the block,
            // before the check script runs.
            auto guard = VARDUN_LOCK_STATE(L);
            const int top = lua_gettop(L);
            controller->registerApi(context, true, false);
            // registerApi leaves exactly one value on the stack, and its caller has to remove it,
            // as the next line does by going back to the old top.
            EXPECT_EQ(lua_gettop(L), top + 1) << c.before;
            lua_settop(L, top);
        }
        vardun::lua::executeString(L, c.check);
        EXPECT_EQ(global(L, "ok"), "true") << c.before;
    }
}

TEST_F(ControllerTest, execRunsAtOnceInTheCallersStateAndItsFailuresAreTheCallers)
{
    // seen is assigned by the calling script right after exec, so it is 2 only if the inner code
    // has already run and shares the caller's globals.
    run("kel.exec('y = 1 + 1') seen = y");
    EXPECT_EQ(global("seen"), "2");
    run("ok, message = pcall(kel.exec, \"error('boom')\")");
    EXPECT_EQ(global("ok"), "false");
    EXPECT_THAT(global("message"), HasSubstr("boom"));
    run("ok = pcall(kel.exec, 42)");  // the text "42" does not compile
    EXPECT_EQ(global("ok"), "false");
}

TEST_F(ControllerTest, runOnUIThreadRunsOnlyWhenTheWindowThreadRunsItsJobsAndDropsFailures)
{
    // The call only posts the code, so z is still nil when the script has ended. It becomes 3 once
    // pumpUntil lets the window thread work through its jobs.
    run("kel.runOnUIThread('z = 3') kel.runOnUIThread(\"error('lost')\")");
    EXPECT_EQ(global("z"), "nil");
    EXPECT_TRUE(pumpUntil([this] { return global("z") == "3"; })) << "the posted code never ran";
    EXPECT_TRUE(dialogs->requests().empty());
}

// A coroutine has a lua_State of its own, which is not the registered one, so even a call with
// valid arguments is refused there. Numbers follow Lua's usual conversion: wait('10') passes,
// wait('abc') does not.
TEST_F(ControllerTest, callsAreRefusedInCoroutinesAndForArgumentsOfTheWrongKind)
{
    struct Case {
        const char* call;
        const char* message;  // empty: the call succeeds
    };
    const Case cases[] = {
        {"coroutine.wrap(function() kel.getVersionString() end)()", "callback failed. luastate invalid"},
        {"coroutine.wrap(function() kel.wait(1) end)()", "callback failed. luastate invalid"},
        {"kel.wait('abc')", "function arguments mismatch"},
        {"kel.wait('10')", ""},
        {"kel.wait()", "function arguments mismatch"},
        {"kel.addTimer('x = 1', 'ten', 1)", "function arguments mismatch"},
        {"kel.showInputTextDlg('one')", "function arguments mismatch"},
        {"kel.setPersistData('k', 'not a table')", "arguments mismatch"},
        {"kel.setPersistData(nil, {})", "arguments mismatch"},
    };
    for (const auto& c : cases) {
        // The call is pasted into a function body, so statements such as the coroutine cases can
        // be used as they are, and pcall turns a refusal into values that can be checked.
        run(std::string("ok, message = pcall(function() ") + c.call + " end)");
        if (*c.message == '\0') {
            EXPECT_EQ(global("ok"), "true") << c.call << ": " << global("message");
        } else {
            EXPECT_EQ(global("ok"), "false") << c.call;
            EXPECT_THAT(global("message"), HasSubstr(c.message)) << c.call;
        }
    }
}

TEST_F(ControllerTest, aClosedStatesRegistrationGoesWithIt)
{
    // A state registered and closed, then a new state that the allocator places at the same address:
    // the API's native function, pushed into the new state by hand, must not find the old context.
    lua_CFunction native = nullptr;
    bool reused = false;
    // Whether an address comes back is up to the allocator, so the test tries up to 20 times and
    // stops at the first reuse. The refusal is checked in each round, reused or not.
    for (int attempt = 0; attempt < 20 && !reused; ++attempt) {
        auto first = vardun::lua::createLuaState(vardun::lua::StateOptions{true, nullptr, nullptr, false});
        // Kept only to be compared with the second state's address; it is never used to reach the
        // state.
        const lua_State* address = first.get();
        kel::scripts::ScriptContext context;
        context.state = first;
        {
            auto guard = VARDUN_LOCK_STATE(first.get());
            controller->registerApi(context, true, false);
            lua_settop(first.get(), 0);
            lua_getglobal(first.get(), "kel");
            lua_getfield(first.get(), -1, "getLastSceneBrowserSelection");
            // This gives the bare C function without upvalues, and it is later pushed with none.
            // The function therefore has nothing but the calling state to find its context by,
            // which is what the test depends on.
            native = lua_tocfunction(first.get(), -1);
            lua_settop(first.get(), 0);
        }
        first.reset();
        auto second = vardun::lua::createLuaState(vardun::lua::StateOptions{true, nullptr, nullptr, false});
        reused = second.get() == address;
        // Has to end the test here: a null function pushed below would crash when it is called.
        ASSERT_NE(native, nullptr);
        {
            auto guard = VARDUN_LOCK_STATE(second.get());
            lua_pushcclosure(second.get(), native, 0);
            lua_setglobal(second.get(), "stale");
        }
        vardun::lua::executeString(second.get(), "ok, message = pcall(stale)");
        EXPECT_EQ(global(second.get(), "ok"), "false");
        EXPECT_EQ(global(second.get(), "message"), "callback failed. luastate invalid");
    }
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory back from reuse: the stale call was checked, without reuse.
    if (!reused)
        GTEST_SKIP() << "no address is reused under AddressSanitizer";
#endif
    EXPECT_TRUE(reused) << "no state came back at a closed one's address; the check above ran without reuse";
}

TEST_F(ControllerTest, versionFunctionsAnswerAsFieldsAndWithTheMethodSyntax)
{
    // With the colon, Lua passes kel itself as the first argument. The functions must tolerate
    // that extra argument and give the same answer either way.
    run("a = kel.getVersionString() b = kel:getVersionString() c = kel.getVersionInteger() d = kel:getBuildHash()");
    EXPECT_EQ(global("a"), "1.0.72");
    EXPECT_EQ(global("b"), "1.0.72");
    EXPECT_EQ(global("c"), "172");
    EXPECT_EQ(global("d"), "7b53dad:6b8b5a5");
}

// Taking the last argument lets both call forms work: kel.wait(10) passes one value, kel:wait(10)
// passes the table first and 10 last. With 1000 and 10 the two bounds tell which of them was used.
TEST_F(ControllerTest, waitTakesItsLastArgument)
{
    const auto start = std::chrono::steady_clock::now();
    run("kel.wait(1000, 10)");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(10)) << "did not wait the last argument";
    EXPECT_LT(waited, std::chrono::milliseconds(1000)) << "waited the first argument";
}

TEST_F(ControllerTest, windowFunctionsOffTheWindowThreadRaiseTheMainThreadTextAndPostedOnesShowTheirBox)
{
    std::thread other([this] {
        run("ok, message = pcall(kel.messageBox, 'from elsewhere')");
        run("kel.runOnUIThread(\"kel.messageBox('posted')\")");
    });
    // Joining first means that the globals are read only after the other thread's scripts have
    // ended. The posted box needs the window thread, so it appears only while pumpUntil runs
    // below.
    other.join();
    EXPECT_EQ(global("ok"), "false");
    EXPECT_EQ(global("message"), kMainThreadText);
    ASSERT_TRUE(pumpUntil([this] { return !dialogs->requests().empty(); })) << "the posted box never showed";
    const auto boxes = dialogs->requests();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Corvane");
    EXPECT_EQ(boxes[0].text, "posted");
    EXPECT_EQ(boxes[0].kind, 2);
}

// The same messageBox call from another thread raises an error when there is a view. Here it
// returns quietly, so the missing view is decided before the thread is looked at. The results are
// the same as for a cancelled dialog: false and an empty text.
TEST_F(ControllerTest, withoutAViewTheWindowFunctionsGiveEmptyResultsFromAnyThread)
{
    editor.showsView = false;
    std::thread other([this] { run("yes = kel.showYesNoDlg('q') file = kel.showSelectFileDlg('/tmp') kel.messageBox('m')"); });
    other.join();
    EXPECT_EQ(global("yes"), "false");
    EXPECT_EQ(global("file"), "");
    EXPECT_TRUE(dialogs->requests().empty());
}

TEST_F(ControllerTest, programEntriesRunUnderTheStatesLockWithATimeBudget)
{
    EXPECT_EQ(&vardun::lua::getMutex(controller->getLuaState().get()), &vardun::lua::getMutex(controller->getLuaState().get()));
    {
        // The script lock is the state's registered mutex: a holder of one excludes the other.
        auto holder = controller->getScriptLock();
        // The attempt is made from a second thread because a try by the thread that already holds
        // the lock would show nothing about excluding others.
        std::thread other([this] { EXPECT_FALSE(vardun::lua::getMutex(controller->getLuaState().get()).try_lock()); });
        other.join();
    }
    try {
        run("while true do end");
        ADD_FAILURE() << "an endless loop returned";
    } catch (const vardun::lua::ExecutionFailed& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("script exceeded its time budget of 2000 ms"));
    }
    // The stopped loop must leave the state usable: the next script runs in it and gets a budget
    // of its own.
    run("after = 'runs on'");
    EXPECT_EQ(global("after"), "runs on");

    // Until init has succeeded there is no Lua state, and running code then throws instead of
    // doing nothing. An init without an editor throws too and leaves the controller without a
    // state, not half set up.
    auto empty = std::make_shared<PluginScriptCtrl>(true);
    try {
        empty->executeString("x = 1");
        ADD_FAILURE() << "a controller without a state ran code";
    } catch (const vardun::com::exceptions::IllegalStateException& e) {
        EXPECT_STREQ(e.what(), "no Lua state");
    }
    EXPECT_THROW(empty->init(&plug, nullptr), vardun::com::exceptions::IllegalStateException);
    EXPECT_EQ(empty->getLuaState(), nullptr);
}

// Answers every box only after longer than a script's budget, as a user might.
class SlowDialogs : public ScriptedDialogs {
public:
    int messageBox(const std::string& caption, const std::string& text, int kind) override
    {
        // 2300 ms is 300 ms more than the 2000 ms budget, so a script whose dialog time was
        // counted would be stopped.
        std::this_thread::sleep_for(std::chrono::milliseconds(2300));
        return ScriptedDialogs::messageBox(caption, text, kind);
    }
};

TEST_F(ControllerTest, aModalDialogsTimeIsNotTheScripts)
{
    const auto slow = std::make_shared<SlowDialogs>();
    // The call returns the backend it replaces, which must be put back. Exceptions are caught
    // below so that the restoring line is reached even when the script fails.
    const auto previous = vardun::com::setDialogBackend(slow);
    try {
        // The loop after the box gives the budget a chance to stop the script before finished is
        // set, in case the dialog's time had been charged to it.
        run("kel.messageBox('take your time') for i = 1, 100000 do end finished = true");
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    vardun::com::setDialogBackend(previous);
    EXPECT_EQ(global("finished"), "true");
    ASSERT_EQ(slow->requests().size(), 1u);
}

class InitScriptTest : public ScriptApiRig {
protected:
    // The folder name holds a quote and a space, so a path pasted unescaped into a quoted Lua
    // string would fail to compile.
    std::string scripts() const { return (folder / "it's scripts").string(); }
};

TEST_F(InitScriptTest, theStartUpScriptRunsWithItsFolderOnThePackagePath)
{
    // The module lies only in the scripts folder, so require finds it just when that folder is on
    // package.path; the 42 then travels from the helper's table to the global.
    write(folder / "it's scripts" / "helper.lua", "return {answer = 42}");
    const auto path = write(folder / "it's scripts" / "corvane-init.lua", "answer = require('helper').answer");
    controller->runInitScript(path, scripts());
    EXPECT_EQ(global("answer"), "42");
    EXPECT_TRUE(dialogs->requests().empty());

    controller->runInitScript((folder / "missing.lua").string(), scripts());  // nothing, no box
    EXPECT_TRUE(dialogs->requests().empty());
}

TEST_F(InitScriptTest, aFailingOrEndlessStartUpScriptGivesOneErrorBoxAndTheThreadRunsOn)
{
    struct Case {
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {"error('boom')", "boom"},
        {"while true do end", "script exceeded its time budget of 10000 ms"},
    };
    int index = 0;
    for (const auto& c : cases) {
        // Each case writes its own file, init0.lua and then init1.lua, so the path expected in the
        // box also shows which script failed.
        const auto path = write(folder / "it's scripts" / ("init" + std::to_string(index++) + ".lua"), c.code);
        const auto before = dialogs->requests().size();
        // Failures are not thrown to the caller but end in the box. The start-up script has 10000
        // ms where run() allows 2000, so the endless case keeps this test busy for about ten
        // seconds.
        controller->runInitScript(path, scripts());
        const auto boxes = dialogs->requests();
        ASSERT_EQ(boxes.size(), before + 1) << c.code;
        EXPECT_EQ(boxes.back().caption, "Error");
        EXPECT_EQ(boxes.back().kind, 2);
        EXPECT_THAT(boxes.back().text, HasSubstr("executing " + path + " failed: "));
        EXPECT_THAT(boxes.back().text, HasSubstr(c.text));
    }
    // Runs in the same state as both failed scripts, which shows that neither the error nor the
    // stopped loop made it unusable.
    run("alive = true");
    EXPECT_EQ(global("alive"), "true");
}

}  // namespace
