/*
 * Drives Volume and Pan through a test rig and compares the output with gains worked out by hand.
 * A constant input makes the gain at each sample visible, which is how the ramp tests see where a
 * fade starts, how it moves and when it ends. A value set on Volume's parameter is only posted;
 * the next block takes it and starts a ramp from the gain in force. The steady path is also called
 * directly on blocks of unequal length. State tests cover what each processor needs from the host
 * when it is read back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ArchiveRig.h"
#include "ProcessorRig.h"
#include "processing/concreteAdapter/Pan.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/parameter/Parameter.h"
#include "support/FakeHostInfo.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using corvane::test::ArchivedHost;
using corvane::test::ProcessorRig;
using processing::Pan;
using processing::Frames;
using processing::Volume;

// Creating the object and connecting its parameter are two steps. The tests here rely on the
// second for later parameter changes to reach the fade.
std::shared_ptr<Volume> makeVolume(const std::shared_ptr<kel::processing::IHostInfo>& host, float initial = 1.f)
{
    auto volume = processing::makeObject<Volume>(host, initial);
    volume->connectVolumeParameter();
    return volume;
}

// The gains a processor applied: output / input for a constant input of 1.
std::vector<float> gains(processing::ProcessAdapter& processor, int samples, int block)
{
    // The rig is new on each call, but the processor keeps its fade, so a second call goes on from
    // the gain the first one reached.
    ProcessorRig rig(processor, block);
    std::vector<float> ones(static_cast<std::size_t>(samples), 1.f), left, right;
    rig.runSignal(ones, ones, block, left, right);
    // Both channels must get the same gain, which is why returning the left one is enough.
    EXPECT_EQ(left, right);
    return left;
}

TEST(Volume, IsBuiltWithItsNamesAndOneParameter)
{
    auto host = std::make_shared<ArchivedHost>(48000.f, 64);
    auto volume = makeVolume(host, 0.8f);
    EXPECT_EQ(volume->getName(), "Volume");
    EXPECT_EQ(volume->getInputNode(0)->getName(), "Volume Input Node");
    EXPECT_EQ(volume->getOutputNode(0)->getName(), "Volume Output Node");
    EXPECT_EQ(volume->getNumParameters(), 1);
    EXPECT_EQ(volume->getParameter(0)->getName(), "Volume");
    // There is a single parameter, and an index beyond it still yields that one.
    EXPECT_EQ(volume->getParameter(7), volume->getParameter(0));
    EXPECT_FLOAT_EQ(volume->getParameter(0)->getValue(), 0.8f);
    // 5 ms at 48 samples per ms.
    EXPECT_EQ(volume->getFade().getDuration(), 240.f);
}

TEST(Volume, ASteadyVolumeScalesFromTheFirstSample)
{
    auto host = std::make_shared<ArchivedHost>(48000.f, 64);
    // A newly built volume starts at its initial value, without a ramp up from 0; one read from a
    // state behaves differently, as a later test shows.
    for (float v : {1.f, 0.25f}) {
        auto volume = makeVolume(host, v);
        for (float g : gains(*volume, 200, 64))
            ASSERT_EQ(g, v);
    }
}

TEST(Volume, AChangeRampsLinearlyOverFiveMilliseconds)
{
    struct Case {
        float rate;
        float duration;  // 5 ms in samples
    };
    for (const Case& c : {Case{44100.f, 220.5f}, Case{48000.f, 240.f}, Case{22050.f, 110.25f}}) {
        auto host = std::make_shared<ArchivedHost>(c.rate, 64);
        auto volume = makeVolume(host);
        // Set before the first block, so the ramp from 1 to 0 begins at sample 0.
        volume->getParameter(0)->setValue(0.f);
        const auto g = gains(*volume, 512, 64);
        // Durations may be fractional. With 220.5 the ramp covers samples 0 to 220, where the gain
        // is still 1 - 220 / 220.5, about 0.002; sample 221 is the first at exactly 0.
        const int ramp = static_cast<int>(std::ceil(c.duration));
        for (int k = 0; k < ramp; ++k)
            ASSERT_FLOAT_EQ(g[static_cast<std::size_t>(k)], 1.f - float(k) / c.duration) << c.rate << " " << k;
        for (std::size_t k = static_cast<std::size_t>(ramp); k < g.size(); ++k)
            ASSERT_EQ(g[k], 0.f) << c.rate << " " << k;
    }
}

TEST(Volume, AChangeDuringARampStartsANewOneFromTheGainReached)
{
    auto host = std::make_shared<ArchivedHost>(48000.f, 64);
    auto volume = makeVolume(host);
    ProcessorRig rig(*volume, 64);
    for (int i = 0; i < 64; ++i)
        rig.input().channel(0)[i] = rig.input().channel(1)[i] = 1.f;
    volume->getParameter(0)->setValue(0.f);
    rig.run(64);
    const float reached = volume->getFade().getCurrent();
    // The first sample of a ramp still has the old gain, so after 64 samples the fade stands at
    // step 63: 1 - 63 / 240 = 0.7375.
    EXPECT_FLOAT_EQ(reached, 1.f - 63.f / 240.f);
    volume->getParameter(0)->setValue(1.f);
    // A single sample is enough to take the new target. It must come out at the gain already
    // reached, or the output would jump.
    processing::Frames* out = rig.run(1);
    EXPECT_FLOAT_EQ(out->channel(0)[0], reached);
    EXPECT_FLOAT_EQ(volume->getFade().getTarget(), 1.f);
    EXPECT_EQ(volume->getFade().getPosition(), 1.f);
}

TEST(Volume, ValueChangesWaitForTheStartOfTheNextBlock)
{
    auto host = std::make_shared<ArchivedHost>(48000.f, 64);
    auto volume = makeVolume(host);
    volume->getParameter(0)->setValue(0.5f);
    volume->getParameter(0)->setValue(0.f);  // the last value posted wins
    EXPECT_EQ(volume->getFade().getTarget(), 1.f);  // not taken yet
    // One sample makes one block, and a block takes the posted value at its start.
    gains(*volume, 1, 64);
    EXPECT_EQ(volume->getFade().getTarget(), 0.f);
    // A start of 1 shows that the intermediate 0.5 never became a target.
    EXPECT_EQ(volume->getFade().getStart(), 1.f);
}

TEST(Volume, TheHostSampleRateSetsTheRampLength)
{
    auto host = std::make_shared<ArchivedHost>(48000.f, 64);
    auto volume = makeVolume(host);
    // Changing the host does not touch the volume by itself; hostSettingsChanged reads the rate
    // again, here 96000 * 0.005 = 480.
    host->setSampleRate(96000.f);
    volume->hostSettingsChanged();
    EXPECT_EQ(volume->getFade().getDuration(), 480.f);
    // 100 * 0.005 would be half a sample, which is raised to 1.
    host->setSampleRate(100.f);  // below 200 Hz: one sample
    volume->hostSettingsChanged();
    EXPECT_EQ(volume->getFade().getDuration(), 1.f);
}

TEST(Volume, HostSettingsWithoutHostRaise)
{
    auto host = std::make_shared<ArchivedHost>(48000.f, 64);
    auto volume = makeVolume(host);
    // The volume does not keep its host alive, so this leaves it without one.
    host.reset();
    try {
        volume->hostSettingsChanged();
        FAIL();
    } catch (const vardun::com::exceptions::IllegalStateException& e) {
        EXPECT_STREQ(e.what(), "Hostinfo == NULL");
    }
    // The failed call must leave the earlier ramp length in place.
    EXPECT_EQ(volume->getFade().getDuration(), 240.f);
}

TEST(Volume, AVolumeReadFromTheStateRampsUpFromSilence)
{
    auto host = std::make_shared<ArchivedHost>(44100.f, 64);
    auto volume = makeVolume(host);
    volume->getParameter(0)->setValue(0.5f);
    auto reloaded = corvane::test::reload(host, volume);
    auto loaded = std::dynamic_pointer_cast<Volume>(reloaded.processor);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getName(), "Volume");
    EXPECT_EQ(loaded->getInputNode(0)->getName(), "Volume Input Node");
    EXPECT_FLOAT_EQ(loaded->getParameter(0)->getValue(), 0.5f);
    const auto g = gains(*loaded, 256, 64);
    // The loaded fade runs from 0 to the stored 0.5 over 220.5 samples: sample 100 is at about
    // 0.227, and 221 is the first sample past the end.
    EXPECT_EQ(g[0], 0.f);
    EXPECT_FLOAT_EQ(g[100], 0.5f * 100.f / 220.5f);
    EXPECT_EQ(g[221], 0.5f);
    // Connected again: a new value ramps.
    loaded->getParameter(0)->setValue(1.f);
    // Runs one sample so that the value posted above is taken.
    gains(*loaded, 1, 64);
    EXPECT_EQ(loaded->getFade().getTarget(), 1.f);
}

TEST(Volume, ReadingWithoutHostInformationRaises)
{
    auto host = std::make_shared<ArchivedHost>(44100.f, 64);
    auto volume = makeVolume(host);
    // A state whose processor had lost its host when it was written.
    host.reset();
    // Writing without a host succeeds; it is the reading that raises, because the volume asks for
    // its host then.
    const std::string text = corvane::test::saveProcessor(nullptr, volume);
    EXPECT_THROW(corvane::test::loadProcessor(text), vardun::com::exceptions::IllegalStateException);
}

// The plan runs a steady Volume on the blocks it resolved: in place, or writing or adding its result
// into another block. A block shorter than the cycle's n gives or takes only what it holds: the
// input's samples, then silence up to the written block's length. Nothing past a block is touched.
TEST(Volume, aResolvedCycleKeepsToTheBlocksItIsGiven)
{
    enum class Into { inPlace, written, added };
    struct Case {
        const char* name;
        Into into;
        int n;
        int inputLength;
        // Room in the separate result block. The in-place rows give 0 because nothing is written
        // there.
        int resultLength;  // not for in place
    };
    const Case cases[] = {
        {"in place, whole", Into::inPlace, 16, 16, 0},
        {"in place, input shorter", Into::inPlace, 16, 12, 0},
        {"in place, no samples", Into::inPlace, 0, 16, 0},
        {"written, whole", Into::written, 16, 16, 16},
        {"written, input shorter", Into::written, 16, 12, 16},
        {"written, result shorter", Into::written, 16, 16, 10},
        {"written, n below 0", Into::written, -3, 16, 16},
        {"added, whole", Into::added, 16, 16, 16},
        {"added, input shorter", Into::added, 16, 12, 16},
        {"added, result shorter", Into::added, 16, 16, 10},
    };
    constexpr int kRoom = 20;  // each buffer: its block's samples, then samples no block holds
    constexpr float kGain = 0.5f;
    constexpr float kBefore = 7.0f;
    auto host = std::make_shared<ArchivedHost>(48000.f, 64);
    auto volume = makeVolume(host, kGain);
    const auto call = volume->resolvedCall();
    {
        // Past the fade a new processor starts with (5 ms at the one gain): the steady cycle from here.
        std::vector<float> left(256), right(256);
        // The frame refers to the two vectors and does not own them, so they must outlive it.
        processing::Frames warm(left.data(), right.data(), 256);
        // 256 samples are more than the 240 of the fade, so it has ended when the cases begin.
        // Otherwise the first of them would still run the fading path.
        call(*volume, warm, nullptr, false, {0, 0}, 256);
        ASSERT_TRUE(volume->getFade().hasEnded());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, since the in-place cases overwrite their input.
        std::vector<float> in[2], out[2];
        for (int ch = 0; ch < 2; ++ch) {
            // Left holds 1 to 20 and right -1 to -20, so a swapped channel or a shifted sample
            // gives a wrong value at once.
            for (int i = 0; i < kRoom; ++i)
                in[ch].push_back(static_cast<float>((ch == 0 ? 1 : -1) * (i + 1)));
            // The filling of 7 makes an untouched sample recognisable and gives the added cases
            // something to add to.
            out[ch].assign(kRoom, kBefore);
        }
        const std::vector<float> inBefore[2] = {in[0], in[1]};
        processing::Frames input(in[0].data(), in[1].data(), c.inputLength);
        processing::Frames result(out[0].data(), out[1].data(), c.resultLength);
        // A null target asks for the result in the input block itself.
        Frames* const target = c.into == Into::inPlace ? nullptr : &result;
        Frames& given = call(*volume, input, target, c.into == Into::added, {0, 0}, c.n);
        // The caller goes on with the returned block, so it has to be the one that holds the
        // result.
        EXPECT_EQ(&given, c.into == Into::inPlace ? &input : &result);

        // The number of samples to be accounted for: n limited to the written block, and 0 for a
        // negative n. With a result of 10 and n = 16 it is 10.
        const int length = std::clamp(c.n, 0, c.into == Into::inPlace ? c.inputLength : c.resultLength);
        // The part of it that has input behind it: with an input of 12 and n = 16, length is 16
        // and count is 12.
        const int count = std::min(length, c.inputLength);
        for (int ch = 0; ch < 2; ++ch) {
            const auto at = [](int i) { return static_cast<std::size_t>(i); };
            for (int i = 0; i < kRoom; ++i) {
                const float source = inBefore[ch][at(i)];
                // In place, samples from count on keep their old value, both the rest of the block
                // and the room behind it.
                if (c.into == Into::inPlace) {
                    ASSERT_EQ(in[ch][at(i)], i < count ? kGain * source : source) << "channel " << ch << ", sample " << i;
                    continue;
                }
                ASSERT_EQ(in[ch][at(i)], source) << "input channel " << ch << ", sample " << i;
                // For a written result with 12 input samples, 0 to 11 hold half the input, 12 to
                // 15 become 0 and 16 to 19 stay 7. In the added case 12 to 15 also stay 7, as
                // adding silence changes nothing.
                float expected = kBefore;
                if (i < count)
                    expected = c.into == Into::added ? kBefore + kGain * source : kGain * source;
                else if (i < length && c.into == Into::written)
                    expected = 0.0f;
                ASSERT_EQ(out[ch][at(i)], expected) << "channel " << ch << ", sample " << i;
            }
        }
    }
}

TEST(Pan, IsBuiltWithItsNamesAndAHalfwayValue)
{
    auto host = std::make_shared<ArchivedHost>();
    auto pan = processing::makeObject<Pan>(host);
    EXPECT_EQ(pan->getName(), "Pan");
    EXPECT_EQ(pan->getInputNode(0)->getName(), "PanAdapter_Input");
    EXPECT_EQ(pan->getOutputNode(0)->getName(), "PanAdapter_Output");
    // As with Volume, an index past the only parameter still finds it.
    EXPECT_EQ(pan->getParameter(3)->getName(), "Pan");
    EXPECT_EQ(pan->getNumParameters(), 1);
    EXPECT_FLOAT_EQ(pan->getParameter(0)->getValue(), 0.5f);
}

TEST(Pan, TheLawWeightsLeftAgainstRightWithoutMixing)
{
    auto host = std::make_shared<ArchivedHost>();
    auto pan = processing::makeObject<Pan>(host);
    struct Case {
        float value, left, right;
    };
    const std::vector<float> in(64, 0.8f);
    // Left is scaled by 1 - value and right by value: at 0.25 an input of 0.8 gives 0.6 and 0.2.
    // In the middle both sides get half.
    for (const Case& c : {Case{0.f, 0.8f, 0.f}, Case{0.5f, 0.4f, 0.4f}, Case{1.f, 0.f, 0.8f}, Case{0.25f, 0.6f, 0.2f}}) {
        pan->getParameter(0)->setValue(c.value);
        ProcessorRig rig(*pan, 64);
        std::vector<float> left, right;
        rig.runSignal(in, in, 64, left, right);
        EXPECT_FLOAT_EQ(left[10], c.left) << c.value;
        EXPECT_FLOAT_EQ(right[10], c.right) << c.value;
        // A signal on the left only never reaches the right.
        rig.runSignal(in, std::vector<float>(64, 0.f), 64, left, right);
        EXPECT_EQ(right[10], 0.f);
    }
}

TEST(Pan, ReadBackWithoutHostInformation)
{
    auto host = std::make_shared<ArchivedHost>();
    auto pan = processing::makeObject<Pan>(host);
    pan->getParameter(0)->setValue(0.3f);
    // The host is written along with the processor but is gone on this side before reading. Unlike
    // Volume, Pan has no length that depends on the sample rate in these tests.
    const std::string text = corvane::test::saveProcessor(host, pan);
    host.reset();
    // Only the processor is taken out of the returned record, and its names and value must be
    // complete without anything else from it.
    auto loaded = std::dynamic_pointer_cast<Pan>(corvane::test::loadProcessor(text).processor);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getName(), "Pan");
    EXPECT_EQ(loaded->getOutputNode(0)->getName(), "PanAdapter_Output");
    EXPECT_FLOAT_EQ(loaded->getParameter(0)->getValue(), 0.3f);
}

}  // namespace
