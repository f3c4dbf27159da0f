#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "processing/dspTools/PitchEstimate.h"

namespace {

using processing::estimatePitch;

std::vector<float> sine(double period, int count)
{
    std::vector<float> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2.0 * M_PI * i / period));
    return samples;
}

TEST(PitchEstimate, ASineOfOneHundredSamplesPerPeriodGivesTheLagPastItsPeak)
{
    const auto samples = sine(100.0, 2048);
    EXPECT_DOUBLE_EQ(estimatePitch(samples.data(), 44100.f, 2048), 44100.0 / 101.0);
    const auto slower = sine(200.0, 2048);
    // The sums are not normalised for their shrinking number of terms, so a longer period peaks a
    // little early: at lag 199, found at 200.
    EXPECT_DOUBLE_EQ(estimatePitch(slower.data(), 48000.f, 2048), 48000.0 / 200.0);
}

TEST(PitchEstimate, NoPeriodGivesInfinity)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<float> silence(2048, 0.f), constant(2048, 0.5f);
    EXPECT_EQ(estimatePitch(silence.data(), 44100.f, 2048), inf);
    EXPECT_EQ(estimatePitch(constant.data(), 44100.f, 2048), inf);
    const float one = 0.7f;
    EXPECT_EQ(estimatePitch(&one, 44100.f, 1), inf);
    EXPECT_EQ(estimatePitch(nullptr, 44100.f, 0), inf);
    // A period longer than about half the window never climbs back above half of lag 0.
    const auto slow = sine(3000.0, 2048);
    EXPECT_EQ(estimatePitch(slow.data(), 44100.f, 2048), inf);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.f, 1.f);
    std::vector<float> white(2048);
    for (float& s : white)
        s = noise(random);
    EXPECT_EQ(estimatePitch(white.data(), 44100.f, 2048), inf);
}

TEST(PitchEstimate, SilenceIsRecognisedWithoutCuttingLateSound)
{
    const std::vector<float> negativeZeros(2048, -0.f);
    EXPECT_EQ(estimatePitch(negativeZeros.data(), 44100.f, 2048), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(estimatePitch(negativeZeros.data(), 0.f, 2048)));
    // Silent but for its second half: the sound there still decides.
    std::vector<float> late(2048, 0.f);
    const auto tone = sine(101.0, 1024);
    std::copy(tone.begin(), tone.end(), late.begin() + 1024);
    const double frequency = estimatePitch(late.data(), 44100.f, 2048);
    ASSERT_TRUE(std::isfinite(frequency));
    EXPECT_NEAR(44100.0 / frequency, 101.0, 1.0);
}

}  // namespace
