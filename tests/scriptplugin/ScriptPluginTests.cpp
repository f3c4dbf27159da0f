// The script plug-in's start, configuration, callbacks, failures, reload and state, in process.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>

#include "processing/Plugin.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/model/PluginAdapter.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/PluginFactory.h"
#include "scriptplugin/ScriptRig.h"
#include "state/StateRig.h"
#include "vardun/dsp/DefaultMidiEvents.h"

namespace {

using namespace corvane::test;
using kel::processing::LuaImpl;
using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(ScriptRig, configurationProblemsAreLoggedAndLeaveThePluginAsTheySay)
{
    struct Case {
        std::string script;
        std::vector<std::string> lines;
        bool valid;
        int inputs;
        int outputs;
    };
    const std::vector<Case> cases = {
        {"function lcInit() kel.plug:log('init ran') end",
         {"[ERROR] missing gpConfig", "[ERROR] invalid gpConfig.type: \n", "[WARNING] missing gpConfig.numInChannels",
          "[WARNING] missing gpConfig.numOutChannels", "[INFO] init ran"},
         false, 0, 0},
        {"gpConfig = {type = 'other', numInChannels = 1, numOutChannels = 1}", {"[ERROR] invalid gpConfig.type: other"}, false, 1, 1},
        {"gpConfig = {type = 'kel_lua_plugin', numInChannels = 64, numOutChannels = '3'}", {"valid: yes"}, true, 64, 3},
        {"gpConfig = {type = 'kel_lua_plugin', numInChannels = 65, numOutChannels = 2}", {"[ERROR] num input > 64"}, false, 0, 0},
        {"gpConfig = {type = 'kel_lua_plugin', numInChannels = 2, numOutChannels = 65}", {"[ERROR] num size > 64"}, false, 0, 0},
        {"gpConfig = {type = 'kel_lua_plugin', numInChannels = -1, numOutChannels = 2}", {"[ERROR] num input > 64"}, false, 0, 0},
        {"gpConfig = {type = 'kel_lua_plugin', numInChannels = 'x', numOutChannels = 2}", {"numInChannels: 0"}, true, 0, 2},
        {"this is not Lua", {"[ERROR] loading script failed: "}, false, 0, 0},
        {"error('at load')", {"[ERROR] loading script failed: ", "at load"}, false, 0, 0},
    };
    int index = 0;
    for (const auto& c : cases) {
        auto plug = makeScript(c.script, "case" + std::to_string(index++) + ".lua");
        const std::string log = logText(*plug);
        for (const auto& line : c.lines)
            EXPECT_THAT(log, HasSubstr(line)) << c.script;
        EXPECT_EQ(plug->isValid(), c.valid) << c.script << "\n" << log;
        EXPECT_EQ(plug->getNumInputs(), c.inputs) << c.script;
        EXPECT_EQ(plug->getNumOutputs(), c.outputs) << c.script;
    }
}

TEST_F(ScriptRig, theStartListsTheCallbacksAndSumsUp)
{
    auto plug = makeScript(stereoScript("function lcProcess(n) end"));
    const std::string log = logText(*plug);
    EXPECT_THAT(log, HasSubstr("[INFO] script callbacks detected:\n    lcProcess: yes\n    lcProcessMidi: no\n"
                               "    lcSetAudioConfig: no\n    lcInit: no\n    lcOnSave: no\n    lcOnLoad: no\n"));
    EXPECT_THAT(log, HasSubstr("test.lua loaded:"));
    EXPECT_THAT(log, HasSubstr("[INFO] numParameter: 0"));
    EXPECT_THAT(log, HasSubstr("[DESCRIPTION] a test"));
    processing::PluginInfo info;
    plug->fillPluginInfo(info);
    EXPECT_EQ(info.plugin_type, kel::processing::kFormatLua);
    EXPECT_EQ(info.name, "test");
    EXPECT_EQ(info.vendor, "tests");
    EXPECT_TRUE(plug->isLoaded());
    EXPECT_TRUE(plug->isScriptPlugin());
}

TEST_F(ScriptRig, argumentsAfterFourSlashesBecomeArgsOnlyWhenTheWholeTextFits)
{
    const std::string path = write("args.lua", stereoScript("function describe() local t = {} for k, v in pairs(__args or {}) "
                                                            "do t[#t + 1] = k .. '=' .. v end table.sort(t) "
                                                            "return table.concat(t, ' ') end"));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""}, {"////a=1  b=x/y", "a=1 b=x/y"}, {"////a=1 b", ""}, {"////a=1 a=2", "a=2"}, {"//// a=1", ""}};
    for (const auto& [suffix, expected] : cases) {
        auto plug = make(path + suffix);
        EXPECT_TRUE(plug->isValid()) << suffix;
        EXPECT_EQ(plug->getScriptPath(), path);
        EXPECT_EQ(run(*plug, "assert(describe() == '" + expected + "', describe())"), "") << suffix;
    }
    EXPECT_EQ(run(*make(path), "assert(__args == nil)"), "");

    // The factory decides by the file's extension before the arguments.
    auto impl = kel::processing::PluginFactory::instance().create(host, &parameters, path + "////x=1", kel::processing::kFormatUnknown);
    ASSERT_TRUE(impl);
    EXPECT_TRUE(impl->isScriptPlugin());
    EXPECT_EQ(impl->execute("assert(__args.x == '1')"), "");
    impl->close();
}

