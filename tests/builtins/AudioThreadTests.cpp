// What the built-in processors do on the audio thread: the vectorised loops compute exactly what the
// per-sample loops computed (fades ending or retargeted mid-block, missing and short inputs, steps
// changing mid-block), events and texts set off there are handed over and arrive in order, and a
// block that meets an edit holding the processor's lock runs without waiting for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "ArchiveRig.h"
#include "ChannelRig.h"
#include "ProcessorRig.h"
#include "SwitchEvents.h"
#include "processing/base/AudioThread.h"
#include "processing/base/HandOver.h"
#include "processing/concreteAdapter/ADSRTrigger.h"
#include "processing/concreteAdapter/DCTester.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/concreteAdapter/switches/FixTimeValue.h"
#include "processing/concreteAdapter/switches/InputStep.h"
#include "processing/concreteAdapter/switches/InputSwitch.h"
#include "processing/concreteAdapter/switches/Step.h"
#include "processing/concreteAdapter/switches/Switch.h"
#include "processing/dspTools/FadeValueImpl.h"
#include "processing/dspTools/Tweens.h"
#include "processing/parameter/Parameter.h"

namespace {

using corvane::test::ArchivedHost;
using corvane::test::ChannelRig;
using corvane::test::ProcessorRig;
using corvane::test::SwitchEvents;
using Fade = processing::FadeValueImpl<processing::Tweens>;

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void expectSameFade(const Fade& a, const Fade& b)
{
    EXPECT_TRUE(sameBits(a.getCurrent(), b.getCurrent()));
    EXPECT_TRUE(sameBits(a.getPosition(), b.getPosition()));
    EXPECT_TRUE(sameBits(a.getLastRatio(), b.getLastRatio()));
}

// ---------------------------------------------------------------------------------------------
// Fast paths against the per-sample loops
// ---------------------------------------------------------------------------------------------

TEST(AudioThreadLoops, FadeValuesInPiecesEqualOneNextPerSample)
{
    struct Case {
        int curve;
        float duration;
        std::vector<int> pieces;  // lengths asked for one after the other
        int retargetAfter;        // pieces before a new target (−1: none)
    };
    const Case cases[] = {
        {0, 100.f, {64, 64, 64}, -1},        // ends inside the second piece
        {2, 220.5f, {64, 64, 64, 64}, -1},   // fractional length ends mid-piece
        {5, 240.f, {64, 1, 63, 200}, 1},     // a new target mid-fade
        {1, 10.f, {0, 3, 0, 20}, 2},         // empty pieces, a new target after the end
        {4, 1.f, {5}, 0},                    // already at its end
    };
    for (const Case& c : cases) {
        Fade piecewise;
        piecewise.setCurveType(c.curve);
        piecewise.setDuration(c.duration);
        piecewise.setTarget(0.8f);
        Fade stepped = piecewise;
        for (std::size_t p = 0; p < c.pieces.size(); ++p) {
            if (static_cast<int>(p) == c.retargetAfter) {
                piecewise.setTarget(0.1f);
                stepped.setTarget(0.1f);
            }
            std::vector<float> values(static_cast<std::size_t>(c.pieces[p]) + 1, -7.f);
            piecewise.nextValues(values.data(), c.pieces[p]);
            for (int i = 0; i < c.pieces[p]; ++i)
                ASSERT_TRUE(sameBits(values[static_cast<std::size_t>(i)], stepped.next()))
                    << "curve " << c.curve << " piece " << p << " sample " << i;
            EXPECT_EQ(values.back(), -7.f) << "wrote past the piece";
            expectSameFade(piecewise, stepped);
        }
    }
}

TEST(AudioThreadLoops, VolumeBlocksEqualTheFadeAppliedSampleBySample)
{
    // 5 ms at 48 kHz is 240 samples: a change ends inside the fourth 64-sample block, and a second
    // change arrives while the first still runs.
    // Both ways a Volume works: in place, and out of place from an input block others share.
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "out of place" : "in place");
        auto host = std::make_shared<ArchivedHost>(48000.f, 64);
        auto volume = processing::makeObject<processing::Volume>(host, 1.f);
        volume->connectVolumeParameter();
        ProcessorRig rig(*volume, 64);
        if (shared) {
            volume->getInputNode(0)->getOwnFrames().resize(64);
            volume->getInputNode(0)->setReadsShared(true);
        }
        Fade reference = volume->getFade();
        const auto inLeft = [](int i) { return 0.5f + 0.001f * static_cast<float>(i); };
        const auto inRight = [](int i) { return -0.25f - 0.003f * static_cast<float>(i); };
        for (int b = 0; b < 12; ++b) {
            if (b == 1)
                volume->getParameter(0)->setValue(0.25f);
            if (b == 3)
                volume->getParameter(0)->setValue(0.6f);
            if (b == 1)
                reference.setTarget(0.25f);
            if (b == 3)
                reference.setTarget(0.6f);
            for (int i = 0; i < 64; ++i) {
                rig.input().channel(0)[i] = inLeft(i);
                rig.input().channel(1)[i] = inRight(i);
            }
            processing::Frames* out = rig.run(64);
            for (int i = 0; i < 64; ++i) {
                const float g = reference.next();
                ASSERT_TRUE(sameBits(out->channel(0)[i], inLeft(i) * g)) << b << ":" << i;
                ASSERT_TRUE(sameBits(out->channel(1)[i], inRight(i) * g)) << b << ":" << i;
                if (shared) {  // the shared block is left as it was
                    ASSERT_TRUE(sameBits(rig.input().channel(0)[i], inLeft(i))) << b << ":" << i;
                    ASSERT_TRUE(sameBits(rig.input().channel(1)[i], inRight(i))) << b << ":" << i;
                }
            }
            expectSameFade(volume->getFade(), reference);
        }
    }
}

