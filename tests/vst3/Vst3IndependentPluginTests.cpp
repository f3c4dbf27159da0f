// The VST 3 implementation against the strict bundle, which behaves as independent plug-ins do:
// buses made in initialize, the last point of every queue read unchecked, the host's time, messages
// made by the host, a factory that speaks only UTF-16.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "hosting/HostingRig.h"
#include "processing/hosting/ShellPluginException.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/VSTPluginImpl.h"
#include "processing/pluginTypes/vst3/VST3PluginImpl.h"
#include "vardun/dsp/DefaultMidiEvents.h"
#include "vardun/dsp/HostTimeInfo.h"
#include "vst3/Vst3Rig.h"

namespace {

using namespace corvane::test;
using kel::processing::APluginImpl;
using kel::processing::VST3PluginImpl;
using vardun::dsp::HostTimeInfo;

// The 32 hex digits go after "@" in a location and pick one class. The strict bundles hold two
// audio classes, so a bare bundle path is ambiguous, as the UTF-16 test shows.
const std::string kSynthId = "436F7276537472696374000000000001";
const std::string kDelayId = "436F7276537472696374000000000003";

class Vst3Independent : public ::testing::Test {
protected:
    // The plug-in gets a pointer to the fixture's own list, so after open() a test reads its
    // parameters from `parameters`. The returned object is a local of the test body and goes
    // before the fixture's members do.
    std::shared_ptr<VST3PluginImpl> opened(const std::string& location)
    {
        auto impl = std::make_shared<VST3PluginImpl>(host, &parameters, location);
        impl->open();
        return impl;
    }
    /// One block on a thread of its own; the largest output sample.
    float block(VST3PluginImpl& impl, int frames = 64, float input = 0.0f)
    {
        // Every block starts from fresh buffers: outputs are zeroed, so a plug-in that writes
        // nothing gives a peak of 0 and not a leftover of the block before.
        for (auto& channel : in)
            channel.assign(static_cast<std::size_t>(frames), input);
        for (auto& channel : out)
            channel.assign(static_cast<std::size_t>(frames), 0.0f);
        // Taken only after the assigns, which may move a vector's storage when the block size
        // grows.
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        // Each block runs on a new thread, but join() comes before the outputs are read, so blocks
        // never overlap and the peak is read without a race.
        std::thread audio([&] { impl.process(inputs, outputs, frames); });
        audio.join();
        float peak = 0.0f;
        // Only the first output channel counts towards the peak.
        for (float sample : out[0])
            peak = std::max(peak, std::abs(sample));
        return peak;
    }
    // One three-byte MIDI message in a list of its own: 0x90 starts a note, 0x80 ends it.
    static std::shared_ptr<vardun::dsp::IMidiEvents> note(std::uint8_t status, std::uint8_t pitch, std::uint8_t velocity)
    {
        auto list = vardun::dsp::DefaultMidiEvents::create();
        const std::uint8_t bytes[] = {status, pitch, velocity};
        list->add(bytes, 3, 0);
        return list;
    }