TEST_F(ScriptRig, aMissingScriptIsNamedByTheNodesErrorText)
{
    auto plug = make((folder / "nowhere.lua").string());
    EXPECT_EQ(plug->getErrorText(), (folder / "nowhere.lua").string() + " not found");
    EXPECT_FALSE(plug->isValid());
}

TEST_F(ScriptRig, anEndlessLoopInTheChunkOrInInitLeavesThePluginInert)
{
    for (const std::string body : {"while true do end", "function lcProcess(n) kel.plug:setChannel(1, {1}) end "
                                                        "function lcInit() while true do end end"}) {
        const auto started = std::chrono::steady_clock::now();
        auto plug = makeScript(stereoScript(body), "loop.lua");
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << body;
        EXPECT_FALSE(plug->isValid()) << body;
        EXPECT_THAT(logText(*plug), HasSubstr("script exceeded its time budget of 2000 ms")) << body;
        block(*plug, 8);
        EXPECT_EQ(outLeft, std::vector<float>(8, 0.0f)) << body;
    }
}

TEST_F(ScriptRig, aFailingBlockIsSilentLoggedOnceAndAFixedScriptReloadsToSound)
{
    const std::string path = write("flaky.lua", stereoScript(R"(
blocks = 0
function lcProcess(n)
    blocks = blocks + 1
    kel.plug:setChannel(1, kel.plug:getChannel(1))
    if blocks == 3 then error('broken on purpose') end
end
)"));
    auto plug = make(path);
    block(*plug, 8);
    EXPECT_EQ(outLeft[0], 0.5f);
    block(*plug, 8);
    block(*plug, 8);
    EXPECT_EQ(outLeft, std::vector<float>(8, 0.0f)) << "what the script wrote before it failed is not kept";
    block(*plug, 8);
    EXPECT_FALSE(plug->isValid());
    EXPECT_EQ(run(*plug, "assert(blocks == 3, blocks)"), "") << "no block after the failure";
    const std::string log = logText(*plug);
    EXPECT_THAT(log, HasSubstr("[ERROR] "));
    EXPECT_EQ(log.find("broken on purpose"), log.rfind("broken on purpose")) << "once";
    EXPECT_THAT(plug->getErrorText(), HasSubstr("broken on purpose"));

    write("flaky.lua", stereoScript("function lcProcess(n) kel.plug:setChannel(1, kel.plug:getChannel(1)) end"));
    plug->reload();
    EXPECT_TRUE(plug->isValid());
    EXPECT_EQ(plug->getErrorText(), "");
    block(*plug, 8);
    EXPECT_EQ(outLeft[7], 0.5f);
}

TEST_F(ScriptRig, aReloadWithOtherCountsLeavesThePluginInertForGood)
{
    const std::string path = write("counts.lua", stereoScript("gpParameterSetup = {a = 1}\nfunction lcProcess(n) end"));
    auto plug = make(path);
    ASSERT_EQ(parameters.size(), 1u);
    const auto parameter = parameters[0];
    write("counts.lua", stereoScript("gpParameterSetup = {a = 1, b = 2}\nfunction lcProcess(n) end"));
    plug->reload();
    EXPECT_FALSE(plug->isValid());
    EXPECT_THAT(logText(*plug), HasSubstr("[ERROR] i/o,parameter cofiguration changed, please remove and re-add"));
    ASSERT_EQ(parameters.size(), 1u) << "the node's parameters are untouched";
    EXPECT_EQ(parameters[0], parameter);
    write("counts.lua", stereoScript("gpParameterSetup = {a = 1}\nfunction lcProcess(n) end"));
    plug->reload();
    EXPECT_FALSE(plug->isValid()) << "no reload after a changed configuration";
}

TEST_F(ScriptRig, aRenamedParameterKeepsItsPlaceAndGainsASecondEntry)
{
    const std::string path = write("rename.lua", stereoScript("gpParameterSetup = {a = 1}"));
    auto plug = make(path);
    write("rename.lua", stereoScript("gpParameterSetup = {z = 4}"));
    plug->reload();
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters[0]->getName(), "a");
    EXPECT_EQ(parameters[0]->getValue(), 4.0f);
    EXPECT_EQ(run(*plug, "assert(kel.plug:getParameterValue('z') == 4 and kel.plug:getParameterValue('a') == 4)"), "");
}

