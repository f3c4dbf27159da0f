// Parameters set on another thread while the audio thread processes: the processors must take the
// new values whole (the ThreadSanitizer build checks these for races).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>

#include "ArchiveRig.h"
#include "ProcessorRig.h"
#include "processing/concreteAdapter/Pan.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/concreteAdapter/switches/Switch.h"
#include "processing/parameter/Parameter.h"

namespace {

using corvane::test::ArchivedHost;
using corvane::test::ProcessorRig;

// Runs `edit` on a second thread until `blocks` blocks of `process` have run on this one.
template <class Edit, class Process>
void whileEditing(Edit edit, Process process, int blocks)
{
    // The editor thread reads this flag while the calling thread sets it, so it has to be atomic.
    std::atomic<bool> done{false};
    // The lambda holds references to done and edit, which stay valid because the thread is joined
    // before this function returns.
    std::thread editor([&] {
        // The fixed seed gives the same sequence of values on each run; only how the edits fall
        // between the blocks differs.
        std::mt19937 random(11);
        while (!done.load())
            edit(random);
    });
    // An ASSERT that fails inside process returns from that lambda alone, so the loop goes on and
    // the join below is still reached.
    for (int b = 0; b < blocks; ++b)
        process();
    done = true;
    editor.join();
}

TEST(ThreadHandover, VolumeRampsStayBetweenTheValuesSet)
{
    auto host = std::make_shared<ArchivedHost>(48000.f, 64);
    auto volume = processing::makeObject<processing::Volume>(host, 1.f);
    volume->connectVolumeParameter();
    ProcessorRig rig(*volume, 64);
    whileEditing([&](std::mt19937& random) {
        volume->getParameter(0)->setValue(std::uniform_real_distribution<float>(0.2f, 0.6f)(random));
    },
                 [&] {
                     // With an input of 1 the output equals the gain that was applied.
                     for (int i = 0; i < 64; ++i)
                         rig.input().channel(0)[i] = rig.input().channel(1)[i] = 1.f;
                     processing::Frames* out = rig.run(64);
                     // The target is still the initial 1 until a block has taken a first edit;
                     // after that it must be one of the drawn values from 0.2 to 0.6.
                     const float target = volume->getFade().getTarget();
                     ASSERT_TRUE(target == 1.f || (target >= 0.2f && target <= 0.6f)) << target;
                     // A ramp runs from the gain reached to the target, so it cannot leave the
                     // span from 0.2 to the initial 1.
                     for (int i = 0; i < 64; ++i)
                         ASSERT_TRUE(out->channel(0)[i] >= 0.2f - 1e-5f && out->channel(0)[i] <= 1.f) << out->channel(0)[i];
                 },
                 2000);
}

class QuietSwitch : public processing::Switch {
public:
    using Switch::Switch;
    void onSelectionChanged(std::uint32_t, std::uint32_t) override { ++changes; }
    int changes = 0;
};

TEST(ThreadHandover, SwitchSelectionsRequestedElsewhereAreTakenWhole)
{
    QuietSwitch s(4, 48000.f);
    processing::Frames a, out;
    a.allocate(64);
    out.allocate(64);
    for (int i = 0; i < 64; ++i)
        a.channel(0)[i] = a.channel(1)[i] = 1.f;
    const processing::Frames* inputs[] = {&a, &a, &a, &a};
    whileEditing([&](std::mt19937& random) {
        // Draws 0 to 7 for a switch with four inputs, so about half of the requests name an input
        // that does not exist. The check after the loop expects the current selection to stay
        // below 4 all the same.
        s.requestSelect(random() % 8);
        s.getFadeInDuration(static_cast<int>(random() % 4))->setValue(0.001f);
    },
                 [&] {
                     // The request made on the editor thread takes effect here, on the processing
                     // thread and between two mixes.
                     s.applyPendingSelection();
                     s.mixInputs(inputs, out, 64);
                     // Four inputs of 1, each weighted by at most 1, can add up to no more than 4.
                     for (int i = 0; i < 64; ++i)
                         ASSERT_TRUE(out.channel(0)[i] >= 0.f && out.channel(0)[i] <= 4.f + 1e-5f);
                 },
                 2000);
    EXPECT_LT(s.getCurrent(), 4u);
}

TEST(ThreadHandover, PanValuesChangeBetweenSamples)
{
    auto host = std::make_shared<ArchivedHost>(48000.f, 64);
    auto pan = processing::makeObject<processing::Pan>(host);
    ProcessorRig rig(*pan, 64);
    whileEditing([&](std::mt19937& random) { pan->getParameter(0)->setValue(random() % 2 ? 0.f : 1.f); },
                 [&] {
                     for (int i = 0; i < 64; ++i)
                         rig.input().channel(0)[i] = rig.input().channel(1)[i] = 1.f;
                     processing::Frames* out = rig.run(64);
                     for (int i = 0; i < 64; ++i)  // one value per sample: the two sides add to 1
                         ASSERT_FLOAT_EQ(out->channel(0)[i] + out->channel(1)[i], 1.f);
                 },
                 2000);
}

}  // namespace
