/*
 * Checks two processors, one that publishes a level through an output parameter and one that
 * delays its input by whole samples. The tracker tests feed constant signals and collect the
 * published value after each block, so the expected numbers follow from simple means. The tester
 * tests send a single impulse and look for the one sample at which it comes out. Both are also
 * written to an archive and read back, to show which state is kept and which starts afresh.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "ArchiveRig.h"
#include "ProcessorRig.h"
#include "processing/concreteAdapter/DCTester.h"
#include "processing/concreteAdapter/PeakTracker.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using corvane::test::ArchivedHost;
using corvane::test::ProcessorRig;
using processing::DCTester;
using processing::PeakTracker;

// Runs blocks of a constant stereo signal and returns the published value after each block.
std::vector<float> publishedAfterEachBlock(PeakTracker& tracker, float left, float right, int block, int blocks,
                                           int capacity = 0)
{
    // A capacity of 0 means a buffer of exactly one block; a larger one lets a run carry fewer
    // samples than the buffer holds. The rig is new on each call but the tracker is not, so
    // samples it has already counted still count in the next call.
    ProcessorRig rig(tracker, capacity ? capacity : block);
    std::vector<float> values;
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < rig.input().getLength(); ++i) {
            rig.input().channel(0)[i] = left;
            rig.input().channel(1)[i] = right;
        }
        // The tracker's audio output has to be silent, as its result leaves through the parameter
        // read below.
        processing::Frames* out = rig.run(block);
        for (int i = 0; i < block; ++i) {
            EXPECT_EQ(out->channel(0)[i], 0.f);
            EXPECT_EQ(out->channel(1)[i], 0.f);
        }
        values.push_back(tracker.getOutParameter(0)->getValue());
    }
    return values;
}

TEST(PeakTracker, IsBuiltWithItsNamesAndParameters)
{
    auto tracker = processing::makeObject<PeakTracker>(std::make_shared<ArchivedHost>());
    EXPECT_EQ(tracker->getName(), "PeakTracker");
    EXPECT_EQ(tracker->getInputNode(0)->getName(), "PeakTracker InputNode");
    EXPECT_EQ(tracker->getOutputNode(0)->getName(), "PeakTracker OutputNode");
    // There is one parameter on each side, yet index 5 is accepted and returns it, unlike the
    // output switch, which throws for an index past its last.
    EXPECT_EQ(tracker->getParameter(5)->getName(), "offset");
    EXPECT_EQ(tracker->getOutParameter(5)->getName(), "peak tracker output");
    EXPECT_TRUE(tracker->getOutParameter(0)->isOutput());
    EXPECT_FALSE(tracker->getParameter(0)->isOutput());
    EXPECT_EQ(tracker->getNumParameters(), 1);
    EXPECT_EQ(tracker->getNumOutParameters(), 1);
}

TEST(PeakTracker, PublishesTheMeanMidLevelOnceEvery1024Samples)
{
    auto tracker = processing::makeObject<PeakTracker>(std::make_shared<ArchivedHost>());
    const auto values = publishedAfterEachBlock(*tracker, 0.5f, 0.5f, 256, 8);
    // Four blocks of 256 make the first 1024 samples, so the value stays at its initial 0 for
    // three blocks. The eighth block completes the second 1024 and publishes the same mean.
    EXPECT_EQ(values, (std::vector<float>{0.f, 0.f, 0.f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}));
    // Opposite phases cancel in the mid signal.
    auto other = processing::makeObject<PeakTracker>(std::make_shared<ArchivedHost>());
    EXPECT_EQ(publishedAfterEachBlock(*other, 0.5f, -0.5f, 1024, 1).back(), 0.f);
}

TEST(PeakTracker, TheOffsetIsAddedAndTheResultLimited)
{
    auto tracker = processing::makeObject<PeakTracker>(std::make_shared<ArchivedHost>());
    tracker->getParameter(0)->setValue(0.8f);
    // 0.5 + 0.8 = 1.3, limited to 1.
    EXPECT_EQ(publishedAfterEachBlock(*tracker, 0.5f, 0.5f, 2048, 1).back(), 1.f);
    tracker->getParameter(0)->setValue(0.1f);
    // The level is taken without its sign: 0.25 + 0.1 = 0.35, where a signed mean would give
    // -0.15.
    EXPECT_FLOAT_EQ(publishedAfterEachBlock(*tracker, -0.25f, -0.25f, 2048, 1).back(), 0.35f);
}

TEST(PeakTracker, AShortBlockIsAveragedOverTheSamplesItCarries)
{
    auto tracker = processing::makeObject<PeakTracker>(std::make_shared<ArchivedHost>());
    // 100-sample calls in a 512-sample buffer: the mean is over the 100 samples, not the 512.
    const auto values = publishedAfterEachBlock(*tracker, 0.5f, 0.5f, 100, 11, 512);
    // Ten calls make 1000 samples, still short of 1024; the eleventh brings the count to 1100 and
    // publishes.
    EXPECT_EQ(values[9], 0.f);
    EXPECT_FLOAT_EQ(values[10], 0.5f);
    // No samples: nothing counted, nothing published.
    tracker->getOutParameter(0)->setValue(0.2f);
    publishedAfterEachBlock(*tracker, 0.5f, 0.5f, 0, 3, 512);
    EXPECT_FLOAT_EQ(tracker->getOutParameter(0)->getValue(), 0.2f);
}

TEST(PeakTracker, ReadBackItRestartsItsCount)
{
    auto host = std::make_shared<ArchivedHost>();
    auto tracker = processing::makeObject<PeakTracker>(host);
    tracker->getParameter(0)->setValue(0.25f);
    // Half of a 1024-sample round. If the count were archived too, the 512 samples after loading
    // would complete it and publish 0.5 + 0.25 = 0.75 instead of 0.
    publishedAfterEachBlock(*tracker, 0.5f, 0.5f, 512, 1);
    auto loaded = std::dynamic_pointer_cast<PeakTracker>(corvane::test::reload(host, tracker).processor);
    ASSERT_TRUE(loaded);
    EXPECT_FLOAT_EQ(loaded->getParameter(0)->getValue(), 0.25f);
    EXPECT_TRUE(loaded->getOutParameter(0)->isOutput());
    EXPECT_EQ(publishedAfterEachBlock(*loaded, 0.5f, 0.5f, 512, 1).back(), 0.f);  // 512 counted, not 1024
}

std::shared_ptr<DCTester> makeTester(const std::shared_ptr<kel::processing::IHostInfo>& host)
{
    auto tester = processing::makeObject<DCTester>(host);
    // Done before any test sets the parameter, so that each new value reaches the delay.
    tester->connectDelayParameter();
    return tester;
}

// Output of an impulse at sample 0 through the tester, over `length` samples in host blocks.
std::vector<float> impulseResponse(DCTester& tester, int block, int length)
{
    // The tester keeps its delay line between calls, so a test that needs a clean response passes
    // in a new tester.
    ProcessorRig rig(tester, block);
    std::vector<float> left(static_cast<std::size_t>(length), 0.f), right, outLeft, outRight;
    left[0] = 1.f;
    right = left;
    rig.runSignal(left, right, block, outLeft, outRight);
    EXPECT_EQ(outLeft, outRight);
    return outLeft;
}

TEST(DCTester, IsBuiltWithItsNamesAndAZeroedLine)
{
    auto tester = makeTester(std::make_shared<ArchivedHost>(44100.f, 512));
    EXPECT_EQ(tester->getName(), "DC_Tester");
    EXPECT_EQ(tester->getInputNode(0)->getName(), "DCTester Input Node");
    EXPECT_EQ(tester->getOutputNode(0)->getName(), "DCTester Output Node");
    EXPECT_EQ(tester->getParameter(9)->getName(), "Delay");
    EXPECT_EQ(tester->getNumParameters(), 1);
    const auto& line = tester->getDelayLine();
    // getDelay() on the line is its longest delay, not the one in use: 512 + 32768 = 33280. The
    // reload test below gets the same 32768 while the tester is set to 16384.
    EXPECT_EQ(line.getBlockLength() + line.getDelay(), 33280);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 33280; i += 997)
            ASSERT_EQ(line.channel(c)[i], 0.f);
}

TEST(DCTester, TheDelayIsTheValueTimes32768Truncated)
{
    auto tester = makeTester(std::make_shared<ArchivedHost>());
    // 0.00003 * 32768 is about 0.98: rounding would give 1, truncation gives 0.
    for (const auto& [value, samples] : {std::pair{0.f, 0}, {0.5f, 16384}, {1.f, 32768}, {0.00003f, 0}, {0.25f, 8192}}) {
        tester->getParameter(0)->setValue(value);
        EXPECT_EQ(tester->processDelay(), samples) << value;
    }
}

TEST(DCTester, AnImpulseLeavesDelaySamplesLater)
{
    for (const auto& [value, samples] : {std::pair{0.f, 0}, {0.01f, 327}, {0.5f, 16384}, {1.f, 32768}}) {
        auto tester = makeTester(std::make_shared<ArchivedHost>(44100.f, 64));
        tester->getParameter(0)->setValue(value);
        // 128 samples more than the longest delay, so that even the impulse delayed by 32768 still
        // comes out within the run.
        const auto out = impulseResponse(*tester, 64, 32768 + 128);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], i == static_cast<std::size_t>(samples) ? 1.f : 0.f) << value << " at " << i;
    }
}

TEST(DCTester, ABlockLongerThanTheHostAnnouncedIsStillDelayedWhole)
{
    auto tester = makeTester(std::make_shared<ArchivedHost>(44100.f, 64));
    tester->getParameter(0)->setValue(0.001f);  // 32 samples
    // Two blocks of 200 samples, each over three times the 64 the host announced. The delay is
    // 0.001 * 32768 = 32.77, cut to 32.
    const auto out = impulseResponse(*tester, 200, 400);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i == 32 ? 1.f : 0.f) << i;
}

TEST(DCTester, EveryDelayChangeIsAnnouncedOnce)
{
    auto tester = makeTester(std::make_shared<ArchivedHost>());
    std::vector<std::pair<int, int>> events;
    tester->addPropertyListener([&](void* sender, const vardun::com::events::PropertyChanged& e) {
        // The sender arrives as a bare address, so the tester is first cast to its ProcessAdapter
        // base: a base part may lie at another address than the whole object.
        EXPECT_EQ(sender, static_cast<void*>(static_cast<processing::ProcessAdapter*>(tester.get())));
        std::pair<int, int> values;
        ASSERT_EQ(e.getName(), "process delay");
        ASSERT_TRUE(e.getValues(values));
        events.push_back(values);
    });
    tester->getParameter(0)->setValue(0.5f);
    tester->getParameter(0)->setValue(0.25f);
    // The new delay is the second number. The first is 0 in both events, although the delay was
    // 16384 before the second change.
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{0, 16384}, {0, 8192}}));
}

TEST(DCTester, HostSettingsResizeAndClearTheLine)
{
    auto host = std::make_shared<ArchivedHost>(44100.f, 64);
    auto tester = makeTester(host);
    tester->getParameter(0)->setValue(0.01f);
    ProcessorRig rig(*tester, 64);
    rig.input().channel(0)[0] = 1.f;
    // The delay is 327 samples (0.01 * 32768 = 327.68), so after 64 samples the impulse is still
    // inside the line.
    rig.run(64);  // the impulse is in flight
    host->setBlockSize(256);
    tester->hostSettingsChanged();
    EXPECT_EQ(tester->getDelayLine().getBlockLength(), 256);
    // Without this the rig would send the impulse again with every block.
    rig.input().clear(64);
    // Ten blocks reach sample 703 counted from the impulse, well past the 327 at which it would
    // have come out.
    for (int b = 0; b < 10; ++b) {
        processing::Frames* out = rig.run(64);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(out->channel(0)[i], 0.f);  // lost with the clearing
    }
    // The tester does not keep its host alive: once the test lets go of it, the settings cannot be
    // read and the call throws.
    host.reset();
    EXPECT_THROW(tester->hostSettingsChanged(), vardun::com::exceptions::IllegalStateException);
}

TEST(DCTester, ReadBackWithItsDelayAndAFreshLine)
{
    auto host = std::make_shared<ArchivedHost>(44100.f, 128);
    auto tester = makeTester(host);
    tester->getParameter(0)->setValue(0.5f);
    auto reloaded = corvane::test::reload(host, tester);
    auto loaded = std::dynamic_pointer_cast<DCTester>(reloaded.processor);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->processDelay(), 16384);
    EXPECT_EQ(loaded->getDelayLine().getBlockLength() + loaded->getDelayLine().getDelay(), 128 + 32768);
    int announced = 0;
    loaded->addPropertyListener([&](void*, const vardun::com::events::PropertyChanged&) { ++announced; });
    // No connectDelayParameter() call is made on the loaded tester; the single announcement shows
    // that loading already connected it, and only once.
    loaded->getParameter(0)->setValue(0.1f);
    EXPECT_EQ(announced, 1);

    host.reset();  // a state whose tester had lost its host
    tester.reset();
    // The temporary host is gone at the end of this statement. Saving such a tester still works;
    // the lack of a host is reported on loading.
    auto orphan = makeTester(std::make_shared<ArchivedHost>());
    const std::string text = corvane::test::saveProcessor(nullptr, orphan);
    EXPECT_THROW(corvane::test::loadProcessor(text), vardun::com::exceptions::IllegalStateException);
}

}  // namespace
