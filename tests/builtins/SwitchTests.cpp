/*
 * Checks the switch on its own: one gain fade per channel, a current channel, and four parameters
 * per channel that shape its fades. select() takes the index modulo the channel count, fades the
 * old channel out and the new one in, and reports only a real change; nextGain() then moves one
 * channel's fade on by one sample. The tests read gains through nextGain() or mixInputs(), so each
 * read also advances the fade. The last tests send a switch through a text archive, once with a
 * count that no longer fits its lists.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

#include "com/qebError/QEBError.h"
#include "processing/concreteAdapter/switches/Switch.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using processing::Frames;
using processing::Switch;

// Records the changes the switch reports.
class RecordingSwitch : public Switch {
public:
    RecordingSwitch(int count, float sampleRate) : Switch(count, sampleRate) {}
    // Takes the place of the switch's own handling of a change, so a test sees just the calls that
    // select() makes.
    void onSelectionChanged(std::uint32_t oldIndex, std::uint32_t newIndex) override
    {
        changes.emplace_back(oldIndex, newIndex);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> changes;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        // Stores the switch part alone. The recorded changes stay out of the archive, and
        // base_object lets Boost handle the base as a class of its own.
        ar & boost::serialization::base_object<Switch>(*this);
    }

private:
    // Lets Boost reach the private default constructor, which it needs to create an object when
    // loading through a pointer.
    friend class boost::serialization::access;
    RecordingSwitch() = default;
};

// Advances channel k's gain until its fade is over and returns the number of samples it took.
int samplesUntilSettled(Switch& s, int k)
{
    // Only channel k moves; other channels' fades stay where they are. nextGain() returns the gain
    // before its step, so a fade of 441 samples takes 441 calls and the target value comes back on
    // the call after them.
    int n = 0;
    while (s.getFade(k).isRunning()) {
        s.nextGain(k);
        ++n;
    }
    return n;
}

TEST(Switch, ChannelsComeWithFourNamedParametersEach)
{
    RecordingSwitch s(2, 44100.f);
    ASSERT_EQ(s.getNumParameters(), 8);
    const char* names[] = {"fade-in duration 1", "fade-out duration 1", "fade-in curve type 1", "fade-out curve type 1",
                           "fade-in duration 2", "fade-out duration 2", "fade-in curve type 2", "fade-out curve type 2"};
    // Parameter i belongs to channel i / 4, and within a channel the two durations come before the
    // two curves. Durations are in seconds but shown in milliseconds: 0.01 reads "10.000". Their
    // minimum is the smallest normal float instead of 0.
    for (int i = 0; i < 8; ++i) {
        const auto p = s.getParameter(i);
        EXPECT_EQ(p->getName(), names[i]);
        EXPECT_EQ(p->getIndex(), i / 4);
        EXPECT_EQ(p->getGroupText(), i < 4 ? "State1" : "State2");
        const bool duration = i % 4 < 2;
        EXPECT_EQ(p->getDisplayText(), duration ? "10.000" : "type 1") << names[i];
        EXPECT_EQ(p->getUnitText(), duration ? "ms" : "");
        EXPECT_FLOAT_EQ(p->getValue(), duration ? 0.01f : 0.f);
        EXPECT_EQ(p->getMinimum(), duration ? std::numeric_limits<float>::min() : 0.f);
    }
    // The named accessors hand out the same objects as the flat list: channel 1 begins at 1 × 4 =
    // 4, and the fade-out curve is the fourth entry of its channel, index 3 for channel 0.
    EXPECT_EQ(s.getFadeInDuration(1), s.getParameter(4));
    EXPECT_EQ(s.getFadeOutCurve(0), s.getParameter(3));
    EXPECT_THROW(s.getParameter(8), std::out_of_range);
    EXPECT_THROW(s.getParameter(-1), std::out_of_range);
}

TEST(Switch, DisplayTextsFollowTheValues)
{
    RecordingSwitch s(1, 44100.f);
    s.getFadeInDuration(0)->setValue(1.f);
    EXPECT_EQ(s.getFadeInDuration(0)->getDisplayText(), "1000.000");
    // The text counts from 1 while the fade's curve type counts from 0: value 1 shows "type 6" and
    // runs curve 5, value 0.2 shows "type 2" and runs curve 1.
    for (const auto& [value, text] : {std::pair{1.f, "type 6"}, {0.5f, "type 4"}, {0.2f, "type 2"}}) {
        s.getFadeOutCurve(0)->setValue(value);
        EXPECT_EQ(s.getFadeOutCurve(0)->getDisplayText(), text);
    }
}

TEST(Switch, AtLeastOneChannelIsNeeded)
{
    EXPECT_THROW(RecordingSwitch(0, 44100.f), vardun::com::exceptions::IllegalArgumentException);
    EXPECT_THROW(RecordingSwitch(-3, 44100.f), vardun::com::exceptions::IllegalArgumentException);
}

TEST(Switch, NothingIsFadedInBeforeTheFirstSelection)
{
    RecordingSwitch s(3, 44100.f);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(s.nextGain(k), 0.f);
    // Channel 0 is current from the start although its gain is 0. It becomes audible only once
    // something selects it.
    EXPECT_EQ(s.getCurrent(), 0u);
}

TEST(Switch, SelectingCrossfadesOverTenMillisecondsAndReportsTheChange)
{
    RecordingSwitch s(2, 44100.f);
    // Channel 0 is already current, so nothing is reported, yet its fade-in starts all the same.
    s.select(0);
    EXPECT_TRUE(s.changes.empty());
    EXPECT_EQ(samplesUntilSettled(s, 0), 441);
    EXPECT_EQ(s.nextGain(0), 1.f);
    s.select(1);
    ASSERT_EQ(s.changes.size(), 1u);
    EXPECT_EQ(s.changes[0], std::make_pair(0u, 1u));
    // Both fades move at once along straight lines.
    const float out1 = s.nextGain(0), in1 = s.nextGain(1);
    // The second pair of reads is one sample further on, so the differences give the slope of each
    // fade: 1 / 441 down and 1 / 441 up.
    const float out2 = s.nextGain(0), in2 = s.nextGain(1);
    EXPECT_EQ(out1, 1.f);
    EXPECT_EQ(in1, 0.f);
    EXPECT_NEAR(out1 - out2, 1.f / 441.f, 1e-6f);
    EXPECT_NEAR(in2 - in1, 1.f / 441.f, 1e-6f);
    // The two reads above used up two of the 441 steps on each channel, which leaves 439.
    EXPECT_EQ(samplesUntilSettled(s, 0), 439);
    EXPECT_EQ(s.nextGain(0), 0.f);
    EXPECT_EQ(samplesUntilSettled(s, 1), 439);
    EXPECT_EQ(s.nextGain(1), 1.f);
}

TEST(Switch, IndexesWrapAroundTheChannelCount)
{
    RecordingSwitch s(3, 44100.f);
    // 5 mod 3 = 2. The wrapped −1 below ends on 0 and not on the last channel, because the
    // remainder is taken from the unsigned value.
    s.select(5);
    EXPECT_EQ(s.getCurrent(), 2u);
    s.select(static_cast<std::uint32_t>(-1));  // 4294967295 mod 3
    EXPECT_EQ(s.getCurrent(), 0u);
}

TEST(Switch, ReselectingTheCurrentChannelRestartsItsFadeInSilently)
{
    RecordingSwitch s(2, 44100.f);
    s.select(0);
    for (int i = 0; i < 100; ++i)
        s.nextGain(0);
    // Reads the gain without advancing the fade, so it can be compared with the start of the
    // restarted one.
    const float before = s.getFade(0).getCurrent();
    s.select(0);
    EXPECT_TRUE(s.changes.empty());
    const auto& fade = s.getFade(0);
    EXPECT_EQ(fade.getTarget(), 1.f);
    // The position goes back to 0 but the start value does not: the fade-in continues from the
    // gain already reached, which avoids a jump to silence.
    EXPECT_EQ(fade.getPosition(), 0.f);
    // The fade towards 0 took one step (from the gain reached, going up), then the fade-in restarted.
    EXPECT_GT(fade.getStart(), before);
    // A channel fully faded in stays at 1.
    samplesUntilSettled(s, 0);
    s.select(0);
    EXPECT_EQ(s.nextGain(0), 1.f);
}

TEST(Switch, FadeDirectionPicksItsOwnDurationAndCurve)
{
    RecordingSwitch s(1, 44100.f);
    s.getFadeInDuration(0)->setValue(0.001f);   // 44.1 samples
    s.getFadeOutDuration(0)->setValue(0.002f);  // 88.2 samples
    s.getFadeInCurve(0)->setValue(0.2f);        // type 1
    s.getFadeOutCurve(0)->setValue(1.f);        // type 5
    // The gain is 0 and the target 1, so the fade rises and takes the fade-in settings: 0.001 s ×
    // 44100 = 44.1 samples, not rounded to whole ones.
    s.fadeTo(0, 1.f);
    EXPECT_FLOAT_EQ(s.getFade(0).getDuration(), 44.1f);
    EXPECT_EQ(s.getFade(0).getCurveType(), 1);
    // 20 of 44.1 samples leave the gain above 0. Were it still 0, the following fade to 0 would
    // already be at its target and would pick the fade-in settings.
    for (int i = 0; i < 20; ++i)
        s.nextGain(0);  // somewhere between 0 and 1
    s.fadeTo(0, 0.f);
    EXPECT_FLOAT_EQ(s.getFade(0).getDuration(), 88.2f);
    EXPECT_EQ(s.getFade(0).getCurveType(), 5);
    // Already at the target: the fade-in settings.
    samplesUntilSettled(s, 0);
    s.fadeTo(0, 0.f);
    EXPECT_EQ(s.getFade(0).getCurveType(), 1);
}

TEST(Switch, TheSmallestDurationGivesAOneSampleFade)
{
    RecordingSwitch s(1, 44100.f);
    s.getFadeInDuration(0)->setValue(0.f);  // clamped to the smallest normal float
    EXPECT_EQ(s.getFadeInDuration(0)->getValue(), std::numeric_limits<float>::min());
    s.fadeTo(0, 1.f);
    // The clamped duration times 44100 is far below one sample, so the length is raised to 1. The
    // fade then returns its start value once and its target on the next call.
    EXPECT_EQ(s.getFade(0).getDuration(), 1.f);
    EXPECT_EQ(s.nextGain(0), 0.f);
    EXPECT_EQ(s.nextGain(0), 1.f);
}

TEST(Switch, TheSampleRateSetsTheFadeLengths)
{
    RecordingSwitch s(1, 44100.f);
    // Set before the fade starts: 0.01 s × 96000 = 960 samples.
    s.setSampleRate(96000.f);
    s.fadeTo(0, 1.f);
    EXPECT_FLOAT_EQ(s.getFade(0).getDuration(), 960.f);
}

TEST(Switch, ASelectionRequestedFromAnotherThreadWaitsForTheNextBlock)
{
    RecordingSwitch s(3, 44100.f);
    // A request is only noted down. No fade starts and the current channel stays until
    // applyPendingSelection() is called, which lets the processing side choose the moment.
    s.requestSelect(1);
    s.requestSelect(2);  // the later request wins
    EXPECT_EQ(s.getCurrent(), 0u);
    EXPECT_EQ(s.nextGain(2), 0.f);
    EXPECT_TRUE(s.applyPendingSelection());
    EXPECT_EQ(s.getCurrent(), 2u);
    // A single change, from 0 to 2: channel 1 was replaced before it was applied and never became
    // current. Applying consumes the request, so the second call returns false and reports
    // nothing.
    ASSERT_EQ(s.changes.size(), 1u);
    EXPECT_FALSE(s.applyPendingSelection());
    EXPECT_EQ(s.changes.size(), 1u);
}

TEST(Switch, AddedChannelsAreNumberedOnAndStartSilent)
{
    RecordingSwitch s(2, 44100.f);
    s.addChannel();
    EXPECT_EQ(s.getCount(), 3);
    ASSERT_EQ(s.getNumParameters(), 12);
    // The new channel takes indices 8 to 11 behind the eight existing parameters, whose positions
    // do not move.
    EXPECT_EQ(s.getParameter(8)->getName(), "fade-in duration 3");
    EXPECT_EQ(s.getParameter(11)->getName(), "fade-out curve type 3");
    EXPECT_EQ(s.getParameter(11)->getGroupText(), "State3");
    EXPECT_EQ(s.nextGain(2), 0.f);
    s.select(2);
    EXPECT_EQ(s.getFade(2).getTarget(), 1.f);
}

TEST(Switch, MixingAddsThePresentInputsWithTheirGains)
{
    RecordingSwitch s(3, 1000.f);  // 1 sample per ms: 10-sample fades
    s.select(0);
    // Finishes channel 0's fade-in first, so that the mix below begins with gains of exactly 1 and
    // 0.
    samplesUntilSettled(s, 0);
    Frames a, b, out;
    a.allocate(16);
    b.allocate(8);  // shorter than the block: nothing read past it
    out.allocate(16);
    for (int i = 0; i < 16; ++i)
        a.channel(0)[i] = a.channel(1)[i] = 1.f;
    for (int i = 0; i < 8; ++i) {
        b.channel(0)[i] = 2.f;
        b.channel(1)[i] = -2.f;
    }
    s.select(1);
    // One entry per channel, in channel order; null stands for a channel without input.
    const Frames* inputs[] = {&a, &b, nullptr};
    s.mixInputs(inputs, out, 16);
    // Sample i: channel 0 at 1 − i / 10, channel 1 at i / 10, for the 10 samples of the fades.
    for (int i = 0; i < 16; ++i) {
        const float g0 = i < 10 ? 1.f - float(i) / 10.f : 0.f;
        const float g1 = i < 10 ? float(i) / 10.f : 1.f;
        // At sample 4 the gains are 0.6 and 0.4: left is 0.6 + 2 × 0.4 = 1.4, right is 0.6 − 0.8 =
        // −0.2. At sample 9 input b has ended and only channel 0's 0.1 is left.
        EXPECT_NEAR(out.channel(0)[i], g0 + (i < 8 ? 2.f * g1 : 0.f), 1e-6f) << i;
        EXPECT_NEAR(out.channel(1)[i], g0 - (i < 8 ? 2.f * g1 : 0.f), 1e-6f) << i;
    }
    // The absent input's fade advanced too: 16 steps of a silent fade.
    EXPECT_EQ(s.getFade(2).getCurrent(), 0.f);
}

TEST(Switch, ReadBackWithItsChannelsFadesAndSelection)
{
    RecordingSwitch s(2, 44100.f);
    s.getFadeOutDuration(1)->setValue(0.5f);
    s.select(1);
    // Stops 10 samples into the crossfade, so the archive holds two fades that are still running.
    for (int i = 0; i < 10; ++i) {
        s.nextGain(0);
        s.nextGain(1);
    }
    std::stringstream text;
    {
        // The archive is closed at the end of this block, before the text is read, so that its
        // output is complete.
        boost::archive::text_oarchive out(text);
        out.register_type<processing::parameter::Parameter>();
        const RecordingSwitch& written = s;
        out << written;
    }
    // Built with another channel count and sample rate, so a match afterwards cannot come from the
    // constructor.
    auto loaded = std::unique_ptr<RecordingSwitch>(new RecordingSwitch(1, 1.f));
    {
        boost::archive::text_iarchive in(text);
        in.register_type<processing::parameter::Parameter>();
        in >> *loaded;
    }
    EXPECT_EQ(loaded->getCount(), 2);
    EXPECT_EQ(loaded->getCurrent(), 1u);
    ASSERT_EQ(loaded->getNumParameters(), 8);
    EXPECT_EQ(loaded->getParameter(5)->getName(), "fade-out duration 2");
    // Boost writes a shared object once and refers to it afterwards, so the flat list and the
    // channel's own list meet in one parameter again. With two copies, a value set through one
    // would not reach the other.
    EXPECT_EQ(loaded->getFadeOutDuration(1), loaded->getParameter(5));  // one object, two lists
    EXPECT_FLOAT_EQ(loaded->getFadeOutDuration(1)->getValue(), 0.5f);
    EXPECT_EQ(loaded->getFade(1).getPosition(), s.getFade(1).getPosition());
    // Both switches advance by one sample here, so the comparison covers the continued fade and
    // not only the stored position.
    EXPECT_EQ(loaded->nextGain(1), s.nextGain(1));
    // The display texts are connected again.
    loaded->getFadeInDuration(0)->setValue(0.25f);
    EXPECT_EQ(loaded->getFadeInDuration(0)->getDisplayText(), "250.000");
}

TEST(Switch, AStoredSwitchWhoseListsDoNotFitItsCountIsRefused)
{
    RecordingSwitch s(2, 44100.f);
    std::stringstream text;
    {
        boost::archive::text_oarchive out(text);
        out.register_type<processing::parameter::Parameter>();
        const RecordingSwitch& written = s;
        out << written;
    }
    // The count is the first number after the archive header and the class information.
    std::string stored = text.str();
    // The search begins behind the archive's signature text, so that a 2 in front of it is not
    // taken for the count.
    const auto at = stored.find(" 2 ", stored.find("serialization::archive") + 30);
    ASSERT_NE(at, std::string::npos);
    // Only the count changes, from 2 to 5. The text stays a readable archive whose lists still
    // hold two channels, so the refusal comes from comparing the lists with the count and not from
    // broken input.
    stored.replace(at, 3, " 5 ");
    std::istringstream in(stored);
    boost::archive::text_iarchive archive(in);
    archive.register_type<processing::parameter::Parameter>();
    auto loaded = std::unique_ptr<RecordingSwitch>(new RecordingSwitch(1, 1.f));
    EXPECT_THROW(archive >> *loaded, com::qebError::SerializationError);
}

}  // namespace
