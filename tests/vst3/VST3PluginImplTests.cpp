// The VST 3 implementation against the test bundles: which class a module opens, the controller
// found three ways, parameters in both directions through the change lists, output changes, the
// state blob, latency, the order of close, and changes from other threads while the audio runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "hosting/HostingRig.h"
#include "processing/base/AudioThread.h"
#include "processing/base/HandOver.h"
#include "processing/hosting/ShellPluginException.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/PluginFactory.h"
#include "processing/pluginTypes/vst3/VST3ParameterChanges.h"
#include "processing/pluginTypes/vst3/VST3PluginImpl.h"
#include "vardun/dsp/DefaultMidiEvents.h"
#include "vst3/Vst3Rig.h"

namespace {

using namespace corvane::test;
using kel::processing::APluginImpl;
using kel::processing::VST3PluginImpl;
namespace vst3 = platform::vst3;

// Class ids as text, 32 hex digits for 16 bytes. A location ending in "@" and such an id chooses
// that class of the module.
const std::string kGainId = "436F727647616E3150726F6300000001";
const std::string kGainBId = "436F727647616E3150726F6300000002";

// Plays the host at 48000 Hz with blocks of 64 frames. The implementation gets a pointer to the
// fixture's parameter list and fills it at open, so the list must outlive it; the tests hold the
// implementation in a local, which goes first.
class Vst3Impl : public ::testing::Test {
protected:
    // Constructing already chooses the class, so a location that names none or too many throws
    // here, before open.
    std::shared_ptr<VST3PluginImpl> make(const std::string& location)
    {
        return std::make_shared<VST3PluginImpl>(host, &parameters, location);
    }
    std::shared_ptr<VST3PluginImpl> opened(const std::string& location)
    {
        auto impl = make(location);
        impl->open();
        return impl;
    }
    /// One block of silence-free input through the implementation; returns the first output sample.
    float block(VST3PluginImpl& impl, float input = 1.0f, int frames = 64)
    {
        // Both buffers are written anew for each block: an output left untouched reads 0 and not
        // the value of the block before. With the default input of 1.0 the first output sample is
        // the gain itself.
        in[0].assign(static_cast<std::size_t>(frames), input);
        in[1].assign(static_cast<std::size_t>(frames), input);
        out[0].assign(static_cast<std::size_t>(frames), 0.0f);
        out[1].assign(static_cast<std::size_t>(frames), 0.0f);
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        // On a thread of its own, as the host's audio thread.
        std::thread audio([&] { impl.process(inputs, outputs, frames); });
        // The join makes the output complete before it is read and keeps two calls of block from
        // overlapping.
        audio.join();
        return out[0][0];
    }
    // at() throws when open made fewer parameters than a test expects, instead of reading past the
    // end.
    std::shared_ptr<processing::parameter::Parameter> parameter(int index) { return parameters.at(static_cast<std::size_t>(index)); }

    std::shared_ptr<FakeHostInfo> host = std::make_shared<FakeHostInfo>(48000.0f, 64);
    APluginImpl::ParameterList parameters;
    // Kept as members so that a test can look at more of the last block than its first sample.
    std::vector<float> in[2], out[2];
};

TEST_F(Vst3Impl, aModulesAudioClassesDecideWhatOpens)
{
    // With a single audio class the location needs no id, and the class is known without open.
    auto gain = make(testBundle("gain"));
    EXPECT_EQ(gain->getClassId(), kGainId);
    try {
        make(testBundle("twoClasses"));
        FAIL() << "two classes without an id must ask for one";
    } catch (const processing::ShellPluginException& e) {
        // The exception lists each class with its id and name, enough for a caller to ask and then
        // come back with one of the ids, as the next step does.
        const processing::ShellPluginException::Plugins expected{{kGainId, "Corvane Test Gain"}, {kGainBId, "Corvane Test Gain B"}};
        EXPECT_EQ(e.getPlugins(), expected);
        EXPECT_EQ(e.getLocation(), testBundle("twoClasses"));
    }
    auto chosen = opened(testBundle("twoClasses") + "@" + kGainBId);
    processing::PluginInfo info;
    chosen->fillPluginInfo(info);
    EXPECT_EQ(info.name, "Corvane Test Gain B");
    EXPECT_EQ(info.vendor, "Corvane Tests");
    EXPECT_EQ(info.uidX, kGainBId);
    EXPECT_EQ(info.plugin_type, 2);
    EXPECT_EQ(info.is_synth, 0);
    chosen->close();
    // The constructor refuses a bundle without an audio class, a path with nothing there, a module
    // that is no test bundle, and an id that is too short. All four give the same message.
    for (const auto& location : {testBundle("brokenNoAudioClass"), testBundle("nowhere"), testPlugin("hostingTest"),
                                 testBundle("gain") + "@12345"}) {
        try {
            make(location);
            FAIL() << location;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("no plugins found"), std::string::npos) << location << ": " << e.what();
        }
    }
    EXPECT_THROW(opened(testBundle("gain") + "@" + std::string(32, '0')), std::runtime_error);  // no such class
}