class QuietSwitch : public processing::Switch {
public:
    using Switch::Switch;
    void onSelectionChanged(std::uint32_t, std::uint32_t) override {}
};

// The input switch's mix as one loop per sample over every channel.
void referenceMix(processing::Switch& s, const processing::Frames* const* inputs, processing::Frames& output, int n)
{
    for (int i = 0; i < n; ++i) {
        float left = 0.f;
        float right = 0.f;
        for (int k = 0; k < s.getCount(); ++k) {
            const float g = s.nextGain(k);
            const processing::Frames* in = inputs[k];
            if (in && i < in->getLength()) {
                left += g * in->channel(0)[i];
                right += g * in->channel(1)[i];
            }
        }
        output.channel(0)[i] = left;
        output.channel(1)[i] = right;
    }
}

struct Inputs {
    explicit Inputs(int count)
    {
        for (int k = 0; k < count; ++k) {
            blocks.push_back(std::make_unique<processing::Frames>());
            // Input 1 is shorter than the block: the mix leaves its missing samples out.
            blocks.back()->allocate(k == 1 ? 40 : 128);
            for (int i = 0; i < blocks.back()->getLength(); ++i) {
                blocks.back()->channel(0)[i] = 0.1f * static_cast<float>(k + 1) + 0.0007f * static_cast<float>(i);
                blocks.back()->channel(1)[i] = -0.05f * static_cast<float>(k + 1) + 0.0011f * static_cast<float>(i);
            }
            pointers.push_back(blocks.back().get());
        }
        if (count > 2)
            pointers[2] = nullptr;  // an input that is not connected
    }
    std::vector<std::unique_ptr<processing::Frames>> blocks;
    std::vector<const processing::Frames*> pointers;
};

void expectSameBlock(const processing::Frames& a, const processing::Frames& b, int n, const char* what, int block)
{
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(sameBits(a.channel(c)[i], b.channel(c)[i])) << what << " block " << block << " sample " << i;
}

