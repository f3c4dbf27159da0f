// Bridged plug-ins against the real bridge program: the same samples as in process, shared bridge,
// parameters, state, rate changes, the failures of starting and loading, and a bridge that dies.

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "bridge/BridgeTestSupport.h"
#include "processing/Plugin.h"
#include "processing/hosting/APluginImpl.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "processing/interprocess/PluginSession.h"
#include "processing/interprocess/ShmCom.h"
#include "processing/model/ModelFactory.h"
#include "processing/model/PluginAdapter.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/BridgedPlugin.h"
#include "processing/pluginTypes/PluginFactory.h"
#include "support/FakeHostInfo.h"
#include "support/Pump.h"
#include "support/SessionRegions.h"
#include "vardun/dsp/DefaultMidiEvents.h"

namespace {

namespace fs = std::filesystem;
using corvane::test::waitFor;
using kel::processing::APluginImpl;
using kel::processing::BridgedPlugin;
using kel::processing::PluginFactory;
using kel::processing::interprocess::BridgeSessionManager;

const std::string kEq = "/usr/lib/vst/3BandEQ-vst.so";
const std::string kKars = "/usr/lib/vst/Kars-vst.so";
constexpr int kBlock = 512;

BridgeSessionManager& manager() { return BridgeSessionManager::Instance(); }

// Session regions this process takes part in: other processes' regions are not the test's.
std::vector<std::string> shmNames(const std::string& prefix) { return corvane::test::regionsOfThisProcess(prefix); }

bool regionExists(const std::string& name) { return fs::exists(kel::processing::interprocess::regionPath(name)); }

std::vector<std::string> commandLine(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(in, argument, '\0'))
        arguments.push_back(argument);
    return arguments;
}

/// Ends the bridge the test started, within a bound, so no process and no region outlives it.
void endBridge()
{
    const int pid = manager().getBridgePid();
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        EXPECT_TRUE(waitFor([] { return manager().getBridgePid() == 0; })) << "bridge " << pid << " not reaped";
    }
}

class Bridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kEq) || !fs::exists(kKars))
            GTEST_SKIP() << "dpf-plugins-vst not installed";
        manager().setProgramPath(CORVANE_BRIDGE_PROGRAM);
        ::setenv("CORVANE_BRIDGE_MODULES", (kEq + ":" + kKars + ":/tmp/corvane-no-such-module.so").c_str(), 1);
        host = std::make_shared<corvane::test::FakeHostInfo>(48000.0f, kBlock);
        regionsBefore = corvane::test::sessionRegions();
    }
    void TearDown() override
    {
        endBridge();
        ::unsetenv("CORVANE_BRIDGE_MODULES");
        ::unsetenv("CORVANE_BRIDGE_IDLE_SECONDS");
        manager().setProgramPath({});
        corvane::test::RegionsLeft left(regionsBefore);
        EXPECT_TRUE(waitFor([&left] { return left.gone(); })) << "regions left in /dev/shm: " << left.names();
    }

    std::shared_ptr<APluginImpl> make(const std::string& location, PluginFactory::ParameterList& parameters)
    {
        // Closed when the test lets go of it, as a node closes its plug-in (an in-process one is
        // freed by its effClose).
        auto plugin = PluginFactory::instance().create(host, &parameters, location, 0);
        if (!plugin)
            return plugin;
        APluginImpl* raw = plugin.get();
        return std::shared_ptr<APluginImpl>(raw, [owner = std::move(plugin)](APluginImpl* p) mutable {
            try {
                p->close();
            } catch (const std::exception&) {
                // a plug-in whose bridge ended may refuse the close; it goes all the same
            }
            owner.reset();
        });
    }

    /// The plug-in at `location` twice, started: in this process, and in the bridge (the test hook
    /// naming `module`).
    std::pair<std::shared_ptr<APluginImpl>, std::shared_ptr<APluginImpl>> startBothWays(
        const std::string& location, const std::string& module, PluginFactory::ParameterList& directParameters,
        PluginFactory::ParameterList& bridgedParameters)
    {
        ::unsetenv("CORVANE_BRIDGE_MODULES");
        auto direct = make(location, directParameters);
        ::setenv("CORVANE_BRIDGE_MODULES", module.c_str(), 1);
        auto bridged = make(location, bridgedParameters);
        EXPECT_FALSE(direct->isBridged());
        EXPECT_TRUE(bridged->isBridged());
        start(*direct);
        start(*bridged);
        return {direct, bridged};
    }

    /// The plug-in's state, copied out of the plug-in's buffer.
    static std::vector<std::uint8_t> stateOf(APluginImpl& plugin)
    {
        const auto state = plugin.getState();
        const auto* bytes = static_cast<const std::uint8_t*>(state.data);
        return state.size > 0 && bytes != nullptr ? std::vector<std::uint8_t>(bytes, bytes + state.size)
                                                   : std::vector<std::uint8_t>();
    }

    /// The hanging test plug-in, bridged and started, its slow block as CORVANE_TEST_SLOW_BLOCK
    /// names it ("block:periods", -1 for never).
    std::shared_ptr<APluginImpl> startHanging(const char* slowBlock, PluginFactory::ParameterList& parameters)
    {
        const std::string hang = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingHang.so";
        ::setenv("CORVANE_TEST_SLOW_BLOCK", slowBlock, 1);
        ::setenv("CORVANE_BRIDGE_MODULES", hang.c_str(), 1);
        auto bridged = make(hang, parameters);
        ::unsetenv("CORVANE_TEST_SLOW_BLOCK");
        start(*bridged);
        return bridged;
    }

    static void start(APluginImpl& plugin)
    {
        plugin.open();
        plugin.setAudioConfig();
        plugin.getNumInputs();
        plugin.getNumOutputs();
        plugin.resume();
    }

    /// Runs `blocks` blocks of a 440 Hz sine through a 2-in/2-out plug-in; the concatenated left output.
    static std::vector<float> run(APluginImpl& plugin, int blocks, int frames = kBlock)
    {
        const auto n = static_cast<std::size_t>(frames);
        std::vector<float> left(n), right(n), outL(n), outR(n), all;
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < frames; ++i)
                left[std::size_t(i)] = right[std::size_t(i)] =
                    0.5f * std::sin(2.0f * 3.14159265f * 440.0f * float(b * frames + i) / 48000.0f);
            std::fill(outL.begin(), outL.end(), 0.0f);
            std::fill(outR.begin(), outR.end(), 0.0f);
            float* in[2] = {left.data(), right.data()};
            float* out[2] = {outL.data(), outR.data()};
            plugin.process(in, out, frames);
            all.insert(all.end(), outL.begin(), outL.end());
        }
        return all;
    }

    std::shared_ptr<corvane::test::FakeHostInfo> host;
    std::set<std::string> regionsBefore;  // the user's session regions when the test began
};

