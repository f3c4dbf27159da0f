/*
 * Pins down the stepwise fade from one value to another that the envelope and the switches build
 * on. Each next() gives the value at the current position and then moves one step, up to the
 * duration, after which the target is repeated. Two helpers build a fade from 0 to 1 and collect
 * its steps; the tests compare these with values worked out by hand for the curves, odd durations,
 * changes of target and a trip through an archive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>

#include "processing/dspTools/FadeValueImpl.h"
#include "processing/dspTools/Tweens.h"

namespace {

using Fade = processing::FadeValueImpl<processing::Tweens>;

// The target is set last: setTarget starts the fade at position 0 from the current value, which is
// 0 in a new object.
Fade fadeFromZeroToOne(int curve, float duration)
{
    Fade fade;
    fade.setCurveType(curve);
    fade.setDuration(duration);
    fade.setTarget(1.f);
    return fade;
}

// Takes the fade by reference and moves it on, so a second call continues where the first stopped.
std::vector<float> steps(Fade& fade, int n)
{
    std::vector<float> values;
    for (int i = 0; i < n; ++i)
        values.push_back(fade.next());
    return values;
}

// With t = position / duration, curves 0 to 4 give t to the power of curve + 1, and curve 5 gives
// 2^(10 × (t - 1)). At step 1 of 4, t is 0.25, so curve 2 gives 0.25³ = 0.015625.
TEST(ValueFade, EveryCurveFollowsItsFormulaAndEndsOnTheTarget)
{
    struct Case {
        int curve;
        std::vector<float> expected;  // duration 4, from 0 to 1, then the target twice
    };
    const std::vector<Case> cases = {
        {0, {0.f, 0.25f, 0.5f, 0.75f, 1.f, 1.f}},
        {1, {0.f, 0.0625f, 0.25f, 0.5625f, 1.f, 1.f}},
        {2, {0.f, 0.015625f, 0.125f, 0.421875f, 1.f, 1.f}},
        {3, {0.f, 0.00390625f, 0.0625f, 0.31640625f, 1.f, 1.f}},
        {4, {0.f, 0.0009765625f, 0.03125f, 0.2373046875f, 1.f, 1.f}},
        // 2^-10, 2^-7.5 = 1/(128 sqrt 2), 2^-5, 2^-2.5 = 1/(4 sqrt 2): it starts at 1/1024, not at 0.
        {5, {0.0009765625f, 0.0055242717f, 0.03125f, 0.17677670f, 1.f, 1.f}},
        {9, {0.f, 0.25f, 0.5f, 0.75f, 1.f, 1.f}},  // unknown types are linear
        {-1, {0.f, 0.25f, 0.5f, 0.75f, 1.f, 1.f}},
    };
    for (const Case& c : cases) {
        Fade fade = fadeFromZeroToOne(c.curve, 4.f);
        const auto values = steps(fade, 6);
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_FLOAT_EQ(values[i], c.expected[i]) << "curve " << c.curve << " step " << i;
        // Six steps were taken, but the position stops at the duration.
        EXPECT_EQ(fade.getPosition(), 4.f);
        EXPECT_EQ(fade.getCurrent(), 1.f);
    }
}

TEST(ValueFade, PowerCurvesKeepTheirLastRatioAndLinearDoesNot)
{
    Fade quadratic = fadeFromZeroToOne(1, 4.f);
    // Three steps stand at positions 0, 1 and 2, so the last ratio is 2 / 4.
    steps(quadratic, 3);
    EXPECT_FLOAT_EQ(quadratic.getLastRatio(), 0.5f);
    Fade linear = fadeFromZeroToOne(0, 4.f);
    steps(linear, 3);
    EXPECT_EQ(linear.getLastRatio(), 0.f);
}

TEST(ValueFade, SetDurationStoresAtLeastOneSample)
{
    for (float length : {0.5f, 0.f, -3.f, std::numeric_limits<float>::quiet_NaN(), 1.f}) {
        Fade fade;
        // A long duration goes in first, so that a call which ignored the bad length would leave
        // 220 and be noticed. NaN compares false with any number, so the order of the operands in
        // the limit matters.
        fade.setDuration(220.f);
        fade.setDuration(length);
        EXPECT_EQ(fade.getDuration(), 1.f) << length;
    }
    Fade fade;
    fade.setDuration(220.5f);
    EXPECT_EQ(fade.getDuration(), 220.5f);
}

// The ratios are 0, 1 / 2.5 and 2 / 2.5; position 3 lies past the duration and gives the target
// itself, without overshoot.
TEST(ValueFade, FractionalDurationTakesTheNextWholeNumberOfSteps)
{
    Fade fade = fadeFromZeroToOne(0, 2.5f);
    const auto values = steps(fade, 4);
    EXPECT_FLOAT_EQ(values[0], 0.f);
    EXPECT_FLOAT_EQ(values[1], 0.4f);
    EXPECT_FLOAT_EQ(values[2], 0.8f);
    EXPECT_EQ(values[3], 1.f);
    EXPECT_EQ(fade.getPosition(), 3.f);
}

TEST(ValueFade, DurationOneGivesTheOldValueOnceThenTheTarget)
{
    // A new fade has a duration of 1, so it is a jump with one step of delay.
    Fade fade(0.3f);
    fade.setTarget(0.8f);
    EXPECT_FLOAT_EQ(fade.next(), 0.3f);
    EXPECT_EQ(fade.next(), 0.8f);
    EXPECT_EQ(fade.next(), 0.8f);
}

TEST(ValueFade, InitialValueSetsStartAndTargetOnlyAboveZero)
{
    const Fade loud(0.7f);
    EXPECT_EQ(loud.getStart(), 0.7f);
    EXPECT_EQ(loud.getTarget(), 0.7f);
    EXPECT_EQ(loud.getCurrent(), 0.7f);
    // A negative value reaches the current value alone; start and target stay at 0.
    const Fade negative(-0.5f);
    EXPECT_EQ(negative.getStart(), 0.f);
    EXPECT_EQ(negative.getTarget(), 0.f);
    EXPECT_EQ(negative.getCurrent(), -0.5f);
    Fade fresh;  // the template of a switch channel: 0 for ever
    EXPECT_EQ(steps(fresh, 3), std::vector<float>(3, 0.f));
}

TEST(ValueFade, RetargetKeepsTheElapsedPositionAndSetTargetRestarts)
{
    Fade fade = fadeFromZeroToOne(0, 4.f);
    steps(fade, 2);  // 0, 0.25: current 0.25, position 2
    fade.retarget(0.f);
    EXPECT_EQ(fade.getPosition(), 2.f);
    // From 0.25 down to 0 over the 4 steps, continuing at step 2 of them: halfway, then a quarter.
    EXPECT_FLOAT_EQ(fade.next(), 0.125f);
    EXPECT_FLOAT_EQ(fade.next(), 0.0625f);
    EXPECT_EQ(fade.next(), 0.f);

    Fade restarted = fadeFromZeroToOne(0, 4.f);
    steps(restarted, 3);  // current 0.5
    // Starts from 0.5 with all four steps ahead: 0.5, then 0.5 × 3 / 4 = 0.375.
    restarted.setTarget(0.f);
    EXPECT_EQ(restarted.getPosition(), 0.f);
    EXPECT_FLOAT_EQ(restarted.next(), 0.5f);
    EXPECT_FLOAT_EQ(restarted.next(), 0.375f);
}

// Curve 5 does not begin at 0, but with no distance to cover its offset vanishes too. Ten steps
// also go past the duration of 8.
TEST(ValueFade, ATargetEqualToTheCurrentValueHoldsItOnEveryCurve)
{
    for (int curve = 0; curve < processing::Tweens::kNumCurves; ++curve) {
        Fade fade(0.6f);
        fade.setCurveType(curve);
        fade.setDuration(8.f);
        fade.setTarget(0.6f);
        for (float v : steps(fade, 10))
            EXPECT_FLOAT_EQ(v, 0.6f) << curve;
    }
}

TEST(ValueFade, ARunningFadeSavedAndReadBackContinuesWhereItWas)
{
    Fade fade = fadeFromZeroToOne(2, 10.f);
    steps(fade, 4);
    std::stringstream text;
    {
        // The inner block destroys the archive, and so completes the text, before it is read.
        boost::archive::text_oarchive out(text);
        out << fade;
    }
    Fade loaded;
    {
        boost::archive::text_iarchive in(text);
        in >> loaded;
    }
    EXPECT_EQ(loaded.getCurveType(), 2);
    EXPECT_EQ(loaded.getPosition(), 4.f);
    // Steps 4 to 9 are left of the ten, so eight more run over the end and compare the target as
    // well.
    EXPECT_EQ(steps(loaded, 8), steps(fade, 8));
}

}  // namespace
