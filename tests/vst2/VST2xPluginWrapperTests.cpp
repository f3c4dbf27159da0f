/*
 * Tests the wrapper from both sides. Calls from the host go through the function pointers of the
 * effect record and show up in the ProbePlug members; calls from the plug-in go through the IHost
 * interface and show up in the FakeHost's list of calls. Each test constructs the FakeHost before
 * the wrapper, because the wrapper already calls its host while it is being built, and the host
 * has to outlive it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "vst2/FakeHost.h"
#include "vst2/ProbePlug.h"

namespace {

using namespace corvane::test;
namespace vst2 = platform::vst2;

// Goes through the record's dispatcher pointer as a host does, passing the record itself as first
// argument. The defaults stand for arguments an opcode does not use.
std::intptr_t call(vst2::AEffect* effect, std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                   void* ptr = nullptr, float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// The traits are template arguments and cannot be looped over, so each row carries its expected
// values beside a pointer to the factory for the matching instantiation.
struct TraitsCase {
    std::int32_t outputs;
    bool instrument;
    std::int32_t id;
    std::unique_ptr<vst2::AudioEffectX> (*make)();
};

// Returning the base class gives all instantiations one signature, which lets them share the
// table's function pointer type.
template <std::int32_t Outputs, std::int32_t Instrument, std::int32_t Id>
std::unique_ptr<vst2::AudioEffectX> make()
{
    return std::make_unique<ProbeWrapper<Outputs, Instrument, Id>>(FakeHost::callback());
}

TEST(VST2xPluginWrapper, effectRecordCarriesEachBuildsTraits)
{
    const TraitsCase cases[] = {
        {2, false, 0x5F6B656C, &make<2, 0, 0x5F6B656C>},   {2, true, 0x5F6B656E, &make<2, 1, 0x5F6B656E>},
        {4, true, 0x5F6B6576, &make<4, 1, 0x5F6B6576>},    {8, true, 0x5F6B6586, &make<8, 1, 0x5F6B6586>},
        {16, true, 0x5F6B65A6, &make<16, 1, 0x5F6B65A6>},
    };
    FakeHost host;
    for (const auto& c : cases) {
        auto effect = c.make();
        const auto& record = *effect->getAeffect();
        SCOPED_TRACE(c.outputs);
        EXPECT_EQ(record.magic, vst2::kEffectMagic);
        EXPECT_EQ(record.uniqueID, c.id);
        EXPECT_EQ(record.numInputs, 2);
        EXPECT_EQ(record.numOutputs, c.outputs);
        EXPECT_EQ(record.numParams, 512);
        EXPECT_EQ(record.numPrograms, 0);
        // Flags are tested one at a time, so other bits in the record do not disturb the result.
        EXPECT_EQ((record.flags & vst2::effFlagsIsSynth) != 0, c.instrument);
        EXPECT_NE(record.flags & vst2::effFlagsCanReplacing, 0);
        EXPECT_NE(record.flags & vst2::effFlagsProgramChunks, 0);
        EXPECT_EQ(record.flags & vst2::effFlagsNoSoundInStop, 0);
        EXPECT_EQ(record.flags & vst2::effFlagsHasEditor, 0);
        EXPECT_EQ(call(effect->getAeffect(), vst2::effGetPlugCategory), c.instrument ? vst2::kPlugCategSynth : vst2::kPlugCategUnknown);
    }
}

TEST(VST2xPluginWrapper, canDoAnswersOneOnlyForTheExactEventTexts)
{
    FakeHost host;
    ProbeWrapper<2, 0> wrapper(FakeHost::callback());
    // The near misses differ by an added or missing letter or by one capital, so a prefix match or
    // a comparison that ignores case would fail. An unsupported text answers -1, not 0.
    const std::pair<const char*, std::intptr_t> cases[] = {
        {"receiveVstEvents", 1},   {"receiveVstMidiEvent", 1}, {"sendVstEvents", -1},        {"", -1},
        {"receiveVstMidiEvents", -1}, {"ReceiveVstEvents", -1}, {"receiveVstEvent", -1},     {"sizeWindow", -1},
    };
    for (const auto& [text, expected] : cases) {
        // The dispatcher takes a pointer to mutable data, hence a copy of the literal.
        std::string buffer(text);
        EXPECT_EQ(call(wrapper.getAeffect(), vst2::effCanDo, 0, 0, buffer.data()), expected) << text;
    }
}

TEST(VST2xPluginWrapper, pinPropertiesAreActiveStereoBelowTheChannelCountOnly)
{
    FakeHost host;
    ProbeWrapper<8, 1> wrapper(FakeHost::callback());
    struct Case {
        std::int32_t opcode;
        std::int32_t index;
        bool answered;
    };
    // The wrapper has two inputs and eight outputs, so the last valid indices are 1 and 7. The
    // rows try the first and last valid index, the one just past the end, and -1.
    const Case cases[] = {
        {vst2::effGetInputProperties, 0, true},  {vst2::effGetInputProperties, 1, true},
        {vst2::effGetInputProperties, 2, false}, {vst2::effGetInputProperties, -1, false},
        {vst2::effGetOutputProperties, 0, true}, {vst2::effGetOutputProperties, 7, true},
        {vst2::effGetOutputProperties, 8, false}, {vst2::effGetOutputProperties, -1, false},
    };
    for (const auto& c : cases) {
        vst2::VstPinProperties props;
        // A known fill makes every write to the structure visible to the comparison below.
        std::memset(&props, 0x55, sizeof props);
        vst2::VstPinProperties untouched = props;
        const auto answer = call(wrapper.getAeffect(), c.opcode, c.index, 0, &props);
        SCOPED_TRACE(std::to_string(c.opcode) + "/" + std::to_string(c.index));
        EXPECT_EQ(answer, c.answered ? 1 : 0);
        if (c.answered) {
            EXPECT_EQ(props.flags, 3);
            // The flags are the one field an answered call may change. Putting the fill back lets
            // memcmp cover the rest, and a refused call must leave the flags alone as well.
            props.flags = untouched.flags;
        }
        EXPECT_EQ(std::memcmp(&props, &untouched, sizeof props), 0);
    }
}

TEST(VST2xPluginWrapper, processEventsReachesThePluginOnlyWithEvents)
{
    FakeHost host;
    ProbeWrapper<2, 0> wrapper(FakeHost::callback());
    // A null block answers 0. An empty one below answers 1, yet the plug-in is not called for it.
    EXPECT_EQ(call(wrapper.getAeffect(), vst2::effProcessEvents, 0, 0, nullptr), 0);

    vst2::VstEvents none{};
    EXPECT_EQ(call(wrapper.getAeffect(), vst2::effProcessEvents, 0, 0, &none), 1);
    EXPECT_TRUE(wrapper.eventBlocks.empty());

    vst2::VstMidiEvent note{};
    note.type = vst2::kVstMidiType;
    note.byteSize = sizeof note;
    vst2::VstEvents one{};
    one.numEvents = 1;
    // The block holds pointers, not copies, so `note` has to live until the call returns.
    one.events[0] = reinterpret_cast<vst2::VstEvent*>(&note);
    EXPECT_EQ(call(wrapper.getAeffect(), vst2::effProcessEvents, 0, 0, &one), 1);
    EXPECT_EQ(wrapper.eventBlocks, std::vector<std::int32_t>{1});
}

TEST(VST2xPluginWrapper, effectBuildAsksForMidiAtConstructionAndAtEveryResume)
{
    FakeHost host;
    ProbeWrapper<2, 0> wrapper(FakeHost::callback());
    EXPECT_EQ(host.count(vst2::audioMasterWantMidi), 1);
    call(wrapper.getAeffect(), vst2::effMainsChanged, 0, 1);
    call(wrapper.getAeffect(), vst2::effMainsChanged, 0, 0);
    call(wrapper.getAeffect(), vst2::effMainsChanged, 0, 1);
    // One request from construction and one from each of the two calls with value 1; the call with
    // value 0 in between adds none.
    EXPECT_EQ(host.count(vst2::audioMasterWantMidi), 3);
}

TEST(VST2xPluginWrapper, parameterTextsReachTheHostCutOrEmpty)
{
    FakeHost host;
    ProbeWrapper<2, 0> wrapper(FakeHost::callback());
    wrapper.parameterName = "a name longer than sixteen";
    char text[64];
    // The fill makes a missing terminator show up as trailing x characters.
    std::memset(text, 'x', sizeof text);
    call(wrapper.getAeffect(), vst2::effGetParamName, 3, 0, text);
    // Sixteen characters remain and the terminator follows them.
    EXPECT_STREQ(text, "a name longer th");

    for (auto opcode : {vst2::effGetParamLabel, vst2::effGetParamDisplay}) {
        std::memset(text, 'x', sizeof text);
        call(wrapper.getAeffect(), opcode, 3, 0, text);
        // The probe supplies no text for these two opcodes, and the host's buffer must then hold
        // an empty string and not its old content.
        EXPECT_STREQ(text, "");
    }
}

TEST(VST2xPluginWrapper, hostCallsAreForwardedToThePluginObject)
{
    FakeHost host;
    ProbeWrapper<2, 0> wrapper(FakeHost::callback());
    auto* effect = wrapper.getAeffect();
    call(effect, vst2::effOpen);
    call(effect, vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    call(effect, vst2::effSetBlockSize, 0, 256);
    // Parameters and audio have their own function pointers in the record and do not pass through
    // the dispatcher.
    effect->setParameter(effect, 7, 0.5f);
    // Index 3 times 0.25; the value set for parameter 7 plays no part.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 3), 0.75f);
    float* channels[2] = {nullptr, nullptr};
    // With zero frames the null channel pointers are not read, and the probe merely counts the
    // call.
    effect->processReplacing(effect, channels, channels, 0);
    EXPECT_EQ(wrapper.opens, 1);
    EXPECT_EQ(wrapper.sampleRate, 48000.0f);
    EXPECT_EQ(wrapper.blockSize, 256);
    EXPECT_EQ(wrapper.blocks, 1);
    ASSERT_EQ(wrapper.sets.size(), 1u);
    EXPECT_EQ(wrapper.sets[0], std::make_pair(7, 0.5f));
}

TEST(VST2xPluginWrapper, vendorProductAndVersionFitTheHostsBuffers)
{
    FakeHost host;
    ProbeWrapper<2, 0> wrapper(FakeHost::callback());
    char text[64];
    EXPECT_EQ(call(wrapper.getAeffect(), vst2::effGetProductString, 0, 0, text), 1);
    EXPECT_STREQ(text, "Corvane");
    EXPECT_EQ(call(wrapper.getAeffect(), vst2::effGetVendorString, 0, 0, text), 1);
    EXPECT_LT(std::strlen(text), 64u);
    EXPECT_GT(std::strlen(text), 0u);
    EXPECT_EQ(call(wrapper.getAeffect(), vst2::effGetVendorVersion), 1072);

    // A text longer than the buffer keeps 63 characters and the terminating zero.
    char buffer[64];
    // The limit counts characters without the terminator, so a buffer of 64 takes 63.
    vardun::dsp::vst::copyCut(std::string(100, 'v'), buffer, 63);
    EXPECT_EQ(std::strlen(buffer), 63u);
}

TEST(VST2xPluginWrapper, automateParameterReportsOneEditGestureWithTheCurrentValue)
{
    FakeHost host;
    ProbeWrapper<2, 0> wrapper(FakeHost::callback());
    // Drops what construction recorded, so that the full list of opcodes can be compared.
    host.calls.clear();
    static_cast<vardun::dsp::IHost&>(wrapper).automateParameter(5);
    EXPECT_EQ(host.opcodes(), (std::vector<std::int32_t>{vst2::audioMasterBeginEdit, vst2::audioMasterAutomate, vst2::audioMasterEndEdit}));
    EXPECT_EQ(host.calls[1].index, 5);
    // Index 5 times 0.25. The value reaches the host as the plug-in gave it, not limited to 1.
    EXPECT_FLOAT_EQ(host.calls[1].opt, 1.25f);
    // The effect base sets the parameter itself before telling the host.
    ASSERT_EQ(wrapper.sets.size(), 1u);
    EXPECT_EQ(wrapper.sets[0], std::make_pair(5, 1.25f));
}

TEST(VST2xPluginWrapper, delayAndChannelChangesReachTheRecordAndTheHost)
{
    FakeHost host;
    ProbeWrapper<2, 0> wrapper(FakeHost::callback());
    auto& ihost = static_cast<vardun::dsp::IHost&>(wrapper);
    host.calls.clear();
    ihost.setInitialDelay(256);
    EXPECT_EQ(wrapper.getAeffect()->initialDelay, 256);
    ihost.setIO(4, 6);
    EXPECT_EQ(ihost.getNumInputs(), 4);
    EXPECT_EQ(ihost.getNumOutputs(), 6);
    EXPECT_EQ(ihost.getNumParameters(), 512);
    // One notice for the delay and one for the channel counts; the three getters in between make
    // no host call.
    EXPECT_EQ(host.opcodes(), (std::vector<std::int32_t>{vst2::audioMasterIOChanged, vst2::audioMasterIOChanged}));
}

TEST(VST2xPluginWrapper, sizeWindowAsksOnlyHostsThatCanSizeWindows)
{
    FakeHost host;
    ProbeWrapper<2, 0> wrapper(FakeHost::callback());
    auto& ihost = static_cast<vardun::dsp::IHost&>(wrapper);
    // The fake host's canDo set is still empty, so the wrapper gives up before sending a size
    // request.
    EXPECT_FALSE(ihost.sizeWindow(640, 480));
    EXPECT_EQ(host.count(vst2::audioMasterSizeWindow), 0);
    // Adding the ability while the wrapper exists has an effect, so the answer must be asked for
    // again and not remembered from the first attempt.
    host.canDo.insert("sizeWindow");
    EXPECT_TRUE(ihost.sizeWindow(640, 480));
    ASSERT_EQ(host.count(vst2::audioMasterSizeWindow), 1);
    // Width travels in the index and height in the value.
    EXPECT_EQ(host.calls.back().index, 640);
    EXPECT_EQ(host.calls.back().value, 480);
}

TEST(VST2xPluginWrapper, timeInfoIsConvertedOrZeroWhenTheHostGivesNone)
{
    FakeHost host;
    ProbeWrapper<2, 0> wrapper(FakeHost::callback());
    auto& ihost = static_cast<vardun::dsp::IHost&>(wrapper);
    vardun::dsp::HostTimeInfo record;
    // Stale content, so that the zeroing on a missing answer can be seen.
    record.tempo = 99;
    record.flags = 0xffffffff;
    EXPECT_FALSE(ihost.getTimeInfo(vardun::dsp::HostTimeInfo::kRequestTempo, record));
    EXPECT_EQ(record.tempo, 0);
    EXPECT_EQ(record.flags, 0u);
    // The request was converted to the VST bit and sent although no time record came back.
    EXPECT_EQ(host.calls.back().value, vst2::kVstTempoValid);

    host.answersTime = true;
    host.time.tempo = 140;
    host.time.samplePos = 4096;
    host.time.flags = vst2::kVstTransportPlaying | vst2::kVstTempoValid;
    EXPECT_TRUE(ihost.getTimeInfo(vardun::dsp::HostTimeInfo::kRequestAll, record));
    EXPECT_EQ(record.tempo, 140);
    EXPECT_EQ(record.samplePos, 4096);
    // The tempo validity bit in the host's answer is not carried into the internal flags.
    EXPECT_EQ(record.flags, vardun::dsp::HostTimeInfo::kPlaying);
    EXPECT_EQ(host.calls.back().value, 0xff00);
}

TEST(VST2xPluginWrapper, closeThroughTheRecordDestroysThePluginObject)
{
    FakeHost host;
    const int before = ProbePlug::s_alive;
    // A plain pointer, because effClose deletes the wrapper and a smart pointer would delete it a
    // second time. The record goes with it, so `effect` must not be used after the close.
    auto* wrapper = new ProbeWrapper<2, 0>(FakeHost::callback());
    EXPECT_EQ(ProbePlug::s_alive, before + 1);
    auto* effect = wrapper->getAeffect();
    EXPECT_EQ(call(effect, vst2::effClose), 1);
    EXPECT_EQ(ProbePlug::s_alive, before);
}

}  // namespace
