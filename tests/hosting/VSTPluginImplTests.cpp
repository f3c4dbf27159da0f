/*
 * Loads small test modules through VSTPluginImpl and checks that the node's parameter list, the
 * plug-in's own record and the host callback stay in agreement. Constructing an implementation
 * already runs the module's entry; open() then fills the parameter list the caller passed in, and
 * close() ends the link between record and implementation. Opened wraps that order for the tests
 * whose open() returns normally, while the others make the calls themselves. Tests act from both
 * sides: through the implementation as the node does, and through vendor-specific dispatcher
 * commands that make the effect call its host or report what it has received.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "hosting/HostingRig.h"
#include "platform/vst2/AudioEffectX.h"
#include "processing/hosting/ShellPluginException.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/VSTPluginImpl.h"
#include "vardun/dsp/DefaultMidiEvents.h"

namespace {

using namespace corvane::test;
using kel::processing::VSTPluginImpl;
namespace vst2 = platform::vst2;

// An opened implementation of a test effect with its own parameter vector.
struct Opened {
    // The initialisers run in the order the members are declared, so the parameter vector exists
    // before its address is given to the implementation.
    explicit Opened(const std::string& location, std::int32_t kind = 0)
        : host(std::make_shared<KindHostInfo>(kind)), impl(std::make_shared<VSTPluginImpl>(host, &parameters, location))
    {
        // If open() throws, ~Opened does not run and close() is not called. A location that is
        // expected to throw therefore needs its own implementation and close(), as in the shell
        // test.
        impl->open();
    }
    ~Opened() { impl->close(); }

    // Talks to the effect's dispatcher directly, past the implementation. The command travels in
    // the index argument of effVendorSpecific, and the result is the test effect's own answer.
    vst2::VstIntPtr command(int command, vst2::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        auto* effect = impl->getEffect();
        return effect->dispatcher(effect, vst2::effVendorSpecific, command, value, ptr, opt);
    }

    std::shared_ptr<KindHostInfo> host;
    // Must stay declared before impl, which holds its address: members are destroyed in reverse
    // order, so the impl handle is released while the vector still exists.
    VSTPluginImpl::ParameterList parameters;
    std::shared_ptr<VSTPluginImpl> impl;
};

TEST(VSTPluginImpl, opensTheEffectAndMapsParametersProgramsAndInformation)
{
    Opened plugin(testPlugin("hostingTest"));
    auto& impl = *plugin.impl;
    EXPECT_TRUE(impl.isLoaded());
    EXPECT_EQ(impl.getErrorText(), "");
    EXPECT_EQ(impl.getNumInputs(), 2);
    EXPECT_EQ(impl.getNumOutputs(), 2);
    EXPECT_TRUE(impl.hasEditor());
    EXPECT_TRUE(impl.acceptsMidi());
    // An ASSERT, because the lines below index the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(plugin.parameters.size(), 2u);
    EXPECT_EQ(plugin.parameters[0]->getName(), "Gain");
    EXPECT_EQ(plugin.parameters[1]->getUnitText(), "x");
    EXPECT_FLOAT_EQ(plugin.parameters[1]->getValue(), 0.25f);
    EXPECT_EQ(plugin.parameters[1]->getDisplayText(), "0.250");
    // A VST 2 value lies within 0..1: one set outside it is kept at the end, in the node and the plug-in.
    plugin.parameters[0]->setValue(7.0f);
    EXPECT_FLOAT_EQ(plugin.parameters[0]->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(plugin.impl->getEffect()->getParameter(plugin.impl->getEffect(), 0), 1.0f);
    // Three programs that report no names.
    ASSERT_EQ(impl.getNumPrograms(), 3);
    EXPECT_EQ(impl.getProgramName(0), "Init 0");
    EXPECT_EQ(impl.getProgramName(2), "Init 2");
    // Valid program indices are 0 to 2. One past the end and one below zero both give an empty
    // name instead of the "Init" text made from the index.
    EXPECT_EQ(impl.getProgramName(3), "");
    EXPECT_EQ(impl.getProgramName(-1), "");
    impl.setProgram(1);
    EXPECT_EQ(impl.getProgram(), 1);
    // With three programs, 5 is out of range: the request is dropped and program 1 stays selected,
    // not clamped to 2.
    impl.setProgram(5);
    EXPECT_EQ(impl.getProgram(), 1);

    auto info = impl.getPluginInfo();
    EXPECT_EQ(info.name, "Hosting Test");
    EXPECT_EQ(info.vendor, "Corvane Tests");
    // The unique id is kept as decimal text, here "1213494132", not as hexadecimal.
    EXPECT_EQ(info.uidX, std::to_string(0x48547374));
    EXPECT_EQ(info.plugin_type, 1);
    EXPECT_EQ(info.is_synth, 0);
    EXPECT_EQ(info.id, -1);
    EXPECT_EQ(info.location, "");
}

TEST(VSTPluginImpl, automationSetsTheNodeParameterWithoutAnEchoAndNodeChangesReachThePlugin)
{
    Opened plugin(testPlugin("hostingTest"));
    // The effect sets its own value (one setParameter) and reports it; the node must not send it back.
    plugin.command(kAutomate, 0, nullptr, 0.8f);
    EXPECT_FLOAT_EQ(plugin.parameters[0]->getValue(), 0.8f);
    // The single call is the effect setting its own value. An echo from the node would make the
    // count 2.
    EXPECT_EQ(plugin.command(kSetParameterCount, 0), 1);
    // A node change with the same index goes to the plug-in and refreshes the display text.
    plugin.parameters[0]->setValue(0.125f);
    // One call from the effect's own edit plus one from the node's change.
    EXPECT_EQ(plugin.command(kSetParameterCount, 0), 2);
    EXPECT_EQ(plugin.parameters[0]->getDisplayText(), "0.125");
    // An index outside the list is ignored.
    plugin.command(kAutomate, 9, nullptr, 0.3f);
    EXPECT_EQ(plugin.parameters.size(), 2u);
}

TEST(VSTPluginImpl, aReportedEditTakesTheValueThePluginHoldsNotTheOneItPasses)
{
    struct Case {
        const char* what;
        int command;
        float afterReport;  // the node's value right after the report, before an editor idle
    };
    // The effect holds 0.5 for its gain before each edit to 0.375.
    const Case cases[] = {
        {"reported as it is held", kAutomate, 0.375f},
        {"reported on a scale of its own (x 4)", kAutomateOwnScale, 0.375f},
        {"reported before the plug-in takes it", kAutomateBeforeTaking, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new plug-in for each case, so that the gain starts at 0.5 and the setParameter count
        // at zero.
        Opened plugin(testPlugin("hostingTest"));
        auto& gain = *plugin.parameters[0];
        ASSERT_FLOAT_EQ(gain.getValue(), 0.5f);
        plugin.command(c.command, 0, nullptr, 0.375f);
        EXPECT_FLOAT_EQ(gain.getValue(), c.afterReport);
        // Text and value have to change together: in the last case both still show the old 0.5 at
        // this point.
        EXPECT_EQ(gain.getDisplayText(), c.afterReport == 0.375f ? "0.375" : "0.500") << "text and value disagree";
        // The next editor idle reads every reported parameter again.
        plugin.impl->editorIdle();
        // Only the case reported too early changes here, from 0.5 to 0.375. For the other two the
        // second reading must leave the value alone.
        EXPECT_FLOAT_EQ(gain.getValue(), 0.375f);
        EXPECT_EQ(gain.getDisplayText(), "0.375");
        EXPECT_EQ(plugin.command(kSetParameterCount, 0), 1) << "the plug-in was told its own value again";
        // The state text comes from the plug-in, so this confirms its side: the gain was edited
        // and the second parameter kept its initial 0.25.
        EXPECT_EQ(plugin.impl->getStateText(), "p0=0.375;p1=0.25");
    }
}

TEST(VSTPluginImpl, savingReadsEveryParameterBackWithinZeroToOne)
{
    Opened plugin(testPlugin("hostingTest"));
    auto* effect = plugin.impl->getEffect();
    // Changed behind the node's back (an editor that reports nothing), one of them beyond 1.
    effect->setParameter(effect, 0, 0.625f);
    effect->setParameter(effect, 1, 2.5f);
    // Nothing was reported, so the node still has the old value until syncParameters() asks the
    // plug-in.
    EXPECT_FLOAT_EQ(plugin.parameters[0]->getValue(), 0.5f);
    plugin.impl->syncParameters();
    EXPECT_FLOAT_EQ(plugin.parameters[0]->getValue(), 0.625f);
    EXPECT_EQ(plugin.parameters[0]->getDisplayText(), "0.625");
    EXPECT_FLOAT_EQ(plugin.parameters[1]->getValue(), 1.0f);
    // What the plug-in holds is not sent to it again.
    EXPECT_EQ(plugin.command(kSetParameterCount, 0), 1);
    // The one call is the direct one above. Although the node cut 2.5 to 1, it did not write the
    // cut value back.
    EXPECT_EQ(plugin.command(kSetParameterCount, 1), 1);
}

TEST(VSTPluginImpl, aRestoredStateEndsWithEveryParameterEqualToThePlugins)
{
    Opened plugin(testPlugin("hostingTest"));
    const std::string chunk = "p0=0.75;p1=0.5";
    // The length is passed separately and does not count the string's terminating zero.
    plugin.impl->setState(static_cast<int>(chunk.size()), chunk.data());
    EXPECT_FLOAT_EQ(plugin.parameters[0]->getValue(), 0.75f);
    EXPECT_FLOAT_EQ(plugin.parameters[1]->getValue(), 0.5f);
    EXPECT_EQ(plugin.impl->getStateText(), chunk);
    // An empty state only takes and releases the lock.
    plugin.impl->setState(0, nullptr);
    EXPECT_EQ(plugin.impl->getStateText(), chunk);
    plugin.impl->setStateText("p0=0.25;p1=0.5");
    EXPECT_FLOAT_EQ(plugin.parameters[0]->getValue(), 0.25f);
}

TEST(VSTPluginImpl, sizeAndLatencyReportsBecomeEventsOnlyWhenTheyChange)
{
    Opened plugin(testPlugin("hostingTest"));
    PropertyLog log;
    // Added after open(), so the log holds only what the commands below cause.
    plugin.impl->addPropertyListener(log.listener());
    // The width travels in the value argument and the height in the float one. The repeated
    // request is answered with 1 as well, although it raises no second event.
    EXPECT_EQ(plugin.command(kSizeWindow, 300, nullptr, 150.0f), 1);
    EXPECT_EQ(plugin.command(kSizeWindow, 300, nullptr, 150.0f), 1);
    EXPECT_EQ(log.count("editor size"), 1);
    using Size = std::pair<int, int>;
    // An event carries the old and the new value: the size goes from 0 x 0, before any request, to
    // 300 x 150.
    EXPECT_EQ(log.last<Size>("editor size"), std::make_pair(Size(0, 0), Size(300, 150)));

    plugin.command(kSetLatency, 100);
    plugin.command(kSetLatency, 100);
    EXPECT_EQ(log.count("process delay"), 1);
    EXPECT_EQ(log.last<int>("process delay"), std::make_pair(0, 100));
    EXPECT_EQ(plugin.impl->getLatency(), 100);
}

TEST(VSTPluginImpl, midiGoesInThroughTheReservedBlockAndComesOutToTheListeners)
{
    Opened plugin(testPlugin("hostingTest"));
    auto events = vardun::dsp::DefaultMidiEvents::create();
    // A note-on for the first MIDI channel: note 61 at velocity 90. The second byte is the one
    // compared below.
    const unsigned char note[3] = {0x90, 61, 90};
    events->add(note, 3, 0);
    plugin.impl->processMidi(events);
    EXPECT_EQ(plugin.command(kLastNote), 61);

    std::vector<int> sent;
    plugin.impl->addMidiListener([&sent](void*, const std::shared_ptr<vardun::dsp::IMidiEvents>& list) {
        for (int i = 0; i < list->getNumEvents(); ++i)
            sent.push_back(list->getMidiEvent(i).data[1]);
    });
    EXPECT_EQ(plugin.command(kSendNote, 64), 1);
    EXPECT_EQ(plugin.command(kSendNote, 65), 1);
    // Each note arrives once and in the order sent.
    EXPECT_EQ(sent, (std::vector<int>{64, 65}));
}

TEST(VSTPluginImpl, theBridgeKindAnswersLocallyAndTheTableAnswersItsOwnTexts)
{
    Opened bridge(testPlugin("hostingTest"), 3);
    char sampleRate[] = "";
    (void)sampleRate;
    auto* effect = bridge.impl->getEffect();
    // These requests carry the opened effect's record, which is how the callback finds the
    // implementation whose host information answers.
    EXPECT_EQ(processing::vst2HostCallback(effect, vst2::audioMasterGetSampleRate, 0, 0, nullptr, 0.0f), 48000);
    EXPECT_EQ(processing::vst2HostCallback(effect, vst2::audioMasterGetBlockSize, 0, 0, nullptr, 0.0f), 64);
    char unknown[] = "somethingElse";
    // The usual VST 2 answers to a can-do question: 1 for yes, -1 for no and 0 for a text the host
    // does not know.
    EXPECT_EQ(bridge.command(kAskCanDo, 0, unknown), 0);
    char sizeWindow[] = "sizeWindow";
    EXPECT_EQ(bridge.command(kAskCanDo, 0, sizeWindow), 1);
    char io[] = "acceptIOChanges";
    EXPECT_EQ(bridge.command(kAskCanDo, 0, io), -1);
    const auto* time = reinterpret_cast<const vst2::VstTimeInfo*>(
        processing::vst2HostCallback(effect, vst2::audioMasterGetTime, 0, vst2::kVstTempoValid, nullptr, 0.0f));
    // The callback returns the address of the time record as an integer. It is checked before the
    // flags are read through it.
    ASSERT_NE(time, nullptr);
    EXPECT_NE(time->flags & vst2::kVstTempoValid, 0);
    // A record nobody opened gets the fixed answers and nothing else.
    vst2::AEffect stranger{};
    EXPECT_EQ(processing::vst2HostCallback(&stranger, vst2::audioMasterVersion, 0, 0, nullptr, 0.0f), 2400);
    EXPECT_EQ(processing::vst2HostCallback(&stranger, vst2::audioMasterGetSampleRate, 0, 0, nullptr, 0.0f), 0);
}

// The host information of a plug-in inside a real host: that host's callback and effect.
class InsideHost : public KindHostInfo {
public:
    // Plays the plug-in that the real host sees. Only the address of its record matters to the
    // test, so it processes nothing and has no callback of its own.
    struct OuterEffect : platform::vst2::AudioEffectX {
        OuterEffect() : AudioEffectX(nullptr, 0, 0) {}
        void processReplacing(float**, float**, vst2::VstInt32) override {}
    };

    // The VST 2 callback is a plain function without a user pointer, so it finds its object
    // through this static. Only one InsideHost may exist at a time, and the callback must not be
    // called once it is destroyed.
    InsideHost() : KindHostInfo(0) { s_current = this; }
    ~InsideHost() override { s_current = nullptr; }
    platform::vst2::AudioEffectX* getEffect() override { return &outer; }
    platform::vst2::HostCallback getAudioMaster() override { return &callback; }

    OuterEffect outer;
    std::vector<std::pair<vst2::AEffect*, vst2::VstInt32>> calls;
    // Starts at -1 so that an answer of 0 proves the nested request was really made.
    vst2::VstIntPtr nestedAnswer = -1;

private:
    static vst2::VstIntPtr callback(vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr, void*, float)
    {
        // Recorded before the nested request is made, so if that one were wrongly sent on to this
        // callback it would show up as a second entry.
        s_current->calls.emplace_back(effect, opcode);
        // A host that asks back while it answers: the request takes the normal route.
        if (opcode == vst2::audioMasterGetVendorString)
            s_current->nestedAnswer =
                processing::vst2HostCallback(nullptr, vst2::audioMasterGetProductString, 0, 0, nullptr, 0.0f);
        return opcode == vst2::audioMasterGetVendorString ? 7 : 0;
    }
    static inline InsideHost* s_current = nullptr;
};

TEST(VSTPluginImpl, requestsFromInsideTheEntryReachTheRealHostOnceAsItsOwnEffect)
{
    auto host = std::make_shared<InsideHost>();
    VSTPluginImpl::ParameterList parameters;
    auto impl = std::make_shared<VSTPluginImpl>(host, &parameters, testPlugin("hostingTest"));
    using Call = std::pair<vst2::AEffect*, vst2::VstInt32>;
    // The call is there before open(), so it came from the module's entry during construction. It
    // carries the outer effect's record, the only one the real host knows.
    EXPECT_EQ(host->calls, (std::vector<Call>{{host->outer.getAeffect(), vst2::audioMasterGetVendorString}}));
    EXPECT_EQ(host->nestedAnswer, 0);
    // After the load, the same request from the module's own record goes the normal way: not yet
    // opened, nobody answers it.
    EXPECT_EQ(processing::vst2HostCallback(impl->getEffect(), vst2::audioMasterGetVendorString, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(host->calls.size(), 1u);
    impl->open();
    impl->close();
}

TEST(VSTPluginImpl, aClosedPluginsRecordNoLongerReachesIt)
{
    VSTPluginImpl::ParameterList parameters;
    auto host = std::make_shared<KindHostInfo>(3);
    auto impl = std::make_shared<VSTPluginImpl>(host, &parameters, testPlugin("hostingTest"));
    impl->open();
    auto* effect = impl->getEffect();
    EXPECT_EQ(VSTPluginImpl::findByEffect(effect).get(), impl.get());
    impl->close();
    // After close() the old pointer serves purely as a lookup key; the test does not read through
    // it.
    EXPECT_EQ(VSTPluginImpl::findByEffect(effect).get(), nullptr);
    impl->close();  // a second close does nothing
}

TEST(VSTPluginImpl, aShellListsItsNamedPluginsAndLoadsTheOneItsLocationNames)
{
    const std::string shell = testPlugin("hostingShell");
    VSTPluginImpl::ParameterList parameters;
    auto host = std::make_shared<KindHostInfo>(3);
    auto impl = std::make_shared<VSTPluginImpl>(host, &parameters, shell);
    try {
        impl->open();
        // Reached only if open() returns. FAIL() also leaves the test, so the checks in the
        // handler cannot be skipped unnoticed.
        FAIL() << "a shell without an id opened";
    } catch (const processing::ShellPluginException& e) {
        EXPECT_EQ(e.getLocation(), shell);
        using Entry = std::pair<std::string, std::string>;
        EXPECT_EQ(e.getPlugins(), (std::vector<Entry>{{"1234", "Alpha"}, {"5678", "Beta"}}));
    }
    // close() is also allowed after an open() that threw.
    impl->close();

    // The text after "@" chooses the plug-in inside the shell. With it open() no longer throws, so
    // Opened can be used.
    Opened chosen(shell + "@1234", 3);
    EXPECT_EQ(chosen.command(kCurrentIdAtEntry), 1234);
    EXPECT_EQ(chosen.impl->getPluginInfo().uidX, "1234");
    // Outside a load the id is nobody's business.
    EXPECT_EQ(processing::vst2HostCallback(nullptr, vst2::audioMasterCurrentId, 0, 0, nullptr, 0.0f), 0);
}

TEST(VSTPluginImpl, modulesThatGiveNoEffectLeaveTheEmptyEffectAndTheLoadText)
{
    for (const std::string& location :
         {testPlugin("hostingNoMagic"), testPlugin("hostingThrowing"), std::string("/nowhere/missing.so")}) {
        // Unlike a shell without an id, a module that cannot be loaded does not make open() throw:
        // the object stays usable and answers with empty values.
        Opened plugin(location, 3);
        EXPECT_FALSE(plugin.impl->isLoaded()) << location;
        EXPECT_EQ(plugin.impl->getErrorText(), "could not load " + location);
        EXPECT_TRUE(plugin.parameters.empty());
        EXPECT_EQ(plugin.impl->getNumPrograms(), 0);
        EXPECT_EQ(plugin.impl->getProgram(), -1);
        EXPECT_EQ(plugin.impl->getNumOutputs(), 0);
        // The name falls back to the file name without folder and extension. The 4 takes off the
        // slash and ".so": for "/x/abc.so", 9 - 2 - 4 leaves the three letters of "abc".
        EXPECT_EQ(plugin.impl->getPluginInfo().name, location == "/nowhere/missing.so" ? "missing" : location.substr(location.rfind('/') + 1, location.size() - location.rfind('/') - 4));
        EXPECT_EQ(plugin.impl->getState().size, 0);
    }
}

TEST(VSTPluginImpl, restoredParametersKeepTheirNamesAndRangesAndTheListIsCutToThePlugins)
{
    VSTPluginImpl::ParameterList parameters;
    // Four stored parameters for a plug-in that has two, as if restored before the module is
    // opened.
    for (int i = 0; i < 4; ++i) {
        parameters.push_back(processing::parameter::Parameter::create(i));
        parameters.back()->setName("stored " + std::to_string(i));
    }
    auto host = std::make_shared<KindHostInfo>(3);
    auto impl = std::make_shared<VSTPluginImpl>(host, &parameters, testPlugin("hostingTest"));
    impl->open();
    ASSERT_EQ(parameters.size(), 2u);
    // The stored name wins over the plug-in's own "Gain"; open() reuses the first two entries and
    // drops the last two.
    EXPECT_EQ(parameters[0]->getName(), "stored 0");
    EXPECT_FLOAT_EQ(parameters[0]->getMaximum(), 1.0f);
    impl->close();
}

}  // namespace
