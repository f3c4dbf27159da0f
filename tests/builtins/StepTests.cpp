/*
 * Drives the step sequencer sample by sample, without a processor or host callback around it, to
 * pin down when steps change and what a change triggers. A translator turns each duration value
 * into samples and text. The countdown is loaded from it when a step begins, so changes to a
 * duration or to the translator show in the texts at once but in the timing only at the next
 * reload. The archive tests write the translators before the step, which refers to one of them by
 * plain pointer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "ArchiveRig.h"
#include "processing/concreteAdapter/switches/FixTimeValue.h"
#include "processing/concreteAdapter/switches/Step.h"
#include "processing/concreteAdapter/switches/SyncTranslator.h"
#include "processing/parameter/Parameter.h"
#include "support/FakeHostInfo.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using processing::FixTimeValue;
using processing::Frames;
using processing::Step;
using processing::SyncTranslator;
using processing::ValueTranslator;

// A step as the step processors hold it: 10 ms fixed-time and tempo translators beside it.
struct StepRig {
    // The step gets a bare pointer to the fixed-time translator; the rig's shared pointers keep
    // both translators alive for it.
    explicit StepRig(int steps, float rate = 44100.f)
        : host(std::make_shared<corvane::test::ArchivedHost>(rate, 64)),
          fixed(std::make_shared<FixTimeValue>(10.f, rate)), sync(std::make_shared<SyncTranslator>(host)),
          step(std::make_unique<Step>(fixed.get(), steps, rate))
    {
    }
    // Sample indices at which the current step changed during n samples.
    std::vector<long> changesDuring(long n)
    {
        // Counts from the call, not from construction, and leaves the step advanced by n samples.
        // A step with countdown c changes on index c, the advance after the countdown has run
        // down, so it lasts c + 1 samples.
        std::vector<long> at;
        for (long i = 0; i < n; ++i) {
            const auto before = step->getCurrent();
            step->advance();
            if (step->getCurrent() != before)
                at.push_back(i);
        }
        return at;
    }
    // The order of these members matters: sync is built from host and step from fixed, and
    // destruction in reverse order removes the step before the translators it points to.
    std::shared_ptr<corvane::test::ArchivedHost> host;
    std::shared_ptr<ValueTranslator> fixed;
    std::shared_ptr<ValueTranslator> sync;
    std::unique_ptr<Step> step;
};

TEST(Step, ThreeDefaultStepsAt44kChangeEvery15722Samples)
{
    StepRig rig(3);
    EXPECT_EQ(rig.step->getCountdown(), 15721);
    // Five full steps give changes at 15721, 31443, 47165, 62887 and 78609, the very last sample
    // of the 78610. Five changes over three steps end on 5 mod 3 = 2.
    const auto at = rig.changesDuring(5 * 15722);
    ASSERT_GE(at.size(), 4u);
    EXPECT_EQ(at[0], 15721);  // the countdown starts at 15721 right after construction
    for (std::size_t i = 1; i < at.size(); ++i)
        EXPECT_EQ(at[i] - at[i - 1], 15722) << i;
    EXPECT_EQ(rig.step->getCurrent(), static_cast<std::uint32_t>(at.size() % 3));  // cyclic: 1, 2, 0, 1, ...
}

TEST(Step, DurationsAreNamedAndShownThroughTheTranslator)
{
    StepRig rig(3);
    for (int i = 0; i < 3; ++i) {
        // The default value 0.35 with a base of 10 ms shows as (99 × 0.35 + 1) × 10 = 356.5 ms.
        const auto d = rig.step->getDurationParameter(i);
        EXPECT_EQ(d->getName(), "Step " + std::to_string(i + 1) + " duration.");
        EXPECT_EQ(d->getGroupText(), "State" + std::to_string(i + 1));
        EXPECT_FLOAT_EQ(d->getValue(), 0.35f);
        EXPECT_EQ(d->getDisplayText(), "356.500 ms");
    }
    EXPECT_THROW(rig.step->getDurationParameter(3), std::out_of_range);
    EXPECT_EQ(rig.step->getNumParameters(), 12);  // the switch's channel parameters only
    EXPECT_EQ(rig.step->getCurrentStepParameter()->getName(), "current step");
}

TEST(Step, AStepWithoutStepsCannotBeBuilt)
{
    // The translator is a valid one, so the refusal can only come from the step count of 0.
    FixTimeValue fixed(10.f, 44100.f);
    EXPECT_THROW(Step(&fixed, 0, 44100.f), vardun::com::exceptions::IllegalArgumentException);
}

TEST(Step, StepChangesArePublishedThroughTheCallbackAndCurrentStep)
{
    StepRig rig(4);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
    rig.step->setStepChanged([&](std::uint32_t from, std::uint32_t to) { seen.emplace_back(from, to); });
    rig.step->getDurationParameter(0)->setValue(0.f);  // takes effect at the next reload only
    rig.step->getDurationParameter(1)->setValue(0.f);  // 441 samples
    // Just enough samples for two changes: step 0 ends on index 15721, step 1 lasts 442 samples
    // and ends on 16163, the last of these 16164.
    rig.changesDuring(15721 + 1 + 441 + 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(0u, 1u));
    EXPECT_EQ(seen[1], std::make_pair(1u, 2u));
    const auto current = rig.step->getCurrentStepParameter();
    // The parameter holds index / (count − 1), here 2 / 3 with four steps, while the text counts
    // from 1.
    EXPECT_FLOAT_EQ(current->getValue(), 2.f / 3.f);
    EXPECT_EQ(current->getDisplayText(), "step 3");

    StepRig single(1);
    // A value no selection would produce, planted to show whether select(0) overwrites it.
    single.step->getCurrentStepParameter()->setValue(0.7f);
    single.step->select(0);  // no change: nothing published
    EXPECT_FLOAT_EQ(single.step->getCurrentStepParameter()->getValue(), 0.7f);
    single.step->onSelectionChanged(0, 0);  // 0 / 0 stores 0
    EXPECT_EQ(single.step->getCurrentStepParameter()->getValue(), 0.f);
    EXPECT_EQ(single.step->getCurrentStepParameter()->getDisplayText(), "step 1");
}

TEST(Step, TheLastStepWrapsToTheFirst)
{
    StepRig rig(2);
    rig.step->getDurationParameter(0)->setValue(0.f);
    rig.step->getDurationParameter(1)->setValue(0.f);
    // Without this reload step 0 would still run its 15721 samples from construction, since a new
    // duration does not touch a loaded countdown.
    rig.step->reloadCountdown();
    // Steps of 442 samples change on 441, 883 and 1325, going 0, 1, 0, 1.
    const auto at = rig.changesDuring(3 * 442);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(rig.step->getCurrent(), 1u);
    EXPECT_EQ(at[1] - at[0], 442);
}

TEST(Step, ResetFadesStepZeroInAndRestartsItsCountdown)
{
    StepRig rig(3);
    // Goes 100 samples into step 1, so the countdown is partly used up and reset() has both a step
    // and a countdown to put back.
    rig.changesDuring(15722 + 100);  // on step 1
    rig.step->reset();
    EXPECT_EQ(rig.step->getCurrent(), 0u);
    EXPECT_EQ(rig.step->getCountdown(), 15721);
    // Unlike construction, a reset fades step 0 in, so the first step is heard afterwards; the
    // step that was running is sent towards 0.
    EXPECT_EQ(rig.step->getFade(0).getTarget(), 1.f);
    EXPECT_EQ(rig.step->getFade(1).getTarget(), 0.f);
}

TEST(Step, TheStepTypeChoosesTheTranslatorAndRefreshesTheTexts)
{
    StepRig rig(2, 48000.f);
    rig.host->timeInfo().tempo = 120.0;
    rig.host->timeInfo().sampleRate = 48000.0;
    auto stepType = processing::parameter::Parameter::create(0);
    struct Case {
        float value;
        const char* shown;
        const char* duration;
    };
    // The values 0.49 and 0.5 sit on both sides of the switching point. The last case goes back to
    // fixed time to show that the texts follow in both directions, although the duration value
    // itself stays 0.35.
    for (const Case& c : {Case{0.49f, "fix", "356.500 ms"}, Case{0.5f, "sync", "1/32T"}, Case{1.f, "sync", "1/32T"},
                          Case{0.f, "fix", "356.500 ms"}}) {
        rig.step->applyStepType(*stepType, c.value, rig.fixed.get(), rig.sync.get());
        EXPECT_EQ(stepType->getDisplayText(), c.shown) << c.value;
        EXPECT_EQ(rig.step->getDurationParameter(1)->getDisplayText(), c.duration) << c.value;
    }
    // The countdown follows the new translator at the next reload, not at once.
    rig.step->applyStepType(*stepType, 1.f, rig.fixed.get(), rig.sync.get());
    EXPECT_EQ(rig.step->getCountdown(), 17111);  // 0.35 at 48 kHz, fixed time
    rig.step->reloadCountdown();
    EXPECT_EQ(rig.step->getCountdown(), 2000);  // 0.35 is 1/32T: 1/48 of 96000 samples at 120 BPM
}

TEST(Step, AddedStepsGetTheirDurationAndCount)
{
    StepRig rig(2);
    // Adding a channel to a step also adds its duration parameter, so the number of steps and of
    // switch channels stays equal.
    rig.step->addChannel();
    EXPECT_EQ(rig.step->getCount(), 3);
    EXPECT_EQ(rig.step->getStepCount(), 3);
    EXPECT_EQ(rig.step->getNumParameters(), 12);
    const auto d = rig.step->getDurationParameter(2);
    EXPECT_EQ(d->getName(), "Step 3 duration.");
    EXPECT_EQ(d->getGroupText(), "State3");
    EXPECT_EQ(d->getDisplayText(), "356.500 ms");
    // 62887 samples are one short of the fourth change: the changes fall on 15721, 31443 and
    // 47165, and the next would fall on index 62887.
    const auto at = rig.changesDuring(3 * 15722 + 15721);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(rig.step->getCurrent(), 0u);  // through step 2 and back
}

TEST(Step, MixingIsSilentOnTheFirstPassThenTheNextStepFadesIn)
{
    StepRig rig(2);
    Frames one, two, out;
    one.allocate(512);
    two.allocate(512);
    out.allocate(512);
    for (int i = 0; i < 512; ++i) {
        one.channel(0)[i] = one.channel(1)[i] = 1.f;
        two.channel(0)[i] = two.channel(1)[i] = 2.f;
    }
    const Frames* inputs[] = {&one, &two};
    std::vector<float> left;
    // 32 blocks are 16384 samples, enough to pass the end of the fade at 16162. The same output
    // buffer is used again for each block, so the expected values also need mixInputs() to replace
    // its old content.
    for (int block = 0; block < 32; ++block) {
        rig.step->mixInputs(inputs, out, 512);
        left.insert(left.end(), out.channel(0), out.channel(0) + 512);
    }
    // Silent for 15722 samples: step 0 was never faded in, and step 1's fade starts at 0.
    for (int i = 0; i < 15722; ++i)
        ASSERT_EQ(left[static_cast<std::size_t>(i)], 0.f) << i;
    for (int k = 1; k <= 440; ++k)
        EXPECT_NEAR(left[static_cast<std::size_t>(15721 + k)], 2.f * float(k) / 441.f, 1e-5f) << k;
    EXPECT_EQ(left[15721 + 441], 2.f);
}

TEST(Step, ReadBackItContinuesWithTheSameTranslatorAndCountdown)
{
    StepRig rig(3);
    rig.step->setTranslator(rig.sync.get());
    rig.changesDuring(100);
    rig.step->getDurationParameter(2)->setValue(0.9f);
    std::stringstream text;
    {
        boost::archive::text_oarchive out(text);
        corvane::test::registerBuiltinTypes(out);
        const std::shared_ptr<kel::processing::IHostInfo> host = rig.host;
        // The translators go in before the step because Boost tracks objects by address: the
        // step's pointer is then stored as a reference to sync, and loading makes it point to the
        // loaded sync.
        out << host << rig.fixed << rig.sync;
        // Boost's compile-time check objects to saving a tracked object through a non-const
        // reference.
        const Step& written = *rig.step;
        out << written;
    }
    std::shared_ptr<kel::processing::IHostInfo> host;
    std::shared_ptr<ValueTranslator> fixed, sync;
    // Starts with no translator, one step and a sample rate of 1, so the values checked below have
    // to come from the archive.
    std::unique_ptr<Step> loaded(new Step(nullptr, 1, 1.f));
    {
        boost::archive::text_iarchive in(text);
        // Registration has to follow the same order as on saving, because the class numbers in the
        // archive depend on it.
        corvane::test::registerBuiltinTypes(in);
        in >> host >> fixed >> sync;
        in >> *loaded;
    }
    EXPECT_EQ(loaded->getTranslator(), sync.get());
    EXPECT_EQ(loaded->getCountdown(), rig.step->getCountdown());
    EXPECT_EQ(loaded->getStepCount(), 3);
    ASSERT_TRUE(loaded->getCurrentStepParameter());
    EXPECT_FLOAT_EQ(loaded->getDurationParameter(2)->getValue(), 0.9f);
    loaded->getDurationParameter(0)->setValue(1.f);  // display texts connected again, with the tempo
    EXPECT_EQ(loaded->getDurationParameter(0)->getDisplayText(), "1/1");
}

TEST(Step, AStepStoredBeforeCurrentStepExistedReadsBackWithoutIt)
{
    StepRig rig(2);
    std::stringstream text;
    {
        boost::archive::text_oarchive out(text);
        corvane::test::registerBuiltinTypes(out);
        out << rig.fixed;
        // Calls serialize() directly with version 0 to get the older layout; the stream operator
        // would store the current class version. Loading has to make the same direct call, since
        // no class information precedes the data.
        rig.step->serialize(out, 0);
    }
    std::shared_ptr<ValueTranslator> fixed;
    std::unique_ptr<Step> loaded(new Step(nullptr, 1, 1.f));
    {
        boost::archive::text_iarchive in(text);
        corvane::test::registerBuiltinTypes(in);
        in >> fixed;
        loaded->serialize(in, 0);
    }
    EXPECT_EQ(loaded->getStepCount(), 2);
    // The old layout already carries the translator pointer, which finds the translator read just
    // before it.
    EXPECT_EQ(loaded->getTranslator(), fixed.get());
    EXPECT_EQ(text.str().find("current step"), std::string::npos);
    loaded->getDurationParameter(1)->setValue(0.f);
    // Value 0 gives the shortest duration, (99 × 0 + 1) × 10 = 10 ms, and proves that the text is
    // connected after an old load too.
    EXPECT_EQ(loaded->getDurationParameter(1)->getDisplayText(), "10.000 ms");
}

}  // namespace