TEST_F(Vst3Impl, openConnectsAndActivatesAndCloseUndoesItInOrder)
{
    BundleHooks hooks("gain");
    ASSERT_TRUE(hooks.valid());
    // The module's log can already hold entries, so its length is taken first and only what this
    // open and close add is compared.
    const auto before = hooks.log().size();
    auto impl = opened(testBundle("gain"));
    EXPECT_EQ(hooks.query("host-application-found"), 1);
    // The block size and rate come from the host object of the fixture.
    EXPECT_EQ(hooks.query("block-size"), 64);
    EXPECT_EQ(hooks.query("sample-rate"), 48000);
    EXPECT_EQ(impl->getNumInputs(), 2);
    EXPECT_EQ(impl->getNumOutputs(), 2);
    EXPECT_TRUE(impl->isLoaded());
    impl->close();
    // Read after close, so one string holds both halves. The two parts are disconnected before
    // either is terminated, since each holds the other as its connection partner until then.
    const auto log = hooks.log().substr(before);
    // Connected both ways; set up inactive, then active and processing once; the close undoes it all.
    EXPECT_EQ(log,
              "controller-connect;component-connect;active;processing;"
              "not-processing;inactive;controller-disconnect;component-disconnect;"
              "controller-terminate;component-terminate;");
    // After close neither the component nor the change lists can be reached through the
    // implementation.
    EXPECT_EQ(impl->getComponent(), nullptr);
    EXPECT_EQ(impl->getInputChanges(), nullptr);
}

TEST_F(Vst3Impl, blocksCarryOnlyTheChangedParametersNeverTheValuesTheControllerShows)
{
    BundleHooks hooks("gain");
    auto impl = opened(testBundle("gain"));
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_EQ(parameter(0)->getName(), "Gain");
    EXPECT_EQ(parameter(0)->getUnitText(), "x");
    EXPECT_EQ(parameter(0)->getDisplayText(), "0.50");
    EXPECT_EQ(parameter(1)->getName(), "Latency");
    // Nothing has been set, so 0.5 is the component's own default. The counts below show that it
    // did not come from a posted value.
    EXPECT_FLOAT_EQ(block(*impl), 0.5f);
    EXPECT_EQ(hooks.command("lastQueues"), 0) << "a queue without points was handed over";
    EXPECT_EQ(hooks.command("lastPoints"), 0);

    // A node change: the controller is told, the processor gets it with the next block.
    const auto echoes = hooks.query("setParamNormalized");
    parameter(0)->setValue(0.25f);
    // The count rises by exactly one: the controller is told once for one node change.
    EXPECT_EQ(hooks.query("setParamNormalized"), echoes + 1);
    EXPECT_EQ(parameter(0)->getDisplayText(), "0.25");
    EXPECT_FLOAT_EQ(block(*impl), 0.25f);
    // One queue with one point, the gain; the untouched Latency parameter is not in the list.
    EXPECT_EQ(hooks.command("lastQueues"), 1);
    EXPECT_EQ(hooks.command("lastPoints"), 1);

    // The plug-in's own edit: the node follows without an echo to the controller, the processor learns of it.
    EXPECT_EQ(hooks.command("edit", 100, 750), vst3::kResultOk);
    // The hook takes the parameter id and the value in thousandths, so 750 arrives as 0.75.
    EXPECT_FLOAT_EQ(parameter(0)->getValue(), 0.75f);
    EXPECT_EQ(parameter(0)->getDisplayText(), "0.75");
    // Still the count from the node change above. The controller made this edit itself and already
    // shows the value.
    EXPECT_EQ(hooks.query("setParamNormalized"), echoes + 1);
    EXPECT_FLOAT_EQ(block(*impl), 0.75f);
    impl->close();
}

