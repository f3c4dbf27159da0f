/*
 * Calls effects through the C record a host holds and checks that exceptions stop at its function
 * pointers, that records made elsewhere yield no effect object, and that automation sets the value
 * before reporting it. In the tests that build an effect, the fake host is declared first, so it
 * outlives the effect that uses its callback.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/vst2/AudioEffectX.h"
#include "vst2/FakeHost.h"

namespace {

using corvane::test::FakeHost;
namespace vst2 = platform::vst2;

/// An effect whose every call throws, as a broken plug-in object would.
class ThrowingEffect : public vst2::AudioEffectX {
public:
    explicit ThrowingEffect(vst2::HostCallback host) : AudioEffectX(host, 0, 4) { setNumOutputs(2); }
    void processReplacing(float**, float**, vst2::VstInt32) override { throw std::runtime_error("block"); }
    void open() override { throw std::runtime_error("open"); }
    // Throws an int, so a handler that catches only std::exception would let this one through to
    // the host.
    void setParameter(vst2::VstInt32, float) override { throw 1; }
    float getParameter(vst2::VstInt32) override { throw std::logic_error("get"); }
    vst2::VstInt32 canDo(char*) override { throw std::runtime_error("canDo"); }
};

TEST(AudioEffectX, noExceptionLeavesACallFromTheHost)
{
    FakeHost host;
    ThrowingEffect effect(FakeHost::callback());
    auto* record = effect.getAeffect();
    char text[] = "receiveVstEvents";
    EXPECT_EQ(record->dispatcher(record, vst2::effOpen, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(record->dispatcher(record, vst2::effCanDo, 0, 0, text, 0), 0);
    EXPECT_NO_THROW(record->setParameter(record, 0, 0.5f));
    EXPECT_EQ(record->getParameter(record, 0), 0.0f);

    // A block that fails is silent.
    float left[4] = {1, 1, 1, 1}, right[4] = {1, 1, 1, 1};
    // The same buffers serve as input and output and start at 1, so a sum of 0 shows that silence
    // was written after the throw; untouched samples would add up to 2.
    float* outputs[2] = {left, right};
    record->processReplacing(record, outputs, outputs, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(left[i] + right[i], 0.0f);
}

TEST(AudioEffectX, recordsMadeElsewhereAreRefused)
{
    vst2::AEffect foreign{};
    foreign.magic = vst2::kEffectMagic;
    // With the right magic and a non-null object pointer, the record passes both of those checks;
    // it has to be refused on other grounds.
    foreign.object = &foreign;
    EXPECT_EQ(vst2::AudioEffectX::fromAeffect(&foreign), nullptr);
    EXPECT_EQ(vst2::AudioEffectX::fromAeffect(nullptr), nullptr);
}

TEST(AudioEffectX, setParameterAutomatedSetsFirstThenTellsTheHost)
{
    struct Recording : vst2::AudioEffectX {
        explicit Recording(vst2::HostCallback host, FakeHost& fake) : AudioEffectX(host, 0, 4), m_fake(fake) {}
        void processReplacing(float**, float**, vst2::VstInt32) override {}
        void setParameter(vst2::VstInt32 index, float) override { hostCallsWhenSet = m_fake.calls.size(), lastIndex = index; }
        FakeHost& m_fake;
        // Starts at a value the test does not expect, so the check for 0 also fails if
        // setParameter never runs. A 0 means the host had received no call when the value was set.
        std::size_t hostCallsWhenSet = 99;
        vst2::VstInt32 lastIndex = -1;
    };
    FakeHost host;
    Recording effect(FakeHost::callback(), host);
    effect.setParameterAutomated(2, 0.25f);
    EXPECT_EQ(effect.hostCallsWhenSet, 0u);
    EXPECT_EQ(effect.lastIndex, 2);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].opcode, vst2::audioMasterAutomate);
    EXPECT_EQ(host.calls[0].opt, 0.25f);
}

}  // namespace