TEST(AudioThreadLoops, SwitchMixEqualsThePerSampleMixThroughCrossfades)
{
    QuietSwitch mixed(4, 1000.f);  // 1 sample per ms: fades of 0.01 s last 10 samples
    QuietSwitch stepped(4, 1000.f);
    for (auto* s : {&mixed, &stepped}) {
        s->getFadeInDuration(1)->setValue(0.1f);  // 100 samples: ends in a later block
        s->getFadeInCurve(3)->setValue(0.5f);
        s->getFadeOutCurve(0)->setValue(0.9f);
    }
    Inputs inputs(4);
    processing::Frames a, b;
    a.allocate(128);
    b.allocate(128);
    const std::uint32_t selections[] = {1, 1, 3, 3, 0, 2, 2, 2};
    for (int block = 0; block < 8; ++block) {
        for (auto* s : {&mixed, &stepped}) {
            s->requestSelect(selections[block]);
            s->applyPendingSelection();
        }
        const int n = block == 5 ? 77 : 128;
        mixed.mixInputs(inputs.pointers.data(), a, n);
        referenceMix(stepped, inputs.pointers.data(), b, n);
        expectSameBlock(a, b, n, "switch", block);
    }
}

TEST(AudioThreadLoops, StepMixEqualsThePerSampleMixWhenStepsChangeMidBlock)
{
    processing::FixTimeValue fixed(10.f, 3000.f);  // 30 samples per 10 ms
    processing::Step mixed(&fixed, 4, 3000.f);
    processing::Step stepped(&fixed, 4, 3000.f);
    for (auto* s : {&mixed, &stepped}) {
        for (int k = 0; k < 4; ++k)
            s->getDurationParameter(k)->setValue(0.f);  // 30-sample steps: several per block
        s->getFadeInDuration(2)->setValue(0.02f);
        s->reset();
    }
    Inputs inputs(4);
    processing::Frames a, b;
    a.allocate(128);
    b.allocate(128);
    for (int block = 0; block < 10; ++block) {
        const int n = block == 4 ? 5 : 128;
        mixed.mixInputs(inputs.pointers.data(), a, n);
        for (int i = 0; i < n; ++i) {  // the step's own per-sample order: the clock, then the gains
            stepped.advance();
            float left = 0.f, right = 0.f;
            for (int k = 0; k < 4; ++k) {
                const float g = stepped.nextGain(k);
                const processing::Frames* in = inputs.pointers[static_cast<std::size_t>(k)];
                if (in && i < in->getLength()) {
                    left += g * in->channel(0)[i];
                    right += g * in->channel(1)[i];
                }
            }
            b.channel(0)[i] = left;
            b.channel(1)[i] = right;
        }
        expectSameBlock(a, b, n, "step", block);
        EXPECT_EQ(mixed.getCurrent(), stepped.getCurrent());
        EXPECT_EQ(mixed.getCountdown(), stepped.getCountdown());
    }
}

TEST(AudioThreadLoops, SwitchMixOverItsFirstInputEqualsThePerSampleMix)
{
    // With two inputs, input 1 ends at sample 40: past it input 0 alone is mixed, and while it is
    // faded out its negative samples give -0 products, which the mix onto a cleared block makes +0.
    for (const int count : {2, 4}) {
        SCOPED_TRACE(count);
        QuietSwitch mixed(count, 1000.f);
        QuietSwitch stepped(count, 1000.f);
        Inputs original(count);
        Inputs work(count);
        std::vector<processing::Frames*> blocks;
        for (const auto* in : work.pointers)
            blocks.push_back(const_cast<processing::Frames*>(in));
        processing::Frames b;
        b.allocate(128);
        const std::uint32_t selections[] = {1, 1, 0, 1, 1, 0};
        for (int block = 0; block < 6; ++block) {
            for (auto* s : {&mixed, &stepped}) {
                s->requestSelect(selections[block]);
                s->applyPendingSelection();
            }
            for (std::size_t k = 0; k < original.blocks.size(); ++k)
                work.blocks[k]->copyFrom(*original.blocks[k], original.blocks[k]->getLength());
            const int n = block == 4 ? 77 : 128;
            processing::Frames* target = processing::Switch::mixTarget(blocks.data(), n, count);
            ASSERT_EQ(target, blocks[0]);
            mixed.mixInputs(work.pointers.data(), *target, n);
            referenceMix(stepped, original.pointers.data(), b, n);
            expectSameBlock(*target, b, n, "switch", block);
        }
    }
    // No input, or a first input too short for the block: the owner mixes into its own block.
    Inputs short1(2);
    std::vector<processing::Frames*> blocks = {nullptr, short1.blocks[1].get()};
    EXPECT_EQ(processing::Switch::mixTarget(blocks.data(), 64, 2), nullptr);
    blocks = {nullptr, nullptr};
    EXPECT_EQ(processing::Switch::mixTarget(blocks.data(), 64, 2), nullptr);
}