TEST_F(Vst3Impl, anOutputChangeReachesTheNodeAndIsQueuedBack)
{
    BundleHooks hooks("synth");
    auto impl = opened(testBundle("synth"));
    EXPECT_TRUE(impl->acceptsMidi());
    EXPECT_EQ(impl->getNumInputs(), 0);
    EXPECT_EQ(impl->getNumOutputs(), 2);
    ASSERT_EQ(parameters.size(), 2u);
    block(*impl);
    auto notes = vardun::dsp::DefaultMidiEvents::create();
    const std::uint8_t on[] = {0x90, 64, 127};
    // Three bytes at frame 5, so the offset check below would notice a message moved to the start
    // of the block.
    notes->add(on, 3, 5);
    impl->processMidi(notes);
    // Counted before the block, so that a controller call made inside process would be included in
    // the difference.
    const auto echoes = hooks.query("setParamNormalized");
    block(*impl);
    EXPECT_EQ(hooks.query("last-event-offset"), 5);
    // The synth reports the note number as an output change, 64 of 127, and the node has it as
    // soon as the block returns.
    EXPECT_FLOAT_EQ(parameter(0)->getValue(), 64.0f / 127.0f);
    // Frame 10 lies after the note's start at frame 5.
    EXPECT_NE(out[0][10], 0.0f) << "the held note does not sound";
    // The controller hears of it off the audio thread, once.
    ASSERT_TRUE(::processing::HandOver::waitIdle(std::chrono::seconds(5))) << "the hand-over did not serve the block";
    // Both the hand-over and the editor's idle call come before the count is checked; a rise of
    // one proves that the change is not delivered twice.
    impl->editorIdle();
    EXPECT_EQ(hooks.query("setParamNormalized"), echoes + 1);
    EXPECT_EQ(parameter(0)->getDisplayText(), "64");
    block(*impl);
    // The hook answers in thousandths: 64 / 127 * 1000 is 503.9, rounded to 504. The change the
    // processor put out in one block comes back to it as input in the next.
    EXPECT_EQ(hooks.query("note-queued-back-permille"), std::lround(64.0 / 127.0 * 1000.0));
    impl->close();
}

TEST_F(Vst3Impl, aNodeChangeOnTheAudioThreadReachesTheControllerOffIt)
{
    BundleHooks hooks("gain");
    auto impl = opened(testBundle("gain"));
    const auto echoes = hooks.query("setParamNormalized");
    // The mark tells setValue that it runs on the audio thread, where the controller must not be
    // called. The change is set after process, so it has to wait for a later block.
    std::thread audio([&] {
        const processing::AudioThread::Scope marked;  // as the plug-in marks its host's audio callbacks
        float left[64] = {}, right[64] = {}, outLeft[64], outRight[64];
        float* inputs[2] = {left, right};
        float* outputs[2] = {outLeft, outRight};
        impl->process(inputs, outputs, 64);
        parameter(0)->setValue(0.125f);  // as a parameter connection does between blocks
    });
    audio.join();
    EXPECT_FLOAT_EQ(block(*impl), 0.125f) << "the processor did not get the change";
    // Taking the state tells the controller first (when the hand-over has not yet), so that its
    // state holds the change; it hears of it once.
    impl->getState();
    // Taking the state and the hand-over may both find the change waiting. The count is checked
    // here and again after the hand-over and the idle call, and stays at one more.
    EXPECT_EQ(hooks.query("setParamNormalized"), echoes + 1);
    ASSERT_TRUE(::processing::HandOver::waitIdle(std::chrono::seconds(5)));
    // 0.125 is exact in both float and double, so the comparison needs no tolerance.
    EXPECT_DOUBLE_EQ(impl->getController()->getParamNormalized(100), 0.125);
    impl->editorIdle();
    EXPECT_EQ(hooks.query("setParamNormalized"), echoes + 1);
    impl->close();
}

