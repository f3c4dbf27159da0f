/*
 * Exercises the plug-in object through its effect record and its own methods: instance counting
 * and the shared worker, blocks with and without a graph, the host information built by opening,
 * and the lookup from a view to its instance. The count, the worker and the view registry are
 * shared by the whole process, so the tests build their plug-ins as locals that are gone when the
 * test ends.
 */
#include <gtest/gtest.h>

#include <thread>

#include "plugin/instance/CorvanePlug.h"
#include "processing/model/ModelController.h"
#include "vardun/com/threads/WorkerThread.h"
#include "vst2/FakeHost.h"
#include "vst2/ProbePlug.h"

namespace {

using namespace corvane::test;
namespace vst2 = platform::vst2;
using kel::processing::CorvanePlug;

using Effect = ProbeWrapper<2, 0, 0x5F6B656C, CorvanePlug>;
using Instrument8 = ProbeWrapper<16, 1, 0x5F6B65A6, CorvanePlug>;

// The registry only compares components, so any distinct shared pointer serves as one.
CorvanePlug::Component makeComponent()
{
    // The aliasing constructor shares ownership of the char but stores its address as a component
    // pointer. Nothing may dereference it, as no component lives there. Addresses are distinct as
    // long as the owners are alive together.
    auto owner = std::make_shared<char>();
    return CorvanePlug::Component(owner, reinterpret_cast<vardun::tavik::components::AComponent*>(owner.get()));
}

class CorvanePlugTest : public ::testing::Test {
protected:
    // A member of the fixture, so it is destroyed only after the test body's local plug-ins are.
    FakeHost host;
};

TEST_F(CorvanePlugTest, liveInstanceCountFollowsConstructionAndDestruction)
{
    // The count is compared with its value on entry, so this test does not depend on it being
    // zero.
    const int before = CorvanePlug::getLiveInstanceCount();
    {
        Effect first(FakeHost::callback());
        Instrument8 second(FakeHost::callback());
        EXPECT_EQ(CorvanePlug::getLiveInstanceCount(), before + 2);
    }
    EXPECT_EQ(CorvanePlug::getLiveInstanceCount(), before);
}

TEST_F(CorvanePlugTest, theTimerWorkerLivesFromTheFirstInstanceToTheLast)
{
    // An instance left over from elsewhere would already have started the worker, and the steps
    // below would prove nothing about the first one.
    ASSERT_EQ(CorvanePlug::getLiveInstanceCount(), 0);
    ASSERT_EQ(vardun::com::WorkerThread::current(), nullptr);
    auto first = std::make_unique<Effect>(FakeHost::callback());
    auto worker = vardun::com::WorkerThread::current();
    ASSERT_NE(worker, nullptr);
    auto second = std::make_unique<Effect>(FakeHost::callback());
    // The instance that started the worker goes first; the second must keep the same worker
    // running.
    first.reset();
    EXPECT_EQ(vardun::com::WorkerThread::current(), worker);
    // Gives up the test's own reference, which would otherwise keep the worker object alive past
    // the last instance.
    worker.reset();
    second.reset();
    // The last instance joined the worker: the module could be unloaded now.
    EXPECT_EQ(vardun::com::WorkerThread::current(), nullptr);
}

TEST_F(CorvanePlugTest, withoutAGraphBlocksAreSilentAndParametersEmpty)
{
    // The plug-in is never opened here, so it has no graph. Its outputs start at 1.0, so the zeros
    // expected below must have been written by the block.
    Instrument8 plug(FakeHost::callback());
    std::vector<std::vector<float>> out(16, std::vector<float>(64, 1.0f));
    std::vector<float> inLeft(64, 0.5f), inRight(64, 0.5f);
    std::vector<float*> outputs;
    for (auto& channel : out)
        outputs.push_back(channel.data());
    float* inputs[2] = {inLeft.data(), inRight.data()};
    auto* record = plug.getAeffect();
    record->processReplacing(record, inputs, outputs.data(), 64);
    for (const auto& channel : out)
        EXPECT_EQ(channel, std::vector<float>(64, 0.0f));
    EXPECT_EQ(inLeft, std::vector<float>(64, 0.5f));

    record->setParameter(record, 3, 0.5f);
    // The 0.5 set just before is not kept: without a graph the parameter reads 0, and so does the
    // much higher index 512.
    EXPECT_EQ(record->getParameter(record, 3), 0.0f);
    EXPECT_EQ(record->getParameter(record, 512), 0.0f);
    // Starts with text in it, so an empty name afterwards shows that the call wrote the buffer and
    // did not just leave it alone.
    char name[32] = "garbage";
    record->dispatcher(record, vst2::effGetParamName, 3, 0, name, 0);
    EXPECT_STREQ(name, "");
}

TEST_F(CorvanePlugTest, openBuildsTheHostSideOnceAndCloseKeepsIt)
{
    Instrument8 plug(FakeHost::callback());
    // The host information does not exist until the effect is opened, so callers must expect null
    // before that.
    EXPECT_EQ(plug.getHostInfo(), nullptr);
    plug.getAeffect()->dispatcher(plug.getAeffect(), vst2::effOpen, 0, 0, nullptr, 0);
    auto info = plug.getHostInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(plug.getInputPairs(), 1);
    // Pairs are stereo: 16 output channels make 8.
    EXPECT_EQ(plug.getOutputPairs(), 8);
    plug.getAeffect()->dispatcher(plug.getAeffect(), vst2::effOpen, 0, 0, nullptr, 0);
    plug.close();
    EXPECT_FALSE(plug.isOpened());
    plug.open();
    EXPECT_TRUE(plug.isOpened());
    // Comparing with the pointer taken after the first open covers both the repeated open and the
    // close and reopen: neither may replace the object, so holders of it stay valid.
    EXPECT_EQ(plug.getHostInfo(), info);
}

TEST_F(CorvanePlugTest, hostInformationForwardsToThePlugInObject)
{
    Effect plug(FakeHost::callback());
    plug.setEffect(&plug);
    plug.setAudioMaster(FakeHost::callback());
    plug.open();
    plug.getAeffect()->dispatcher(plug.getAeffect(), vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    // The block size travels in the integer value argument, while the sample rate above travels in
    // the float one.
    plug.getAeffect()->dispatcher(plug.getAeffect(), vst2::effSetBlockSize, 0, 128, nullptr, 0);
    auto info = plug.getHostInfo();
    EXPECT_EQ(info->getSampleRate(), 48000.0f);
    EXPECT_EQ(info->getBlockSize(), 128);
    EXPECT_EQ(info->getEffect(), &plug);
    EXPECT_EQ(info->getAudioMaster(), FakeHost::callback());
    EXPECT_EQ(info->getHostType(), 0);
}

TEST_F(CorvanePlugTest, timeInfoIsALiveQueryOnTheMainThreadAndTheBlockCopyElsewhere)
{
    Effect plug(FakeHost::callback());
    plug.open();  // this thread becomes the main thread
    plug.getAeffect()->dispatcher(plug.getAeffect(), vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    plug.getAeffect()->dispatcher(plug.getAeffect(), vst2::effSetBlockSize, 0, 8, nullptr, 0);
    host.answersTime = true;
    host.time.tempo = 133;
    float left[8] = {}, right[8] = {};
    float* channels[2] = {left, right};
    // Collects the value argument of each time query the host received, which is the mask of
    // requested fields. The length of the list is therefore the number of queries.
    const auto timeQueries = [this] {
        std::vector<std::intptr_t> masks;
        for (const auto& call : host.calls)
            if (call.opcode == vst2::audioMasterGetTime)
                masks.push_back(call.value);
        return masks;
    };
    // Processors that never read the time: a block does not ask the host for it.
    plug.getModelController()->createProcessor("kel.processing.internal.Volume", true);
    plug.getAeffect()->processReplacing(plug.getAeffect(), channels, channels, 8);
    EXPECT_TRUE(timeQueries().empty());

    // A step follows the host's transport: from now on every block asks for every value, once.
    auto step = plug.getModelController()->createProcessor("kel.processing.internal.InputStep", false);
    ASSERT_NE(step, nullptr);
    plug.getAeffect()->processReplacing(plug.getAeffect(), channels, channels, 8);
    EXPECT_EQ(timeQueries(), std::vector<std::intptr_t>{0xff00});

    // Changed after the block, so the two sources differ: a live query gives 90, the copy taken
    // during the block still gives 133.
    host.time.tempo = 90;
    auto info = plug.getHostInfo();
    EXPECT_EQ(info->getTimeInfo(vardun::dsp::HostTimeInfo::kRequestTempo)->tempo, 90);
    double seenElsewhere = 0;
    // Joined within the statement, so the captured references stay valid and the result is written
    // before it is read.
    std::thread([&] { seenElsewhere = info->getTimeInfo(vardun::dsp::HostTimeInfo::kRequestTempo)->tempo; }).join();
    EXPECT_EQ(seenElsewhere, 133);
}

TEST_F(CorvanePlugTest, hostIOChangedReachesListenersUntilTheTrackedObjectDies)
{
    Effect plug(FakeHost::callback());
    plug.open();
    auto info = plug.getHostInfo();
    std::vector<void*> senders;
    int trackedCalls = 0;
    auto tracked = std::make_shared<int>(0);
    info->addHostIOChangedListener([&](void* sender, const kel::processing::HostIOChanged&) { senders.push_back(sender); });
    // The listener's lifetime is tied to the tracked object. It hears the first event only, as the
    // object is released before the second, while the plain listener hears both.
    info->addTrackedHostIOChangedListener([&](void*, const kel::processing::HostIOChanged&) { ++trackedCalls; }, tracked);
    EXPECT_TRUE(info->fireHostIOChanged());
    tracked.reset();
    EXPECT_TRUE(info->fireHostIOChanged());
    // The sender arrives as a void pointer, so it must be compared with the address of the
    // CorvanePlug base, which need not equal that of the derived object.
    EXPECT_EQ(senders, (std::vector<void*>{static_cast<CorvanePlug*>(&plug), static_cast<CorvanePlug*>(&plug)}));
    EXPECT_EQ(trackedCalls, 1);
}

// A block writes as many output channels as the effect record names at that block, also after the
// wrapper changed the count (setIO): the channels past the graph's pair get silence, and none past
// the count is touched.
TEST_F(CorvanePlugTest, blocksFollowTheOutputCountTheRecordNamesNow)
{
    Effect plug(FakeHost::callback());
    auto* record = plug.getAeffect();
    record->dispatcher(record, vst2::effOpen, 0, 0, nullptr, 0);
    record->dispatcher(record, vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    record->dispatcher(record, vst2::effSetBlockSize, 0, 64, nullptr, 0);
    std::vector<float> inLeft(64, 0.5f), inRight(64, -0.25f);
    float* inputs[2] = {inLeft.data(), inRight.data()};
    const auto block = [&] {
        std::vector<std::vector<float>> out(4, std::vector<float>(64, 1.0f));
        // Four buffers are passed even when the record names two outputs, so a write past the
        // count lands in memory the test owns and shows up as a changed 1.0.
        float* outputs[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
        for (int k = 0; k < 2; ++k)  // the second block repeats the first
            record->processReplacing(record, inputs, outputs, 64);
        return out;
    };
    // Taken before any setIO call; the first two channels serve as the reference for each later
    // step.
    const auto stereo = block();
    const std::vector<float> untouched(64, 1.0f), silence(64, 0.0f);
    EXPECT_EQ(stereo[2], untouched);
    EXPECT_EQ(stereo[3], untouched);
    struct Step {
        std::int32_t outputs;
        const std::vector<float>& past;  // what channels 2 and 3 hold after the block
    };
    // Goes up, down and up again, so a count remembered from an earlier block would fail: with 4
    // outputs channels 2 and 3 become 0, with 2 they keep their 1.0.
    for (const Step& step : {Step{4, silence}, Step{2, untouched}, Step{4, silence}}) {
        SCOPED_TRACE(step.outputs);
        static_cast<vardun::dsp::IHost&>(plug).setIO(2, step.outputs);
        ASSERT_EQ(record->numOutputs, step.outputs);
        const auto out = block();
        EXPECT_EQ(out[0], stereo[0]);
        EXPECT_EQ(out[1], stereo[1]);
        EXPECT_EQ(out[2], step.past);
        EXPECT_EQ(out[3], step.past);
    }
}

TEST_F(CorvanePlugTest, componentRegistryKeepsOneViewPerPlugInObject)
{
    // The components are declared outside the inner block so that they outlive both plug-ins, and
    // the last lookup can still use one as its key.
    auto first = makeComponent();
    auto second = makeComponent();
    auto other = makeComponent();
    {
        Effect a(FakeHost::callback());
        Effect b(FakeHost::callback());
        a.registerView(first);
        b.registerView(other);
        EXPECT_EQ(kel::processing::findPlugForComponent(first), &a);
        // A second registration for the same plug-in replaces the first, so the old view no longer
        // leads to it, while the entry of the other plug-in is unaffected.
        a.registerView(second);
        EXPECT_EQ(kel::processing::findPlugForComponent(first), nullptr);
        EXPECT_EQ(kel::processing::findPlugForComponent(second), &a);
        EXPECT_EQ(kel::processing::findPlugForComponent(other), &b);
        // Editor components reach their instance's model controller through the registry.
        EXPECT_EQ(kel::gui::getModelControllerForComponent(second), nullptr);  // not opened yet
        a.open();
        // Checked first, as the comparison below would also hold if both sides were null.
        EXPECT_NE(a.getModelController(), nullptr);
        EXPECT_EQ(kel::gui::getModelControllerForComponent(second), a.getModelController());
        // Takes the view alone, without its plug-in. That plug-in is still alive here, so the
        // entry disappears through this call and not through destruction.
        CorvanePlug::unregisterView(other);
        EXPECT_EQ(kel::processing::findPlugForComponent(other), nullptr);
        EXPECT_EQ(kel::gui::getModelControllerForComponent(other), nullptr);
    }
    // A destroyed plug-in object leaves no entry behind.
    EXPECT_EQ(kel::processing::findPlugForComponent(second), nullptr);
}

}  // namespace