TEST(AudioThreadLoops, OutputSpreadEqualsThePerSampleSpreadAlsoWhenAnOutputIsTheInputItself)
{
    // An output switch hands its input block on as one of its outputs: that output is written in
    // place. -1: every output is a block of its own.
    for (const int inPlace : {-1, 0, 2}) {
        SCOPED_TRACE(inPlace);
        QuietSwitch spread(3, 1000.f);
        QuietSwitch stepped(3, 1000.f);
        Inputs source(1);
        std::vector<std::unique_ptr<processing::Frames>> outA, outB;
        std::vector<processing::Frames*> ptrA, ptrB;
        for (int k = 0; k < 3; ++k) {
            for (auto* list : {&outA, &outB}) {
                list->push_back(std::make_unique<processing::Frames>());
                list->back()->allocate(k == 2 ? 50 : 128);
                list->back()->clear(list->back()->getLength());
            }
            ptrA.push_back(k == 1 ? nullptr : outA.back().get());
            ptrB.push_back(k == 1 ? nullptr : outB.back().get());
        }
        const processing::Frames& original = *source.blocks[0];
        // The input the spread reads: the source itself, or the in-place output filled with it.
        processing::Frames* input = inPlace >= 0 ? outA[static_cast<std::size_t>(inPlace)].get() : source.blocks[0].get();
        for (int block = 0; block < 4; ++block) {
            for (auto* s : {&spread, &stepped}) {
                s->requestSelect(static_cast<std::uint32_t>(block * 2));
                s->applyPendingSelection();
            }
            for (int c = 0; c < 2 && input != source.blocks[0].get(); ++c)
                std::copy_n(original.channel(c), input->getLength(), input->channel(c));
            spread.spreadToOutputs(input->channel(0), input->channel(1), ptrA.data(), 0, input->getLength(), 3);
            for (int i = 0; i < input->getLength(); ++i)
                for (int k = 0; k < 3; ++k) {
                    const float g = stepped.nextGain(k);
                    if (ptrB[static_cast<std::size_t>(k)] && i < ptrB[static_cast<std::size_t>(k)]->getLength()) {
                        ptrB[static_cast<std::size_t>(k)]->channel(0)[i] = g * original.channel(0)[i];
                        ptrB[static_cast<std::size_t>(k)]->channel(1)[i] = g * original.channel(1)[i];
                    }
                }
            for (int k : {0, 2})
                expectSameBlock(*outA[static_cast<std::size_t>(k)], *outB[static_cast<std::size_t>(k)],
                                outA[static_cast<std::size_t>(k)]->getLength(), "output", block);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Hand-over of events and texts
// ---------------------------------------------------------------------------------------------

TEST(AudioThreadHandOver, SwitchStateEventsOfTheAudioThreadArriveInOrderFromTheHandOverThread)
{
    auto host = std::make_shared<ArchivedHost>(48000.f, 64);
    auto inputSwitch = processing::makeObject<processing::InputSwitch>(host, 3);
    ChannelRig rig(*inputSwitch, 64);
    SwitchEvents events(*inputSwitch);
    {
        const processing::AudioThread::Scope audio;
        for (int i = 1; i <= 6; ++i) {
            inputSwitch->setState(i % 3);
            rig.run(64);
        }
    }
    processing::HandOver::runPending();
    ASSERT_EQ(events.changes().size(), 6u);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(events.changes()[static_cast<std::size_t>(i - 1)],
                  SwitchEvents::Change({true, (i - 1) % 3}, {true, i % 3}));
}

TEST(AudioThreadHandOver, MoreChangesThanTheRingHoldsEndOnTheCurrentState)
{
    auto host = std::make_shared<ArchivedHost>(48000.f, 64);
    auto inputSwitch = processing::makeObject<processing::InputSwitch>(host, 2);
    ChannelRig rig(*inputSwitch, 64);
    // The first event holds the hand-over thread until the audio thread has made 300 more changes.
    std::atomic<bool> release{false};
    std::vector<SwitchEvents::Change> changes;
    auto connection = inputSwitch->addPropertyListener([&](void*, const vardun::com::events::PropertyChanged& event) {
        SwitchEvents::Change change;
        if (!event.getValues(change))
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!release && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        changes.push_back(change);
    });
    {
        const processing::AudioThread::Scope audio;
        for (int i = 1; i <= 301; ++i) {
            inputSwitch->setState(i % 2);
            rig.run(64);
        }
        release = true;
        ASSERT_TRUE(processing::HandOver::waitIdle(std::chrono::seconds(5)));
        rig.run(64);  // the next block queues what did not fit
    }
    ASSERT_TRUE(processing::HandOver::waitIdle(std::chrono::seconds(5)));
    ASSERT_GT(changes.size(), 2u);
    EXPECT_LT(changes.size(), 301u) << "the ring was expected to overflow";
    EXPECT_EQ(changes.front(), SwitchEvents::Change({true, 0}, {true, 1}));
    for (std::size_t i = 1; i < changes.size(); ++i)
        EXPECT_EQ(changes[i].first, changes[i - 1].second) << "changes chain up, none lost in between";
    EXPECT_EQ(changes.back().second, SwitchEvents::Side(true, 1));
    EXPECT_EQ(inputSwitch->getCurrent(), 1u);
}

TEST(AudioThreadHandOver, TextsAndDelayNoticesOfTheAudioThreadAreWrittenElsewhere)
{
    auto host = std::make_shared<ArchivedHost>(3000.f, 64);
    auto step = processing::makeObject<processing::InputStep>(host, 2);
    auto tester = processing::makeObject<processing::DCTester>(host);
    tester->connectDelayParameter();
    int notices = 0;
    std::thread::id noticeThread;
    auto connection = tester->addPropertyListener([&](void*, const vardun::com::events::PropertyChanged& e) {
        if (e.getName() == "process delay") {
            ++notices;
            noticeThread = std::this_thread::get_id();
        }
    });
    auto currentStep = step->getSequencer().getStep().getCurrentStepParameter();
    auto envelope = processing::makeObject<processing::ADSRTrigger>(host);
    auto fadeIn = step->getSequencer().getStep().getFadeInDuration(1);
    auto duration = step->getSequencer().getStep().getDurationParameter(1);
    auto release = envelope->getEnvelope().getDuration(processing::ADSR::kRelease);
    auto slope = envelope->getEnvelope().getSlopeType(0);
    const std::string before[] = {fadeIn->getDisplayText(), duration->getDisplayText(), release->getDisplayText(),
                                  slope->getDisplayText()};
    ChannelRig rig(*step, 64);
    {
        const processing::AudioThread::Scope audio;
        tester->getParameter(0)->setValue(0.5f);
        fadeIn->setValue(0.125f);
        duration->setValue(0.5f);
        release->setValue(0.5f);
        slope->setValue(0.9f);
        for (int b = 0; b < 40; ++b)  // past the first step's 350 ms
            rig.run(64);
    }
    ASSERT_TRUE(processing::HandOver::waitIdle(std::chrono::seconds(5)));
    EXPECT_EQ(notices, 1);
    EXPECT_NE(noticeThread, std::this_thread::get_id());
    EXPECT_EQ(currentStep->getDisplayText(), "step " + std::to_string(step->getSequencer().getCurrent() + 1));
    // The parameter texts followed their new values all the same.
    EXPECT_EQ(fadeIn->getDisplayText(), "125.000");
    EXPECT_EQ(release->getDisplayText(), "2.500");
    EXPECT_EQ(slope->getDisplayText(), "type 6");
    EXPECT_NE(duration->getDisplayText(), before[1]);
    EXPECT_NE(fadeIn->getDisplayText(), before[0]);
}

TEST(AudioThreadHandOver, AmongManyHandOversEachRequestRunsItsOwnActionAndDiesWithItsHandOver)
{
    // More handovers than one word of pending bits holds, one of them busy: the thread serving
    // them is held inside its action while the others are requested, removed and made again.
    constexpr int kCount = 150;
    std::vector<std::atomic<int>> runs(kCount);
    std::vector<std::unique_ptr<processing::HandOver>> handOvers;
    for (int i = 0; i < kCount; ++i)
        handOvers.push_back(std::make_unique<processing::HandOver>([&runs, i] { ++runs[static_cast<std::size_t>(i)]; }));
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    processing::HandOver busy([&] {
        entered = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!release && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    busy.request();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!entered && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(entered) << "the hand-over thread never ran the busy action";

    for (const int i : {0, 63, 64, 149})
        for (int twice = 0; twice < 2; ++twice)
            handOvers[static_cast<std::size_t>(i)]->request();
    // Requested, then removed before it was served: its action must not run, neither for it nor
    // for the handover made next, which may take its place.
    handOvers[100]->request();
    EXPECT_TRUE(handOvers[100]->isPending());
    handOvers[100].reset();
    std::atomic<int> newcomerRuns{0};
    processing::HandOver newcomer([&] { ++newcomerRuns; });
    EXPECT_FALSE(newcomer.isPending());
    release = true;
    ASSERT_TRUE(processing::HandOver::waitIdle(std::chrono::seconds(5)));

    for (int i = 0; i < kCount; ++i) {
        const bool requested = i == 0 || i == 63 || i == 64 || i == 149;
        EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), requested ? 1 : 0) << "handover " << i;
    }
    EXPECT_EQ(newcomerRuns.load(), 0);
    newcomer.request();
    ASSERT_TRUE(processing::HandOver::waitIdle(std::chrono::seconds(5)));
    EXPECT_EQ(newcomerRuns.load(), 1);
}

// ---------------------------------------------------------------------------------------------
// The processor's lock is only tried
// ---------------------------------------------------------------------------------------------

// Inputs are added on an editing thread while blocks run: every block mixes the inputs it saw, none
// waits, and the ThreadSanitizer build finds no race between the two.
TEST(AudioThreadLocks, BlocksRunWhileInputsAreAdded)
{
    auto host = std::make_shared<ArchivedHost>(48000.f, 64);
    auto inputSwitch = processing::makeObject<processing::InputSwitch>(host, 2);
    auto node0 = inputSwitch->getInputNode(0);
    auto node1 = inputSwitch->getInputNode(1);
    auto output = inputSwitch->getOutputNode(0);
    for (const auto& node : {node0, node1}) {
        node->setActive(true);
        node->setConsumerCount(1);
    }
    output->setConsumerCount(1);
    processing::Frames in0, in1;
    in0.allocate(64);
    in1.allocate(64);
    // Each block its sources' blocks anew, as sources give them: the switch may mix over them.
    const auto feed = [&] {
        for (int i = 0; i < 64; ++i) {
            in0.channel(0)[i] = in0.channel(1)[i] = 1.f;
            in1.channel(0)[i] = in1.channel(1)[i] = 0.5f;
        }
        node0->pushAndCopy(in0, 64);
        node1->pushAndCopy(in1, 64);
    };
    for (int b = 0; b < 40; ++b) {  // input 1's fade-in is over
        feed();
        inputSwitch->process(64);
        output->popFrames();
    }
    std::atomic<bool> done{false};
    std::thread editor([&] {
        for (int i = 0; i < 100; ++i)
            inputSwitch->addInput();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int blocks = 0;
    while ((!done || blocks < 100) && std::chrono::steady_clock::now() < deadline) {
        feed();
        const auto start = std::chrono::steady_clock::now();
        inputSwitch->process(64);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        processing::Frames& out = output->popFrames();
        ASSERT_FLOAT_EQ(out.channel(0)[63], 1.f) << "input 1 selected, the added inputs silent";
        ++blocks;
    }
    editor.join();
    EXPECT_EQ(inputSwitch->getCount(), 102);
}

}  // namespace