TEST_F(Vst3Impl, aComponentThatIsItsOwnControllerIsInitialisedOnce)
{
    BundleHooks hooks("selfController");
    // The counts are compared with their earlier values because the hooks count for the module,
    // not for one instance.
    const auto initialised = hooks.query("initialize");
    ASSERT_EQ(hooks.query("create:Corvane Test Level"), 0);
    auto impl = opened(testBundle("selfController"));
    // Component and controller are one object here, so initialising both roles would initialise it
    // twice. The same holds for terminate at the end.
    EXPECT_EQ(hooks.query("initialize"), initialised + 1);
    EXPECT_TRUE(impl->isLoaded());
    EXPECT_EQ(hooks.query("create:Corvane Test Level"), 1) << "a controller was created besides the component";
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameter(0)->getName(), "Level");
    parameter(0)->setValue(0.5f);
    EXPECT_FLOAT_EQ(block(*impl), 0.5f);
    const auto terminated = hooks.query("terminate");
    impl->close();
    EXPECT_EQ(hooks.query("terminate"), terminated + 1) << "terminated twice";
}

TEST_F(Vst3Impl, aPluginWithoutControllerRunsWithoutParametersAndRestoresOnlyItsComponent)
{
    BundleHooks hooks("brokenNoController");
    // One parameter is put in beforehand: without a controller, open must leave the list as it
    // found it, neither cleared nor extended.
    parameters.push_back(processing::parameter::Parameter::create(0));
    auto impl = opened(testBundle("brokenNoController"));
    EXPECT_FALSE(impl->isLoaded());
    EXPECT_EQ(parameters.size(), 1u);
    EXPECT_EQ(impl->getInputChanges(), nullptr);
    EXPECT_EQ(impl->getOutputChanges(), nullptr);
    // The audio still runs and passes the input through, although isLoaded answers false.
    EXPECT_FLOAT_EQ(block(*impl), 1.0f);
    EXPECT_EQ(hooks.query("changes-given"), 0);
    // Without a controller nothing can make a view; the call must return quietly and leave the
    // view null.
    impl->openEditor(nullptr);
    EXPECT_EQ(impl->getView(), nullptr);
    const auto state = impl->getStateText();
    const auto restored = hooks.query("component-setState");
    auto other = opened(testBundle("brokenNoController"));
    // The blob holds a component part only. Restoring it must reach the component once and not
    // fail over the absent controller.
    other->setStateText(state);
    EXPECT_EQ(hooks.query("component-setState"), restored + 1);
    other->close();
    impl->close();
}

TEST_F(Vst3Impl, theStateBlobRestoresBothPartsAndADamagedOneNeither)
{
    BundleHooks hooks("gain");
    auto impl = opened(testBundle("gain"));
    parameter(0)->setValue(0.25f);
    const auto state = impl->getStateText();
    // The opening of a Boost text archive: the signature's length, 22, then the signature itself.
    EXPECT_EQ(state.rfind("22 serialization::archive", 0), 0u) << state;
    impl->close();

    // The second instance gets its own list, so its parameters do not mix with those of the first.
    APluginImpl::ParameterList others;
    auto other = std::make_shared<VST3PluginImpl>(host, &others, testBundle("gain"));
    other->open();
    const auto components = hooks.query("component-setState");
    const auto controllers = hooks.query("controller-setState");
    // An empty blob is ignored without an exception, and the component is not called.
    other->setState(0, nullptr);
    EXPECT_EQ(hooks.query("component-setState"), components);
    std::string damaged = state;
    // Replaces the component state's length of 16 by 99 and keeps the text's own length, so only
    // the stated size is wrong. If " 16 " were not found, replace itself would throw and fail the
    // test.
    damaged.replace(damaged.find(" 16 "), 4, " 99 ");  // a component state longer than the blob
    EXPECT_ANY_THROW(other->setStateText(damaged));
    EXPECT_ANY_THROW(other->setStateText(state.substr(0, state.size() - 5)));  // the controller's state cut off
    // In the cut blob the component's part was still whole, yet it was not applied: the blob is
    // read to its end before either part gets its state.
    EXPECT_EQ(hooks.query("component-setState"), components);
    EXPECT_EQ(hooks.query("controller-setState"), controllers);
    other->setStateText(state);
    EXPECT_EQ(hooks.query("component-setState"), components + 1);
    EXPECT_EQ(hooks.query("controller-setState"), controllers + 1);
    EXPECT_DOUBLE_EQ(other->getController()->getParamNormalized(100), 0.25);
    // The node's parameters follow the restored controller, and the values posted at open do not
    // override the restored component.
    EXPECT_FLOAT_EQ(others.at(0)->getValue(), 0.25f);
    EXPECT_EQ(others.at(0)->getDisplayText(), "0.25");
    // 0.25 and not the default 0.5: the processor runs with the restored state.
    EXPECT_FLOAT_EQ(block(*other), 0.25f);
    other->close();
}