TEST_F(Bridge, aBridgedEqualizerSoundsAsInProcessAndDescribesItself)
{
    PluginFactory::ParameterList directParameters, bridgedParameters;
    ::unsetenv("CORVANE_BRIDGE_MODULES");
    auto direct = make(kEq, directParameters);
    ::setenv("CORVANE_BRIDGE_MODULES", kEq.c_str(), 1);
    auto bridged = make(kEq, bridgedParameters);
    ASSERT_FALSE(direct->isBridged());
    ASSERT_TRUE(bridged->isBridged());
    EXPECT_FALSE(bridged->isLoaded());
    EXPECT_EQ(bridged->getLatency(), 0);
    EXPECT_EQ(bridged->getNumPrograms(), 0);
    EXPECT_EQ(bridged->getProgram(), 0);

    // One bridge, started with the session's name alone; the region was there first.
    const int pid = manager().getBridgePid();
    ASSERT_GT(pid, 0);
    const auto arguments = commandLine(pid);
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[1].rfind("bs-", 0), 0u);
    EXPECT_EQ(arguments[1].size(), 39u);
    EXPECT_EQ(shmNames(arguments[1]).size(), 1u);
    // The system's name carries the user: another user's processes never meet ours.
    EXPECT_TRUE(fs::exists("/dev/shm/" + arguments[1] + "-" + std::to_string(::geteuid())));

    start(*direct);
    start(*bridged);
    EXPECT_EQ(bridged->getNumInputs(), 2);
    EXPECT_EQ(bridged->getNumOutputs(), 2);
    EXPECT_EQ(run(*direct, 8), run(*bridged, 8));

    const auto directInfo = direct->getPluginInfo();
    const auto bridgedInfo = bridged->getPluginInfo();
    EXPECT_EQ(bridgedInfo.name, directInfo.name);
    EXPECT_EQ(bridgedInfo.vendor, directInfo.vendor);
    EXPECT_EQ(bridgedInfo.uidX, directInfo.uidX);
    EXPECT_EQ(bridgedInfo.plugin_type, 1);
    EXPECT_EQ(bridgedInfo.is_synth, 0);

    // The bridge's parameters mirrored with their texts; a change goes there and its text comes back.
    ASSERT_EQ(bridgedParameters.size(), directParameters.size());
    ASSERT_FALSE(bridgedParameters.empty());
    for (std::size_t i = 0; i < bridgedParameters.size(); ++i) {
        EXPECT_EQ(bridgedParameters[i]->getName(), directParameters[i]->getName());
        EXPECT_FLOAT_EQ(bridgedParameters[i]->getValue(), directParameters[i]->getValue());
        EXPECT_EQ(bridgedParameters[i]->getDisplay(), directParameters[i]->getDisplay());
    }
    directParameters[0]->setValue(0.1f);
    bridgedParameters[0]->setValue(0.1f);
    EXPECT_EQ(bridgedParameters[0]->getDisplayText(), directParameters[0]->getDisplay());
    EXPECT_EQ(run(*direct, 4), run(*bridged, 4));

    // A second bridged plug-in shares the bridge with a session of its own.
    PluginFactory::ParameterList secondParameters;
    auto second = make(kEq, secondParameters);
    EXPECT_EQ(manager().getBridgePid(), pid);
    EXPECT_EQ(shmNames("ps-").size(), 2u);
    second.reset();
    EXPECT_TRUE(waitFor([] { return shmNames("ps-").size() == 1; })) << "the dropped session's region stayed";
    bridged->suspend();
    bridged->close();
}