TEST_F(ScriptRig, midiListsArriveAsTablesOfEvents)
{
    auto plug = makeScript(stereoScript(R"(
got = {}
function lcProcessMidi(events, count)
    local parts = {count}
    for i = 1, count do parts[#parts + 1] = events[i].deltaFrames .. ':' .. table.concat(events[i].data, ',') end
    got[#got + 1] = table.concat(parts, ' ')
end
)"));
    auto events = vardun::dsp::DefaultMidiEvents::create();
    {
        processing::AudioThread::Scope audio;
        plug->processMidi(events);
        const std::uint8_t note[] = {0x90, 60, 100};
        events->add(note, 3, 7);
        plug->processMidi(events);
    }
    EXPECT_EQ(run(*plug, "assert(got[1] == '0' and got[2] == '1 7:144,60,100', table.concat(got, '|'))"), "");
}

TEST_F(ScriptRig, theStateCarriesTheUserDataAndTheOlderFormIsRead)
{
    const std::string script = stereoScript(R"(
loaded = 0
function lcOnSave() error('save hook broke') end
function lcOnLoad() loaded = loaded + 1 end
)");
    auto first = makeScript(script, "first.lua");
    ASSERT_EQ(run(*first, "kel.plug:setPersistUserData('notes', {'do', 're'})"), "");
    const std::string state = first->getStateText();
    EXPECT_TRUE(first->isValid()) << "a failing lcOnSave is ignored";

    auto second = makeScript(script, "second.lua");
    second->setStateText(state);
    EXPECT_EQ(run(*second, "local t = kel.plug:getPersistUserData('notes'); assert(t[1] == 'do' and t[2] == 're' and loaded == 1)"), "");

    second->setStateText("22 serialization::archive 19 this is not a state");
    EXPECT_EQ(run(*second, "assert(#kel.plug:getPersistUserData('notes') == 2 and loaded == 2)"), "")
        << "a text of neither form leaves the data; lcOnLoad still runs";

    std::ostringstream older;
    {
        boost::archive::text_oarchive archive(older);
        const std::multimap<std::string, std::string> pairs{{"k", "one"}, {"k", "two"}};
        archive << pairs;
    }
    second->setStateText(older.str());
    EXPECT_EQ(run(*second, "local t = kel.plug:getPersistUserData('k'); assert(t[1] == 'one' and t[2] == 'two'); "
                           "assert(#kel.plug:getPersistUserData('notes') == 0)"),
              "");
}

TEST_F(ScriptRig, theLogKeepsAboutFiveHundredLines)
{
    auto plug = makeScript(stereoScript(""));
    ASSERT_EQ(run(*plug, "for i = 1, 600 do kel.plug:log('line', i) end"), "");
    const auto lines = plug->getLog().lines();
    EXPECT_LE(lines.size(), 501u);
    EXPECT_GT(lines.size(), 250u);
    EXPECT_THAT(lines.back(), HasSubstr("line 600 "));
    std::vector<std::string> replayed;
    plug->getLog().setListener([&](const std::string& line) { replayed.push_back(line); });
    EXPECT_EQ(replayed, lines) << "a new listener gets the kept lines in order";
    plug->getLog().setListener({});
}

}  // namespace

namespace {

TEST_F(ScriptRig, aChunkKeepsTheScriptsParametersAndPersistentData)
{
    const std::string path = write("kept.lua", stereoScript(kLeftGainBody));
    auto original = makeStatePlug();
    auto controller = original->getModelController();
    auto processor = controller->createProcessor("kel.processing.lua.Plugin('" + path + "')", false);
    controller->connectNodes(controller->getEntry(0), processor->getInput(0));
    controller->connectNodes(processor->getOutput(0), controller->getExit(0));
    auto* adapter = dynamic_cast<kel::processing::PluginAdapter*>(processor.get());
    ASSERT_TRUE(adapter && adapter->getPlugin());
    auto* node = dynamic_cast<kel::processing::Plugin*>(adapter->getPlugin());
    ASSERT_TRUE(node && node->getNumParameters() == 1);
    node->getParameter(0)->setValue(0.25f);
    node->getImpl()->execute("kel.plug:setPersistUserData('notes', {'kept'})");
    EXPECT_FLOAT_EQ(render(*original, 2, 0.5f).back(), 0.125f);

    auto copy = makeStatePlug();
    ASSERT_GT(load(*copy, chunkOf(*original)), 0);
    EXPECT_FLOAT_EQ(render(*copy, 2, 0.5f).back(), 0.125f) << "the gain came back";
    for (const auto& object : copy->getGraph()->getOwnedObjects())
        if (auto plugin = std::dynamic_pointer_cast<kel::processing::Plugin>(object))
            EXPECT_EQ(plugin->getImpl()->execute("assert(kel.plug:getPersistUserData('notes')[1] == 'kept')"), "");
}

}  // namespace