TEST_F(Vst3Impl, aLatencyChangeIsReportedAsProcessDelay)
{
    auto impl = opened(testBundle("gain"));
    PropertyLog log;
    auto connection = impl->addPropertyListener(log.listener());
    EXPECT_EQ(impl->getLatency(), 0);
    // The test plug-in's latency is this value in thousandths, so 0.1 stands for 100 samples.
    parameter(1)->setValue(0.1f);  // the controller tells the component and restarts it
    ASSERT_EQ(log.count("process delay"), 1);
    // The pair is the old and the new value of the property.
    EXPECT_EQ((log.last<int>("process delay")), std::make_pair(0, 100));
    EXPECT_EQ(impl->getLatency(), 100);
    parameter(1)->setValue(0.1f);  // the same latency again: no event
    EXPECT_EQ(log.count("process delay"), 1);
    impl->close();
}

TEST_F(Vst3Impl, noExceptionOfOursReachesThePlugin)
{
    BundleHooks hooks("gain");
    auto impl = opened(testBundle("gain"));
    auto throwing = impl->addPropertyListener([](void*, const vardun::com::events::PropertyChanged&) { throw std::runtime_error("listener"); });
    // The call runs from the node into the controller, back through restartComponent and on to the
    // throwing listener. The exception must stop before it would unwind through the plug-in's
    // code.
    EXPECT_NO_THROW(parameter(1)->setValue(0.2f));  // restartComponent inside the controller's call
    // The new latency is kept even though a listener threw while being told of it.
    EXPECT_EQ(impl->getLatency(), 200);
    auto edit = parameter(0)->addValueChangedListener([](void*, float) { throw std::runtime_error("listener"); });
    // The plug-in gets kResultOk for its edit, whatever a listener on the node does.
    EXPECT_EQ(hooks.command("edit", 100, 300), vst3::kResultOk);
    edit.disconnect();
    throwing.disconnect();
    // The plug-in's edit after the failed one is taken as usual.
    EXPECT_EQ(hooks.command("edit", 100, 400), vst3::kResultOk);
    EXPECT_FLOAT_EQ(parameter(0)->getValue(), 0.4f);
    impl->close();
}

TEST_F(Vst3Impl, changesFromTwoThreadsWhileProcessingArriveWithTheLastValue)
{
    BundleHooks hooks("gain");
    auto impl = opened(testBundle("gain"));
    std::atomic<bool> running{true};
    // Processes without pause, so that both writers below meet it at arbitrary moments.
    std::thread audio([&] {
        std::vector<float> left(64, 1.0f), right(64, 1.0f), outLeft(64), outRight(64);
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        while (running.load())
            impl->process(inputs, outputs, 64);
    });
    std::thread editor([&] {
        for (int i = 0; i < 2000; ++i)
            hooks.command("edit", 100, 100 + i % 300);
    });
    // These values run from 0.1 to 0.59 and the editor's from 0.1 to 0.399. The closing 0.625 lies
    // outside both, so no leftover change can pass for it.
    for (int i = 0; i < 2000; ++i)
        parameter(0)->setValue(0.1f + static_cast<float>(i % 50) / 100.0f);
    // The editor has to finish first, or one of its edits could come after the 0.625. The audio is
    // still running when that value is set.
    editor.join();
    parameter(0)->setValue(0.625f);
    running = false;
    audio.join();
    // If the loop ended before taking the last value, this block takes it; if it was already
    // taken, the gain stays. Both ways give 0.625.
    EXPECT_FLOAT_EQ(block(*impl), 0.625f);
    impl->close();
}