TEST_F(Bridge, aBridgedInstrumentPlaysTheHostsNote)
{
    PluginFactory::ParameterList parameters;
    auto kars = make(kKars, parameters);
    start(*kars);
    ASSERT_TRUE(kars->acceptsMidi());
    EXPECT_EQ(kars->getNumInputs(), 0);
    const auto quiet = run(*kars, 4);
    EXPECT_EQ(*std::max_element(quiet.begin(), quiet.end()), 0.0f);
    auto note = vardun::dsp::DefaultMidiEvents::create();
    const std::uint8_t noteOn[3] = {0x90, 60, 100};
    note->add(noteOn, 3, 10);
    kars->processMidi(note);
    const auto played = run(*kars, 8);
    EXPECT_GT(*std::max_element(played.begin(), played.end()), 0.01f);
    EXPECT_TRUE(kars->getErrorText().empty()) << kars->getErrorText();
    // An empty list sends nothing and breaks nothing.
    kars->processMidi(vardun::dsp::DefaultMidiEvents::create());
    run(*kars, 1);
    EXPECT_TRUE(kars->getErrorText().empty());
}

TEST_F(Bridge, stateAndAudioSetupReachTheBridge)
{
    // A plug-in that keeps its state in a chunk ("p0=..;p1=..").
    const std::string chunked = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingTest.so";
    ::setenv("CORVANE_BRIDGE_MODULES", (kEq + ":" + chunked).c_str(), 1);
    PluginFactory::ParameterList parameters, restoredParameters;
    auto bridged = make(chunked, parameters);
    start(*bridged);
    ASSERT_GE(parameters.size(), 2u);
    parameters[1]->setValue(0.25f);
    const auto saved = stateOf(*bridged);
    ASSERT_FALSE(saved.empty());

    auto restored = make(chunked, restoredParameters);
    start(*restored);
    restored->setState(int(saved.size()), saved.data());
    EXPECT_EQ(stateOf(*restored), saved);
    // A state of 0 bytes changes nothing there.
    restored->setState(0, nullptr);
    EXPECT_EQ(stateOf(*restored), saved);
    EXPECT_FLOAT_EQ(restoredParameters[1]->getValue(), 0.25f) << "the mirror was built before the state";

    // A new rate and a longer block: the bridge applies them; the longer block runs as sub-blocks.
    PluginFactory::ParameterList eqParameters;
    auto eq = make(kEq, eqParameters);
    start(*eq);
    host->setSampleRate(44100.0f);
    host->setBlockSize(2048);
    eq->suspend();  // as the node changes the set-up
    eq->setAudioConfig();
    eq->resume();
    // Sample for sample what an equalizer made at the new rate gives: its filters follow the rate.
    ::unsetenv("CORVANE_BRIDGE_MODULES");
    PluginFactory::ParameterList directParameters;
    auto direct = make(kEq, directParameters);
    start(*direct);
    const auto out = run(*eq, 2, 2048);
    EXPECT_EQ(out, run(*direct, 2, 2048));
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.01f);
    EXPECT_TRUE(eq->getErrorText().empty()) << eq->getErrorText();
    // A host without a rate yet: the bridged plug-in gets the hosted default, never 0.
    host->setSampleRate(0.0f);
    EXPECT_NO_THROW(eq->setAudioConfig());
}

