/*
 * Tests a pitch detector that takes in audio on the calling thread and works out the frequency on
 * a worker thread, together with the sample ring such a handover needs. A sine is fed in blocks,
 * the worker publishes a text and a value on the output parameter, and the tests wait for that
 * text before they read the value. Since the worker runs at its own pace, waits have a time limit
 * and poll. The ring is also tested alone, first in one thread and then with a producer running
 * against the reader.
 */
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessorRig.h"
#include "StateArchive.h"
#include "processing/concreteAdapter/FrqDetector.h"
#include "processing/dspTools/SampleRing.h"
#include "processing/parameter/Parameter.h"

namespace {

using corvane::test::ArchivedHost;
using corvane::test::ProcessorRig;
using processing::FrqDetector;
using processing::SampleRing;

// Feeds `samples` of a sine (a zero frequency gives silence) through the detector in blocks of 512
// and checks that its audio output and its input block are silent.
void feed(FrqDetector& detector, double frequency, int samples, double sampleRate = 44100.0)
{
    ProcessorRig rig(detector, 512);
    for (int start = 0; start < samples; start += 512) {
        // The last block may be shorter: 2000 samples are three blocks of 512 and one of 464. The
        // sine is computed from start + i, so its phase runs on across the block edges.
        const int n = std::min(512, samples - start);
        for (int i = 0; i < n; ++i) {
            const float v = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * frequency * (start + i) / sampleRate));
            rig.input().channel(0)[i] = v;
            rig.input().channel(1)[i] = v;
        }
        processing::Frames* out = rig.run(n);
        for (int i = 0; i < n; ++i) {
            // A failed ASSERT leaves feed but not the test that called it.
            ASSERT_EQ(out->channel(0)[i], 0.f);
            ASSERT_EQ(out->channel(1)[i], 0.f);
        }
    }
}

// Waits (up to two seconds) for the worker to publish a display text.
std::string awaitDisplay(const processing::parameter::Parameter& output)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Works only while the text is empty beforehand, as an old text would be returned at once.
    // When time runs out the empty text is returned, and the comparison in the caller fails.
    while (output.getDisplayText().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return output.getDisplayText();
}

// The period is 44100 / 441 = 100 samples, but lag 101 is reported: 44100 / 101 = 436.634 Hz. The
// output value is that frequency divided by 2000, about 0.218.
TEST(FrequencyDetector, A441HzToneReadsAsTheFirstLagPastThePeak)
{
    auto host = std::make_shared<ArchivedHost>(44100.f, 512);
    auto detector = processing::makeObject<FrqDetector>(host);
    auto output = detector->getOutParameter(0);
    EXPECT_EQ(output->getName(), "Frq");
    EXPECT_TRUE(output->isOutput());
    EXPECT_EQ(detector->getNumParameters(), 0);
    EXPECT_FALSE(detector->getParameter(0));
    feed(*detector, 441.0, 44100);
    EXPECT_EQ(awaitDisplay(*output), "436.634 Hz");
    EXPECT_NEAR(output->getValue(), 44100.0 / 101.0 / 2000.0, 1e-6);
}

TEST(FrequencyDetector, SilenceHasNoPeriod)
{
    auto detector = processing::makeObject<FrqDetector>(std::make_shared<ArchivedHost>(44100.f, 512));
    auto output = detector->getOutParameter(0);
    // A value other than 0 is set first, so that the 0 below must have been written by the worker.
    output->setValue(0.3f);
    feed(*detector, 0.0, 4096);
    // The value is read as soon as the text appears, so the check relies on the value being
    // written no later than the text.
    EXPECT_EQ(awaitDisplay(*output), "inf Hz");
    EXPECT_EQ(output->getValue(), 0.f);
}