TEST_F(Vst3Impl, parametersCarryThePluginsFlagsAndReadOnlyOnesAreNeverSet)
{
    BundleHooks hooks("programs");
    ASSERT_TRUE(hooks.valid());
    auto impl = opened(testBundle("programs"));
    struct Expected {
        const char* name;
        bool hidden;
        bool readOnly;
        // One less than the number of values: the three programs give 2, and 0 means continuous.
        int steps;
    };
    const Expected expected[] = {
        {"Buffer Size", true, true, 0}, {"Sample Rate", true, true, 0}, {"Current Program", false, false, 2},
        {"Level", false, false, 0},     {"Peak", false, true, 0},
    };
    // An ASSERT, since the loop indexes expected by the size of parameters.
    ASSERT_EQ(parameters.size(), std::size(expected));
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(parameters[i]->getName(), expected[i].name);
        EXPECT_EQ(parameters[i]->isHidden(), expected[i].hidden);
        EXPECT_EQ(parameters[i]->isReadOnly(), expected[i].readOnly);
        EXPECT_EQ(parameters[i]->getSteps(), expected[i].steps);
    }
    // "Sample Rate" set by a connection, a script, the host's automation on its audio thread: each
    // gets the plug-in's value back, and neither controller nor processor hears of it.
    auto& rate = *parameter(1);
    // The plug-in's own value, compared after each attempt to set another.
    const float held = rate.getValue();
    EXPECT_EQ(rate.getDisplayText(), "44100");
    rate.setValue(0.6f);
    EXPECT_FLOAT_EQ(rate.getValue(), held);
    // The second attempt comes from a marked audio thread, where a change takes the deferred way
    // to the controller. The join ends it before the value is read.
    std::thread([&] {
        const ::processing::AudioThread::Scope audioThread;
        rate.setValue(0.9f);
    }).join();
    EXPECT_FLOAT_EQ(rate.getValue(), held);
    // A change queued by mistake would reach the processor with this block, before the counters
    // are read.
    block(*impl);
    EXPECT_EQ(rate.getDisplayText(), "44100");
    EXPECT_EQ(hooks.query("controller-set-unwritable"), 0);
    EXPECT_EQ(hooks.query("processor-got-unwritable"), 0);
    impl->close();
}

TEST_F(Vst3Impl, aProgramListParameterChoosesTheProgramAndTheOtherParametersFollow)
{
    auto impl = opened(testBundle("programs"));
    auto& program = *parameter(2);
    auto& level = *parameter(3);
    EXPECT_EQ(program.getDisplayText(), "Quiet");
    EXPECT_NEAR(block(*impl), 0.1f, 1e-6f);
    // Three programs with a step count of 2 lie at 0, 0.5 and 1.0. The last choice goes back to
    // the first program, so a level that only ever followed upwards would fail.
    const struct {
        float value;
        const char* name;
        float level;
    } choices[] = {{0.5f, "Half", 0.5f}, {1.0f, "Full", 1.0f}, {0.0f, "Quiet", 0.1f}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.name);
        program.setValue(choice.value);
        EXPECT_EQ(program.getDisplayText(), choice.name);
        // The plug-in restarted with the program's values: the other parameters follow.
        EXPECT_NEAR(level.getValue(), choice.level, 1e-6f);
        EXPECT_NEAR(block(*impl), choice.level, 1e-6f) << "the processor did not take the program";
    }
    impl->close();
}

TEST_F(Vst3Impl, theFactoryMakesVst3ImplementationsForBundles)
{
    auto impl = kel::processing::PluginFactory::instance().create(host, &parameters, testBundle("gain"), 0);
    // The factory answers a pointer to the base class; the cast shows that a bundle location led
    // to the VST 3 implementation.
    ASSERT_TRUE(std::dynamic_pointer_cast<VST3PluginImpl>(impl));
    impl->open();
    EXPECT_EQ(impl->getPluginInfo().uidX, kGainId);
    impl->close();
}

}  // namespace