TEST_F(Bridge, anEditTheBridgedPluginReportsWronglyIsReadBackAsInProcess)
{
    // A plug-in without a chunk whose edits (made here by a note, as its editor would) are reported
    // on a scale of its own, or before the plug-in takes them: what is saved is its parameters.
    const std::string chunkless = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingChunkless.so";
    for (const char* report : {"own", "early"}) {
        SCOPED_TRACE(report);
        ::setenv("CORVANE_TEST_NOTE_EDITS", report, 1);
        PluginFactory::ParameterList bridgedParameters, directParameters;
        auto [direct, bridged] = startBothWays(chunkless, chunkless, directParameters, bridgedParameters);
        auto note = vardun::dsp::DefaultMidiEvents::create();
        const std::uint8_t noteOn[3] = {0x90, 48, 100};  // the gain to 48 / 128 = 0.375
        note->add(noteOn, 3, 0);
        for (auto* plugin : {bridged.get(), direct.get()}) {
            plugin->processMidi(note);
            run(*plugin, 1);
        }
        // Read back as a save does, at once: no notice needs to have arrived.
        bridged->syncParameters();
        direct->syncParameters();
        EXPECT_FLOAT_EQ(directParameters[0]->getValue(), 0.375f);
        EXPECT_FLOAT_EQ(bridgedParameters[0]->getValue(), 0.375f);
        EXPECT_EQ(bridgedParameters[0]->getDisplay(), directParameters[0]->getDisplay());
        EXPECT_EQ(bridgedParameters[0]->getDisplay(), "0.375") << "text and value disagree";
        // Notices of the edit that come in later change nothing.
        corvane::test::pumpFor(200);
        EXPECT_FLOAT_EQ(bridgedParameters[0]->getValue(), 0.375f);
        EXPECT_EQ(bridgedParameters[0]->getDisplay(), "0.375");
        EXPECT_EQ(run(*bridged, 2), run(*direct, 2));
        bridged.reset();
        endBridge();  // the next case's bridge starts with the next report
    }
    ::unsetenv("CORVANE_TEST_NOTE_EDITS");
}

TEST_F(Bridge, aBridgedVst3ParametersFlagsAndProgramsAreAsInProcess)
{
    const std::string programs = std::string(CORVANE_TEST_PLUGIN_DIR) + "/programs.vst3";
    PluginFactory::ParameterList directParameters, bridgedParameters;
    const auto [direct, bridged] = startBothWays(programs, programs, directParameters, bridgedParameters);
    ASSERT_EQ(bridgedParameters.size(), directParameters.size());
    for (std::size_t i = 0; i < directParameters.size(); ++i) {
        SCOPED_TRACE(directParameters[i]->getName());
        EXPECT_EQ(bridgedParameters[i]->isHidden(), directParameters[i]->isHidden());
        EXPECT_EQ(bridgedParameters[i]->isReadOnly(), directParameters[i]->isReadOnly());
        EXPECT_EQ(bridgedParameters[i]->getSteps(), directParameters[i]->getSteps());
    }
    // "Sample Rate" (1) refuses a value; "Current Program" (2) chooses "Full" and "Level" (3) follows.
    const float rate = bridgedParameters[1]->getValue();
    bridgedParameters[1]->setValue(0.6f);
    EXPECT_FLOAT_EQ(bridgedParameters[1]->getValue(), rate);
    for (auto* parameters : {&bridgedParameters, &directParameters})
        (*parameters)[2]->setValue(1.0f);
    EXPECT_EQ(run(*bridged, 2), run(*direct, 2));
    bridged->syncParameters();
    EXPECT_FLOAT_EQ(bridgedParameters[3]->getValue(), 1.0f);
    EXPECT_EQ(bridgedParameters[2]->getDisplay(), "Full");
}

