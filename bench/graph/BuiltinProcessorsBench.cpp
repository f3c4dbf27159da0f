// Per-sample cost of the built-in processors' audio loops: the volume (fading, and at a steady
// gain), the pan, the peak tracker, the switch mix (crossfading, and steady) and the step mix over
// 2, 8 and 16 channels, and the MIDI channel filter, at block sizes 64 and 512.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "processing/concreteAdapter/Pan.h"
#include "processing/concreteAdapter/PeakTracker.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/concreteAdapter/switches/FixTimeValue.h"
#include "processing/concreteAdapter/switches/Step.h"
#include "processing/concreteAdapter/switches/Switch.h"
#include "processing/node/IHostInfo.h"
#include "processing/node/MidiEventProcessor.h"
#include "processing/parameter/Parameter.h"
#include "vardun/dsp/DefaultMidiEvents.h"

namespace {

class BenchHost : public kel::processing::IHostInfo {
public:
    float getSampleRate() override { return 48000.f; }
    std::int32_t getBlockSize() override { return 512; }
    const vardun::dsp::HostTimeInfo* getTimeInfo(std::int32_t) override { return &m_time; }
    platform::vst2::AudioEffectX* getEffect() override { return nullptr; }
    platform::vst2::HostCallback getAudioMaster() override { return nullptr; }
    std::int32_t getHostType() override { return 0; }
    bool fireHostIOChanged() override { return true; }
    boost::signals2::connection addHostIOChangedListener(HostIOChangedListener) override { return {}; }
    boost::signals2::connection addTrackedHostIOChangedListener(HostIOChangedListener, const std::weak_ptr<void>&) override
    {
        return {};
    }

private:
    vardun::dsp::HostTimeInfo m_time{};
};

processing::Frames& filledBlock(processing::Frames& block, int n)
{
    block.allocate(n);
    for (int i = 0; i < n; ++i)
        block.channel(0)[i] = block.channel(1)[i] = 0.25f * static_cast<float>(i % 7);
    return block;
}

// The volume keeps ramping: a new target every block, so every sample runs the curve.
void volumeFade(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto host = std::make_shared<BenchHost>();
    auto volume = processing::makeObject<processing::Volume>(host, 1.f);
    volume->connectVolumeParameter();
    volume->getInputNode(0)->setConsumerCount(1);
    volume->getOutputNode(0)->setConsumerCount(1);
    processing::Frames block;
    filledBlock(block, n);
    float target = 0.f;
    for (auto _ : state) {
        volume->getParameter(0)->setValue(target);
        target = 1.f - target;
        volume->getInputNode(0)->pushAndCopy(block, n);
        volume->process(n);
        benchmark::DoNotOptimize(volume->getOutputNode(0)->popFrames().channel(0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(volumeFade)->Arg(64)->Arg(512);

// One process adapter with one input and one output, run on a block of n samples per iteration.
template <class Processor>
void runInPlace(benchmark::State& state, Processor& processor, int n)
{
    processor.getInputNode(0)->setConsumerCount(1);
    processor.getOutputNode(0)->setConsumerCount(1);
    processing::Frames block;
    filledBlock(block, n);
    for (auto _ : state) {
        processor.getInputNode(0)->pushAndCopy(block, n);
        processor.process(n);
        benchmark::DoNotOptimize(processor.getOutputNode(0)->popFrames().channel(0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The volume at a steady gain: its fade ended long ago, the common case.
void volumeSteady(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto volume = processing::makeObject<processing::Volume>(std::make_shared<BenchHost>(), 0.7f);
    volume->connectVolumeParameter();
    runInPlace(state, *volume, n);
}
BENCHMARK(volumeSteady)->Arg(64)->Arg(512);

void panBlock(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto pan = processing::makeObject<processing::Pan>(std::make_shared<BenchHost>());
    pan->getParameter(0)->setValue(0.3f);
    runInPlace(state, *pan, n);
}
BENCHMARK(panBlock)->Arg(64)->Arg(512);

void peakTracker(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto tracker = processing::makeObject<processing::PeakTracker>(std::make_shared<BenchHost>());
    runInPlace(state, *tracker, n);
}
BENCHMARK(peakTracker)->Arg(64)->Arg(512);

class BenchSwitch : public processing::Switch {
public:
    using Switch::Switch;
    void onSelectionChanged(std::uint32_t, std::uint32_t) override {}
};

// `channels` filled input blocks of n samples and an output block: what a mix reads and writes.
struct MixBlocks {
    MixBlocks(int channels, int n) : blocks(static_cast<std::size_t>(channels))
    {
        for (auto& b : blocks)
            inputs.push_back(&filledBlock(b, n));
        out.allocate(n);
    }
    std::vector<processing::Frames> blocks;
    std::vector<const processing::Frames*> inputs;
    processing::Frames out;
};

// A crossfade starts every block, so the fades run rather than sit at their targets.
void switchMix(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    BenchSwitch s(channels, 48000.f);
    MixBlocks mix(channels, n);
    std::uint32_t next = 0;
    for (auto _ : state) {
        s.requestSelect(++next);
        s.applyPendingSelection();
        s.mixInputs(mix.inputs.data(), mix.out, n);
        benchmark::DoNotOptimize(mix.out.channel(0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(switchMix)->ArgsProduct({{64, 512}, {2, 8, 16}});

// The selection stays: every fade sits at its target, the common case.
void switchMixSteady(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    BenchSwitch s(channels, 48000.f);
    s.requestSelect(1);
    s.applyPendingSelection();
    MixBlocks mix(channels, n);
    for (int i = 0; i < 100; ++i)
        s.mixInputs(mix.inputs.data(), mix.out, n);  // past every fade
    for (auto _ : state) {
        s.mixInputs(mix.inputs.data(), mix.out, n);
        benchmark::DoNotOptimize(mix.out.channel(0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(switchMixSteady)->ArgsProduct({{64, 512}, {2, 8, 16}});

// Steps of 10 ms (480 samples): the clock moves on about once per 512-sample block.
void stepMix(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    processing::FixTimeValue fixed(10.f, 48000.f);
    processing::Step step(&fixed, channels, 48000.f);
    for (int k = 0; k < channels; ++k)
        step.getDurationParameter(k)->setValue(0.f);
    step.reset();
    MixBlocks mix(channels, n);
    for (auto _ : state) {
        step.mixInputs(mix.inputs.data(), mix.out, n);
        benchmark::DoNotOptimize(mix.out.channel(0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(stepMix)->ArgsProduct({{64, 512}, {2, 8, 16}});

class CountingMidiNode : public processing::MidiEventProcessor {
public:
    void handleMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) override
    {
        received += events->getNumEvents();
    }
    long received = 0;
};

// A block's worth of MIDI: one three-byte event per 8 samples on alternating channels, filtered
// for one channel. Items are samples of the block the list belongs to.
void midiFilter(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto list = vardun::dsp::DefaultMidiEvents::create();
    for (int i = 0; i < n; i += 8) {
        const std::uint8_t bytes[] = {static_cast<std::uint8_t>(0x90 | ((i / 8) % 2)), 60, 100};
        list->add(bytes, 3, i);
    }
    const std::shared_ptr<vardun::dsp::IMidiEvents> events = list;
    CountingMidiNode node;
    node.getMidiChannelParameter()->setValue(0.f);
    for (auto _ : state)
        node.processMidiEvents(events);
    benchmark::DoNotOptimize(node.received);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(midiFilter)->Arg(64)->Arg(512);

}  // namespace