    // The delay and rate checks below count in this sample rate: 2 s are 96000 samples.
    std::shared_ptr<FakeHostInfo> host = std::make_shared<FakeHostInfo>(48000.0f, 64);
    APluginImpl::ParameterList parameters;
    std::vector<float> in[2], out[2];
};

// Runs 200 blocks with notes held over 0-19, 40-59 and 150-199, so blocks 30 and 70 fall in the
// gaps. Block 150 gets a note and a parameter change together (150 % 7 is 3), the other note
// blocks only the note.
TEST_F(Vst3Independent, anInstrumentWhoseBusesComeWithInitializeHearsNotesInAnyBlockBetweenAutomation)
{
    BundleHooks hooks("strict");
    // Every number below comes from these hooks, so the test stops here without them.
    ASSERT_TRUE(hooks.valid());
    auto impl = opened(testBundle("strict") + "@" + kSynthId);
    EXPECT_TRUE(impl->acceptsMidi());
    EXPECT_EQ(impl->getNumInputs(), 0);
    EXPECT_EQ(impl->getNumOutputs(), 2);
    ASSERT_EQ(parameters.size(), 2u);
    // Counts taken as baselines: only differences are compared, so whatever was counted up to
    // here, opening included, does not matter.
    const auto notesBefore = hooks.query("synth-notes");
    const auto changesBefore = hooks.query("synth-changes");
    int changed = 0;
    for (int i = 0; i < 200; ++i) {
        if (i == 0 || i == 40 || i == 150)
            impl->processMidi(note(0x90, 60, 100));
        if (i == 20 || i == 60)
            impl->processMidi(note(0x80, 60, 0));
        // Automation now and then; every block without a change hands over no queue at all.
        if (i % 7 == 3) {
            // From one change to the next i grows by 7, so i % 5 moves on by 2 and the value
            // always differs from the last: 0.5, 0.2, 0.4, 0.6, 0.3. There are 29 changes, at
            // blocks 3 to 199.
            parameters[0]->setValue(0.2f + 0.1f * static_cast<float>(i % 5));
            ++changed;
        }
        const float peak = block(*impl);
        // Block 41 brings no new event, so it shows that the note goes on sounding and not just
        // that its start was heard.
        if (i == 0 || i == 40 || i == 150 || i == 41)
            EXPECT_GT(peak, 0.05f) << "block " << i << " is silent under a held note";
        // Ten blocks after the note's end the output must be exactly zero, not merely quiet.
        if (i == 30 || i == 70)
            EXPECT_EQ(peak, 0.0f) << "block " << i;
    }
    // Three starts and two ends were sent; only the starts are counted.
    EXPECT_EQ(hooks.query("synth-notes") - notesBefore, 3);
    // Each change, one queue each; the values the controller showed at open are not sent.
    EXPECT_EQ(hooks.query("synth-changes") - changesBefore, changed);
    EXPECT_EQ(hooks.log().find("unreadable queue"), std::string::npos);
    processing::PluginInfo info;
    impl->fillPluginInfo(info);
    EXPECT_EQ(info.is_synth, 1);
    EXPECT_EQ(info.name, "Corvane Strict Synth");
    impl->close();
}

TEST_F(Vst3Independent, theProcessorsRateReachesItsControllerInAMessageTheHostMade)
{
    BundleHooks hooks("strict");
    auto impl = opened(testBundle("strict") + "@" + kSynthId);
    // No block has run yet, so the rate must have reached the controller while the plug-in was
    // opened.
    EXPECT_EQ(hooks.query("controller-rate"), 48000);
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_EQ(parameters[1]->getName(), "Rate");
    EXPECT_EQ(parameters[1]->getDisplayText(), "48000 Hz");
    EXPECT_NE(hooks.log().find("host Corvane;"), std::string::npos) << hooks.log();
    // The handler's second interface: grouped edits nest and balance, the dirty mark is kept.
    EXPECT_EQ(hooks.query("grouped-edits"), 1);
    EXPECT_TRUE(impl->isDirty());
    EXPECT_EQ(impl->groupEditDepth(), 0);
    // Called for its effect and not its result: taking the state clears the dirty mark.
    impl->getState();
    EXPECT_FALSE(impl->isDirty());

    // What the host makes on its own: every kind of attribute, kept by name.
    auto* context = impl->getHostContext();
    platform::vst3::TUID cid;
    std::memcpy(cid, platform::vst3::IAttributeList::iid.bytes, sizeof(cid));
    void* made = nullptr;
    // The interface's id serves as class id and as requested interface, which is why the cast
    // below is valid. The reference received is given back by release().
    ASSERT_EQ(context->createInstance(cid, cid, &made), platform::vst3::kResultOk);
    auto* list = static_cast<platform::vst3::IAttributeList*>(made);
    const std::u16string text = u"Ωmega";
    const std::uint8_t bytes[] = {1, 2, 3};
    EXPECT_EQ(list->setInt("i", -5), platform::vst3::kResultOk);
    EXPECT_EQ(list->setFloat("f", 0.25), platform::vst3::kResultOk);
    EXPECT_EQ(list->setString("s", text.c_str()), platform::vst3::kResultOk);
    EXPECT_EQ(list->setBinary("b", bytes, 3), platform::vst3::kResultOk);
    platform::vst3::int64 integer = 0;
    double number = 0;
    char16_t buffer[4] = {};
    const void* data = nullptr;
    platform::vst3::uint32 size = 0;
    EXPECT_EQ(list->getInt("i", integer), platform::vst3::kResultOk);
    EXPECT_EQ(integer, -5);
    EXPECT_EQ(list->getFloat("f", number), platform::vst3::kResultOk);
    EXPECT_EQ(number, 0.25);
    EXPECT_EQ(list->getFloat("i", number), platform::vst3::kResultFalse) << "another kind than stored";
    // The size is in bytes: 8 bytes are four UTF-16 units, so three characters and the zero fit.
    EXPECT_EQ(list->getString("s", buffer, sizeof(buffer)), platform::vst3::kResultOk);
    EXPECT_EQ(std::u16string(buffer), u"Ωme") << "cut to the room given, with its zero";
    // Hands out a pointer and not a copy, so the bytes are compared before the list is released.
    ASSERT_EQ(list->getBinary("b", data, size), platform::vst3::kResultOk);
    EXPECT_EQ(std::vector<std::uint8_t>(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size),
              std::vector<std::uint8_t>(bytes, bytes + 3));
    EXPECT_EQ(list->getInt("missing", integer), platform::vst3::kResultFalse);
    list->release();
    std::memcpy(cid, platform::vst3::IConnectionPoint::iid.bytes, sizeof(cid));
    // `made` still holds the released list's address here; a refused request must set it to null,
    // or a caller could use the stale pointer.
    EXPECT_EQ(context->createInstance(cid, cid, &made), platform::vst3::kResultFalse);
    EXPECT_EQ(made, nullptr);
    impl->close();
}

// The expected delay is one bar: 60 / tempo * numerator seconds at 48000 Hz, so 150 in 3/4 gives
// 0.4 * 3 = 1.2 s, or 57600 samples.
TEST_F(Vst3Independent, theHostsTempoAndSignatureSetTheDelayOnlyWhereTheHostGaveThem)
{
    BundleHooks hooks("strict");
    struct Case {
        double tempo;
        int numerator;
        // Says which fields the host vouches for. The last case fills in 150 and 3 but sets no
        // flag, so the delay must go back from 57600 to 96000 and not keep the earlier value.
        std::uint32_t valid;
        std::int64_t samples;
    };
    const Case cases[] = {
        {150.0, 4, HostTimeInfo::kTempoValid | HostTimeInfo::kTimeSigValid, 76800},  // 1.6 s
        {120.0, 4, HostTimeInfo::kTempoValid, 96000},                                 // 2 s
        {150.0, 3, HostTimeInfo::kTempoValid | HostTimeInfo::kTimeSigValid, 57600},   // 3/4
        {150.0, 3, 0, 96000},                                                         // nothing given: 4/4 at 120
    };
    auto impl = opened(testBundle("strict") + "@" + kDelayId);
    for (const auto& c : cases) {
        // A reference into the host, so the next block sees these values; the delay is queried
        // only after that block.
        auto& time = host->timeInfo();
        time.tempo = c.tempo;
        time.timeSigNumerator = c.numerator;
        time.timeSigDenominator = 4;
        time.valid = c.valid;
        block(*impl);
        EXPECT_EQ(hooks.query("delay-samples"), c.samples) << c.tempo << " " << c.numerator << " " << c.valid;
    }
    processing::PluginInfo info;
    impl->fillPluginInfo(info);
    EXPECT_EQ(info.is_synth, 0);
    impl->close();
}

TEST_F(Vst3Independent, aFactoryThatListsItsClassesOnlyInUtf16IsReadAndItsNamesStayUtf8)
{
    try {
        // The constructor alone must throw; open() is never reached.
        std::make_shared<VST3PluginImpl>(host, &parameters, testBundle("strictUnicode"));
        FAIL() << "two audio classes without an id must ask for one";
    } catch (const processing::ShellPluginException& e) {
        const processing::ShellPluginException::Plugins expected{{kSynthId, "Синтезатор Ω 合成器"}, {kDelayId, "Задержка Δ 延迟"}};
        EXPECT_EQ(e.getPlugins(), expected);
    }
    // With the id appended the same bundle opens without a question.
    auto impl = opened(testBundle("strictUnicode") + "@" + kDelayId);
    processing::PluginInfo info;
    impl->fillPluginInfo(info);
    EXPECT_EQ(info.name, "Задержка Δ 延迟");
    EXPECT_EQ(info.uidX, kDelayId);
    impl->close();
}

TEST_F(Vst3Independent, aVst3ModuleGivenAsABareFileSaysWhatItIs)
{
    // The module file inside the bundle, handed to the VST 2 implementation as if a user had
    // picked it directly.
    const auto module = ::processing::OS_VSTPlugNode3x::moduleFileOf(testBundle("gain"));
    auto impl = std::make_shared<kel::processing::VSTPluginImpl>(host, &parameters, module);
    // Failure is no exception here: open() returns, and the object stays unloaded with the reason
    // as its text.
    impl->open();
    EXPECT_FALSE(impl->isLoaded());
    EXPECT_EQ(impl->getErrorText(), module + ": is a VST 3 module (no VSTPluginMain); add its .vst3 bundle");
    impl->close();
}

}  // namespace