TEST_F(Bridge, aBridgedPluginRefusingItsStateGivesItsOwnReasonAsInProcess)
{
    const std::string bundle = std::string(CORVANE_TEST_PLUGIN_DIR) + "/strictRefusesState.vst3";
    const std::string location = bundle + "@436F7276537472696374000000000001";
    PluginFactory::ParameterList directParameters, bridgedParameters;
    const auto [direct, bridged] = startBothWays(location, bundle, directParameters, bridgedParameters);
    const auto state = stateOf(*direct);
    ASSERT_FALSE(state.empty());
    const auto refusal = [&state](APluginImpl& plugin) -> std::string {
        try {
            plugin.setState(int(state.size()), state.data());
        } catch (const std::exception& error) {
            return error.what();
        }
        return "(taken)";
    };
    const std::string inProcess = refusal(*direct);
    ASSERT_NE(inProcess, "(taken)");
    EXPECT_EQ(refusal(*bridged), inProcess);
    // The session goes on: the refusal was an answer, not a failed request.
    EXPECT_TRUE(bridged->getErrorText().empty()) << bridged->getErrorText();
    EXPECT_FALSE(stateOf(*bridged).empty());
}

TEST_F(Bridge, failuresOfStartingAndLoadingAreNamed)
{
    PluginFactory::ParameterList parameters;
    auto expectText = [&](const std::string& location, const std::string& text) {
        try {
            make(location, parameters);
            ADD_FAILURE() << location << " made a plug-in";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), text);
        }
    };
    const std::string missing = fs::temp_directory_path() / "corvane-no-bridge-here";
    manager().setProgramPath(missing);
    expectText(kEq, missing + " not found.");
    EXPECT_EQ(manager().getBridgePid(), 0);

    manager().setProgramPath(CORVANE_BRIDGE_PROGRAM);
    expectText("/tmp/corvane-no-such-module.so",
               "establishing bridge session failed: couldn't access: /tmp/corvane-no-such-module.so");
    // A host without a rate yet is no illegal set-up for the bridge: it gets the hosted default.
    host->setSampleRate(0.0f);
    EXPECT_NO_THROW(make(kEq, parameters));

    // In the bridge program a module of another processor stays refused, and no bridge starts.
    endBridge();
    manager().setRecursionGuard(true);
    const std::string arm = fs::temp_directory_path() / ("corvane-arm-" + std::to_string(::getpid()) + ".so");
    {
        std::ofstream out(arm, std::ios::binary);
        unsigned char header[64] = {0x7f, 'E', 'L', 'F', 2, 1, 1};
        header[18] = 183;  // e_machine: aarch64
        out.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    ::setenv("CORVANE_BRIDGE_MODULES", arm.c_str(), 1);
    expectText(arm, "bridge: unsupportet architecture.");
    fs::remove(arm);
    try {
        manager().getClient();
        ADD_FAILURE() << "a bridge started with the guard set";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "bridge recursion error.");
    }
    manager().setRecursionGuard(false);
}

TEST_F(Bridge, aCrashedBridgeSilencesItsPluginsOnlyAndTheNextStartsANewOne)
{
    PluginFactory::ParameterList directParameters, bridgedParameters;
    ::unsetenv("CORVANE_BRIDGE_MODULES");
    auto direct = make(kEq, directParameters);
    ::setenv("CORVANE_BRIDGE_MODULES", kEq.c_str(), 1);
    auto bridged = make(kEq, bridgedParameters);
    start(*direct);
    start(*bridged);
    ASSERT_EQ(run(*direct, 2), run(*bridged, 2));
    const int pid = manager().getBridgePid();
    const auto names = shmNames("ps-");
    const auto bridgeName = commandLine(pid).at(1);

    ::kill(pid, SIGKILL);  // a signal no sanitizer in the bridge can catch
    ASSERT_TRUE(waitFor([] { return manager().getBridgePid() == 0; })) << "the bridge's end was not seen";
    // Every block now silent at once, the error says how the bridge ended; the direct one sounds on.
    const auto began = std::chrono::steady_clock::now();
    const auto silent = run(*bridged, 4);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(100));
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(bridged->getErrorText(), "bridge program ended: signal 9");
    const auto sounding = run(*direct, 2);
    EXPECT_GT(*std::max_element(sounding.begin(), sounding.end()), 0.01f);
    // Requests fail at once instead of after their time-outs.
    EXPECT_ANY_THROW(bridged->hasEditor());
    bridged.reset();  // sends nothing: no new bridge for it
    EXPECT_EQ(manager().getBridgePid(), 0);
    // The dead bridge's names are removed by the thread that saw it end.
    for (const auto& name : names)
        EXPECT_TRUE(waitFor([&] { return !regionExists(name); })) << name;
    EXPECT_TRUE(waitFor([&] { return !regionExists(bridgeName); })) << bridgeName;

    PluginFactory::ParameterList nextParameters;
    auto next = make(kEq, nextParameters);
    EXPECT_GT(manager().getBridgePid(), 0);
    EXPECT_NE(manager().getBridgePid(), pid);
    start(*next);
    const auto again = run(*next, 2);
    EXPECT_GT(*std::max_element(again.begin(), again.end()), 0.01f);
}

