// The script API in a script plug-in's state: the same 24 functions bound to the plug-in's own
// context, one persistent store with the editor's scripts, a state restore left to the window
// thread, failures in its log, and the refusals of its audio callbacks.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "plugin/instance/CorvanePlug.h"
#include "processing/pluginTypes/script/LuaUserData.h"
#include "scriptplugin/ScriptRig.h"
#include "scripts/PluginScriptCtrl.h"
#include "support/Pump.h"

namespace {

using namespace corvane::test;
using ::testing::HasSubstr;

// Checks what a script plug-in reaches through the script API when its host supplies a controller.
// The host built here owns an instance object and a controller bound to that object without an
// editor, and the fixture puts it in the rig's place before a test makes its script. Lua code goes
// in through run, which answers with an empty string when nothing failed. The effects are then
// read from the C++ side, in the instance's persistent store or in the plug-in's log.
class ControllerHost : public FakeHostInfo {
public:
    ControllerHost() : FakeHostInfo(44100.0f, 64), controller(std::make_shared<kel::scripts::PluginScriptCtrl>(true))
    {
        // Setting up without an editor may throw; a standard exception is dropped here, so the
        // host is still built and hands out the controller.
        try {
            controller->init(&plug, nullptr);  // no editor: no state of its own
        } catch (const std::exception&) {
        }
    }
    std::shared_ptr<kel::processing::IScriptApi> getScriptApi() override { return controller; }

    // Declared ahead of the controller, so it is destroyed after this host lets go of the
    // controller, which was given its address in init.
    kel::processing::CorvanePlug plug;
    std::shared_ptr<kel::scripts::PluginScriptCtrl> controller;
};

class ScriptPluginApiTest : public ScriptRig {
protected:
    void SetUp() override
    {
        ScriptRig::SetUp();
        controllerHost = std::make_shared<ControllerHost>();
        // Both pointers name one object: the rig works with host, while controllerHost keeps the
        // concrete type that persisted needs to reach the instance.
        host = controllerHost;
    }
    /// What the instance's persistent store holds under `key`.
    std::vector<std::string> persisted(const std::string& key) const
    {
        std::vector<std::string> values;
        controllerHost->plug.getScriptData()->getData(key, values);
        return values;
    }

    std::shared_ptr<ControllerHost> controllerHost;
};

TEST_F(ScriptPluginApiTest, itsStateHasTheRestrictedSetBesidePlugAndExecRunsThere)
{
    auto impl = makeScript(stereoScript(""));
    // The count takes in functions only, so kel.plug, checked separately, does not add to the 24.
    // The number is also the assertion's message, so a mismatch reports what was found. The global
    // set by kel.exec is read by the next statement, which holds only if both ran in one state.
    EXPECT_EQ(run(*impl, "local n = 0 for k, v in pairs(kel) do if type(v) == 'function' then n = n + 1 end end"
                         " assert(n == 24, n) assert(kel.plug ~= nil) assert(kel.view == nil) assert(kel.openPlugin == nil)"
                         " kel.exec('inHere = 5') assert(inHere == 5)"),
              "");
}

TEST_F(ScriptPluginApiTest, persistentDataIsOneStoreWithTheEditorsScripts)
{
    auto impl = makeScript(stereoScript(""));
    EXPECT_EQ(run(*impl, "kel.setPersistData('colors', {'red', 'green'})"), "");
    EXPECT_EQ(persisted("colors"), (std::vector<std::string>{"red", "green"}));
}

TEST_F(ScriptPluginApiTest, deserializePluginReturnsAtOnceAndTheWindowThreadRestoresTheStateLater)
{
    // The restore replaces the graph that holds the calling plug-in: it cannot happen inside the call.
    auto impl = makeScript(stereoScript(""));
    ASSERT_EQ(run(*impl, "kel.setPersistData('colors', {'red'}) saved = kel.serializePlugin()"
                         " kel.setPersistData('colors', {'blue'}) kel.deserializePlugin(saved)"
                         " local now = kel.getPersistData('colors') assert(now[1] == 'blue', now[1])"),
              "");
    // Nothing has pumped the window thread's jobs since the call, so a restore that was posted
    // cannot have run yet.
    EXPECT_EQ(persisted("colors"), (std::vector<std::string>{"blue"})) << "the state was restored inside the call";
    EXPECT_TRUE(pumpUntil([&] { return persisted("colors") == std::vector<std::string>{"red"}; }, 3000))
        << "the window thread never restored the saved state";
}

TEST_F(ScriptPluginApiTest, aFailingTickReachesThePluginsLogAndTheTimerGoesOn)
{
    auto impl = makeScript(stereoScript("ticks = 0"));
    // The counter goes up before the error is raised, so failing ticks are counted too. A timer
    // that gave up at its first failure would stay at 1 and never reach 3.
    EXPECT_EQ(run(*impl, "t = kel.addTimer('ticks = ticks + 1 error(\"bad tick\")', 5, 3) t:start()"), "");
    ASSERT_TRUE(pumpUntil([&] { return run(*impl, "assert(ticks == 3)").empty(); }, 5000)) << logText(*impl);
    const std::string log = logText(*impl);
    EXPECT_THAT(log, HasSubstr("[ERROR] timer execution failed: "));
    EXPECT_THAT(log, HasSubstr("bad tick"));
}

TEST_F(ScriptPluginApiTest, theAudioCallbackRefusesAllButExecAndTheVersions)
{
    struct Case {
        const char* mode;
        const char* logged;  // empty: the block runs
    };
    const Case cases[] = {
        {"allowed", ""},
        {"wait", "wait is not available in the audio callback"},
        {"persist", "getPersistData is not available in the audio callback"},
    };
    for (const auto& c : cases) {
        // A new plug-in for each mode keeps one case's failure and log out of the next.
        auto fresh = makeScript(stereoScript(R"(
function lcProcess(n)
    if mode == 'wait' then kel.wait(10)
    elseif mode == 'persist' then kel.getPersistData('x')
    elseif mode == 'allowed' then kel.exec('executed = true') version = kel.getVersionString() .. kel.getBuildHash()
    end
end)"),
                                 std::string(c.mode) + ".lua");
        ASSERT_EQ(run(*fresh, std::string("mode = '") + c.mode + "'"), "");
        block(*fresh, 64);
        if (*c.logged == '\0') {
            // Both globals were set inside the callback and are read after it. The version string
            // and the build hash are joined without a separator.
            EXPECT_EQ(run(*fresh, "assert(executed == true) assert(version == '1.0.727b53dad:6b8b5a5')"), "") << logText(*fresh);
        } else {
            EXPECT_THAT(logText(*fresh), HasSubstr(c.logged)) << c.mode;
        }
    }
}

}  // namespace