TEST(FrequencyDetector, NothingIsPublishedBeforeAWindowIsCollected)
{
    auto detector = processing::makeObject<FrqDetector>(std::make_shared<ArchivedHost>(44100.f, 512));
    feed(*detector, 441.0, 2000);
    // A look that began before the feed may have missed the samples; the one after it saw them.
    const int looks = detector->getWorkerLooks();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (detector->getWorkerLooks() < looks + 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Without two further looks the empty text below would prove nothing, so the test stops here.
    ASSERT_GE(detector->getWorkerLooks(), looks + 2)
        << "the worker looked " << detector->getWorkerLooks() - looks << " times in 5 s";
    EXPECT_EQ(detector->getOutParameter(0)->getDisplayText(), "");
    EXPECT_EQ(detector->getOutParameter(0)->getValue(), 0.f);
}

TEST(FrequencyDetector, DestructionStopsTheWorkerAtOnce)
{
    auto detector = processing::makeObject<FrqDetector>(std::make_shared<ArchivedHost>(44100.f, 512));
    feed(*detector, 441.0, 1024);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the worker is in its long pause
    const auto before = std::chrono::steady_clock::now();
    // This is the last owner, so the destructor runs here and has to end the worker's pause early.
    detector.reset();
    // The pause is 100 ms; a stop that had to sit it out would show here.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(90));
}

TEST(FrequencyDetector, LoadedDetectorKeepsItsOutputAndDetectsAgain)
{
    auto host = std::make_shared<ArchivedHost>(44100.f, 512);
    auto detector = processing::makeObject<FrqDetector>(host);
    // Nothing has been fed yet, so the state is saved with a value but no text. The wait on the
    // copy below can then end only with a fresh result.
    detector->getOutParameter(0)->setValue(0.25f);
    auto reloaded = corvane::test::reloadState(host, detector);
    auto copy = std::dynamic_pointer_cast<FrqDetector>(reloaded.processor);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getName(), "FrqDetector");
    EXPECT_EQ(copy->getOutParameter(0)->getName(), "Frq");
    EXPECT_EQ(copy->getOutParameter(0)->getValue(), 0.25f);
    feed(*copy, 441.0, 8192);
    EXPECT_EQ(awaitDisplay(*copy->getOutParameter(0)), "436.634 Hz");
}

// The ring has room for three windows of 2048. After 10000 pushes it holds 3856 to 9999: the first
// window runs from 3856 to 5903 and the next begins at 5904. With one sample too few, pop refuses
// and returns false.
TEST(SampleRing, KeepsOnlyTheNewestSamples)
{
    SampleRing ring(6144);
    std::vector<float> window(2048);
    for (int i = 0; i < 2047; ++i)
        ring.push(static_cast<float>(i));
    EXPECT_FALSE(ring.pop(window.data(), window.size()));
    for (int i = 2047; i < 10000; ++i)
        ring.push(static_cast<float>(i));
    EXPECT_EQ(ring.available(), 6144u);
    ASSERT_TRUE(ring.pop(window.data(), window.size()));
    EXPECT_EQ(window.front(), 10000.f - 6144.f);
    EXPECT_EQ(window.back(), 10000.f - 6144.f + 2047.f);
    EXPECT_EQ(ring.available(), 4096u);
    ASSERT_TRUE(ring.pop(window.data(), window.size()));
    EXPECT_EQ(window.front(), 10000.f - 4096.f);
}

TEST(SampleRing, WindowsTakenWhileTheProducerRunsAreNeverTorn)
{
    SampleRing ring(6144);
    std::atomic<bool> done{false};
    std::thread producer([&] {
        // Whole numbers of this size are exact in a float, so neighbours can be compared for a
        // difference of exactly 1.
        for (int i = 0; i < 2'000'000; ++i)
            ring.push(static_cast<float>(i % 1'000'000));
        // Set after the last push, so a reader that sees it also finds all the samples still in
        // the ring.
        done = true;
    });
    std::vector<float> window(2048);
    int windows = 0;
    // Goes on after the producer has ended until less than one window is left.
    while (!done || ring.available() >= window.size()) {
        if (!ring.pop(window.data(), window.size()))
            continue;
        ++windows;
        for (std::size_t i = 1; i < window.size(); ++i) {
            // After 999999 the count starts again at 0. Samples may be lost between two windows
            // when the reader falls behind, so the order is checked within a window and not from
            // one to the next.
            const float expected = window[i - 1] + 1.f == 1'000'000.f ? 0.f : window[i - 1] + 1.f;
            ASSERT_EQ(window[i], expected) << "window " << windows << " at " << i;
        }
    }
    producer.join();
    EXPECT_GT(windows, 0);
}

}  // namespace