// A slow block takes the time it needs, as in process: three block periods late, not silent.
TEST_F(Bridge, aBlockThatTakesThreeBlockPeriodsIsLateNotSilent)
{
    const std::string slow = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingHang.so";
    ::setenv("CORVANE_TEST_SLOW_BLOCK", "4:3", 1);  // block 4 of each process sleeps 3 periods
    PluginFactory::ParameterList directParameters, bridgedParameters;
    auto direct = make(slow, directParameters);
    ::setenv("CORVANE_BRIDGE_MODULES", slow.c_str(), 1);
    auto bridged = make(slow, bridgedParameters);
    ::unsetenv("CORVANE_TEST_SLOW_BLOCK");
    ASSERT_TRUE(bridged->isBridged());
    start(*direct);
    start(*bridged);
    const auto expected = run(*direct, 10);
    ASSERT_GT(*std::max_element(expected.begin(), expected.end()), 0.1f);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(run(*bridged, 10), expected) << bridged->getErrorText();
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(3 * kBlock * 1000 / 48000))
        << "the slow block was not slow";
    EXPECT_EQ(static_cast<BridgedPlugin&>(*bridged).getLostBlocks(), 0u);
    EXPECT_EQ(bridged->getErrorText(), "");
}

// A plug-in that never comes back from a block: that block waits its bound once and is silent; the
// blocks after it do not wait for it and are silent too, counted; the host goes on.
TEST_F(Bridge, aBlockNeverAnsweredCostsOneBoundedWaitThenSilenceAndTheHostGoesOn)
{
    PluginFactory::ParameterList parameters;
    auto bridged = startHanging("3:-1", parameters);  // block 3 never returns
    auto& plugin = static_cast<BridgedPlugin&>(*bridged);
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::duration> took;
    std::vector<float> peaks;
    for (int b = 0; b < 10; ++b) {
        const auto begin = Clock::now();
        const auto out = run(*bridged, 1);
        took.push_back(Clock::now() - begin);
        peaks.push_back(*std::max_element(out.begin(), out.end()));
    }
    for (int b = 0; b < 3; ++b)
        EXPECT_GT(peaks[std::size_t(b)], 0.1f) << "block " << b;
    EXPECT_GE(took[3], std::chrono::milliseconds(BridgedPlugin::kProcessWaitMs)) << "the stuck block did not wait";
    EXPECT_LT(took[3], std::chrono::milliseconds(BridgedPlugin::kProcessWaitMs + 1500)) << "the wait was not bounded";
    for (int b = 3; b < 10; ++b) {
        EXPECT_EQ(peaks[std::size_t(b)], 0.0f) << "block " << b;
        if (b > 3)
            EXPECT_LT(took[std::size_t(b)], std::chrono::milliseconds(100)) << "block " << b << " waited for the stuck one";
    }
    EXPECT_EQ(plugin.getLostBlocks(), 7u);
    EXPECT_NE(bridged->getErrorText().find("within 1000 ms: 7 block(s) silent"), std::string::npos)
        << bridged->getErrorText();
    endBridge();  // the plug-in never comes back: its bridge goes before the session is dropped
}

// A plug-in dropped while its block never came back: its bridge is killed, and the bridge's regions
// go as it is killed, not later when its end is seen: the process may end first (a host that
// renders to a file and exits), and nobody else would remove them.
TEST_F(Bridge, aStuckPluginDroppedTakesItsBridgesRegionsAwayAtOnce)
{
    PluginFactory::ParameterList parameters;
    auto bridged = startHanging("1:-1", parameters);  // block 1 never returns
    run(*bridged, 3);
    const int pid = manager().getBridgePid();
    ASSERT_GT(pid, 0);
    const auto names = shmNames("ps-");
    ASSERT_FALSE(names.empty());
    bridged.reset();
    for (const auto& name : names)
        EXPECT_FALSE(regionExists(name)) << name << " was still there when the stuck plug-in was dropped";
    EXPECT_TRUE(waitFor([pid] { return ::kill(pid, 0) != 0 || manager().getBridgePid() != pid; }))
        << "the stuck bridge " << pid << " was not ended";
}

}  // namespace

namespace {

TEST_F(Bridge, anIdleBridgeAnnouncesItsEndAndTheNextPluginStartsANewOne)
{
    // The bridge inherits the shortened idle time from this process's environment.
    ::setenv("CORVANE_BRIDGE_IDLE_SECONDS", "1", 1);
    PluginFactory::ParameterList parameters;
    auto bridged = make(kEq, parameters);
    start(*bridged);
    const int pid = manager().getBridgePid();
    ASSERT_GT(pid, 0);
    const auto bridgeName = commandLine(pid).at(1);
    bridged.reset();  // the bridge's table is empty from now on

    // It tells the plug-in side and ends on its own; the manager forgets it and its regions go.
    EXPECT_TRUE(waitFor([] { return manager().getBridgePid() == 0; }, std::chrono::seconds(8)))
        << "the idle bridge was not forgotten";
    EXPECT_TRUE(waitFor([pid] { return ::kill(pid, 0) != 0; })) << "the idle bridge " << pid << " still runs";
    EXPECT_TRUE(waitFor([&] { return !regionExists(bridgeName); })) << bridgeName;
    corvane::test::RegionsLeft left(regionsBefore);
    EXPECT_TRUE(waitFor([&left] { return left.gone(); })) << "regions left: " << left.names();
    ::unsetenv("CORVANE_BRIDGE_IDLE_SECONDS");

    PluginFactory::ParameterList nextParameters;
    auto next = make(kEq, nextParameters);
    const int nextPid = manager().getBridgePid();
    EXPECT_GT(nextPid, 0);
    EXPECT_NE(nextPid, pid);
    EXPECT_NE(commandLine(nextPid).at(1), bridgeName);
    start(*next);
    const auto out = run(*next, 2);
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.01f);
}

}  // namespace

namespace {

TEST_F(Bridge, aBridgedNodeIsNamedSoAndReportsItsBridgesEnd)
{
    // Through the circuit's own path: a plug-in node made by the model factory, seen through its adapter.
    using kel::processing::ModelFactory;
    using kel::processing::Plugin;
    using kel::processing::PluginAdapter;
    const std::string address = "kel.processing.vst2x.Plugin('" + kEq + "')";
    ::unsetenv("CORVANE_BRIDGE_MODULES");
    auto direct = ModelFactory::instance().createPlugin<Plugin>(address, host);
    ::setenv("CORVANE_BRIDGE_MODULES", kEq.c_str(), 1);
    auto bridged = ModelFactory::instance().createPlugin<Plugin>(address, host);
    auto directAdapter = PluginAdapter::create();
    directAdapter->setProcessor(direct);
    auto bridgedAdapter = PluginAdapter::create();
    bridgedAdapter->setProcessor(bridged);
    ASSERT_FALSE(directAdapter->getName().empty());
    EXPECT_FALSE(directAdapter->isBridged());
    EXPECT_TRUE(bridgedAdapter->isBridged());
    EXPECT_EQ(bridgedAdapter->getName(), directAdapter->getName() + " - bridged");
    EXPECT_EQ(bridged->getText(), "");

    const int pid = manager().getBridgePid();
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(waitFor([] { return manager().getBridgePid() == 0; }));
    bridged->process(kBlock);  // the audio thread only notes the end; the text is made here
    EXPECT_EQ(bridged->getText(), "bridge program ended: signal 9");
}

}  // namespace

namespace {

TEST_F(Bridge, aPluginDyingOfSigsegvSilencesOnlyItsNodeAndNamesTheSignal)
{
    // The crash module dies in its 50th block, bridged, beside an equalizer in this process.
    const std::string crash = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingCrash.so";
    ::setenv("CORVANE_BRIDGE_MODULES", crash.c_str(), 1);
    PluginFactory::ParameterList crashParameters, eqParameters;
    auto crashing = make(crash, crashParameters);
    auto eq = make(kEq, eqParameters);
    ASSERT_TRUE(crashing->isBridged());
    ASSERT_FALSE(eq->isBridged());
    start(*crashing);
    start(*eq);
    const int pid = manager().getBridgePid();
    const auto names = shmNames("ps-");

    const auto before = run(*crashing, 49);
    EXPECT_GT(*std::max_element(before.begin(), before.end()), 0.01f);
    run(*crashing, 1);  // the 50th: the bridge dies in it
    ASSERT_TRUE(waitFor([] { return manager().getBridgePid() == 0; })) << "the bridge's end was not seen";
    const auto after = run(*crashing, 4);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(crashing->getErrorText(), "bridge program ended: signal 11");
    const auto sounding = run(*eq, 4);
    EXPECT_GT(*std::max_element(sounding.begin(), sounding.end()), 0.01f);
    EXPECT_TRUE(eq->getErrorText().empty());
    for (const auto& name : names)
        EXPECT_TRUE(waitFor([&] { return !regionExists(name); })) << name;
    EXPECT_NE(pid, 0);
}

}  // namespace

namespace {

TEST_F(Bridge, aBridgedVst3BundleSoundsKeepsItsParametersAndItsState)
{
    const std::string gain = std::string(CORVANE_TEST_PLUGIN_DIR) + "/gain.vst3";
    PluginFactory::ParameterList directParameters, bridgedParameters, restoredParameters;
    const auto [direct, bridged] = startBothWays(gain, gain, directParameters, bridgedParameters);
    ASSERT_TRUE(bridged->isBridged());
    const auto directInfo = direct->getPluginInfo();
    const auto bridgedInfo = bridged->getPluginInfo();
    EXPECT_EQ(bridgedInfo.name, directInfo.name);
    EXPECT_EQ(bridgedInfo.plugin_type, 2);

    ASSERT_EQ(bridgedParameters.size(), directParameters.size());
    ASSERT_FALSE(bridgedParameters.empty());
    EXPECT_EQ(bridgedParameters[0]->getName(), directParameters[0]->getName());
    const auto sounding = run(*bridged, 4);
    EXPECT_EQ(sounding, run(*direct, 4)) << bridged->getErrorText();
    EXPECT_GT(*std::max_element(sounding.begin(), sounding.end()), 0.01f);
    directParameters[0]->setValue(0.25f);
    bridgedParameters[0]->setValue(0.25f);
    EXPECT_EQ(bridgedParameters[0]->getDisplayText(), directParameters[0]->getDisplay());
    EXPECT_EQ(run(*bridged, 4), run(*direct, 4));

    // The bridge's state goes into another bridged instance and comes back the same.
    const auto saved = stateOf(*bridged);
    ASSERT_FALSE(saved.empty());
    auto restored = make(gain, restoredParameters);
    start(*restored);
    restored->setState(int(saved.size()), saved.data());
    EXPECT_EQ(stateOf(*restored), saved);
    EXPECT_EQ(run(*restored, 2), run(*direct, 2));
}

}  // namespace

namespace {

/// How many threads of process `pid` the scheduler runs under `policy` at real-time `priority`
/// (fields 40 and 41 of /proc/PID/task/TID/stat).
int threadsScheduled(int pid, int policy, int priority)
{
    int found = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "stat");
        std::string line;
        std::getline(in, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 2));
        std::vector<std::string> rest{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
        // rest[0] is field 3 (the state): rt_priority is field 40, policy field 41.
        if (rest.size() > 38 && std::stoi(rest[37]) == priority && std::stoi(rest[38]) == policy)
            ++found;
    }
    return found;
}

// A host that runs its audio thread in real time gets its bridged plug-in's blocks run in real time
// too, as they would run in its own process: under load, blocks served at normal priority take many
// times as long (and a host's export then starts at another point of the plug-in's modulation).
TEST_F(Bridge, aBridgedPluginsBlocksRunScheduledAsTheHostsAudioThread)
{
    PluginFactory::ParameterList parameters;
    auto bridged = make(kEq, parameters);
    start(*bridged);
    const int pid = manager().getBridgePid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(threadsScheduled(pid, SCHED_FIFO, 7), 0);
    bool refused = false;
    std::vector<float> out;
    std::thread audio([&] {
        sched_param parameter{};
        parameter.sched_priority = 7;
        refused = pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter) != 0;
        if (!refused)
            out = run(*bridged, 4);
    });
    audio.join();
    if (refused)
        GTEST_SKIP() << "this process may not run a thread in real time";
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.01f);
    // Told by the session's worker within a tick (100 ms); two seconds leave room for a loaded machine.
    EXPECT_TRUE(waitFor([&] { return threadsScheduled(pid, SCHED_FIFO, 7) == 1; }, std::chrono::seconds(2)))
        << threadsScheduled(pid, SCHED_FIFO, 7) << " threads of the bridge run FIFO at priority 7";
    // Back at normal priority, the blocks' thread follows (the session looks every 64 blocks).
    run(*bridged, 70);
    EXPECT_TRUE(waitFor([&] { return threadsScheduled(pid, SCHED_FIFO, 7) == 0; }, std::chrono::seconds(2)))
        << "the bridge's worker stayed in real time";
}

}  // namespace
