// A hosted VST 3 plug-in's block: the gain test bundle (with 16 spare parameters) processing 64
// frames with 0 and 8 parameters changed by the host's automation on the audio thread before each
// block (marked as the plug-in marks it: posted for the processor, the controller told off the
// audio thread), and the event list filled with 64 MIDI events and emptied. Each run counts the
// allocations made inside the measured calls (the tests' allocation counter): the audio thread must
// make none. The meter bundle's block with its Trim automated on the audio thread inside the measured
// call and its Peak coming back in the output changes: the controller hears of both, and their texts
// are written, on the hand-over thread, so the audio thread makes no allocation here either.

#include <benchmark/benchmark.h>

#include <vector>

#include "processing/base/AudioThread.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/vst3/VST3PluginImpl.h"
#include "tests/processing/AllocationCounter.h"
#include "tests/support/FakeHostInfo.h"
#include "vardun/dsp/DefaultMidiEvents.h"
#include "vardun/dsp/Vst3MidiAdapter.h"

namespace {

constexpr int kFrames = 64;

/// A test bundle opened for blocks of kFrames of constant input, its first block (the values of the
/// open) played; closed at the end.
struct OpenBundle {
    explicit OpenBundle(const std::string& bundle)
        : impl(std::make_shared<kel::processing::VST3PluginImpl>(
              host, &parameters, std::string(CORVANE_TEST_PLUGIN_DIR) + "/" + bundle + ".vst3"))
    {
        impl->open();
        for (int c = 0; c < 2; ++c) {
            in[c].assign(kFrames, 0.25f);
            out[c].assign(kFrames, 0.0f);
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
        process();
    }
    ~OpenBundle() { impl->close(); }
    void process() { impl->process(inputs, outputs, kFrames); }

    std::shared_ptr<corvane::test::FakeHostInfo> host = std::make_shared<corvane::test::FakeHostInfo>(48000.0f, kFrames);
    kel::processing::APluginImpl::ParameterList parameters;
    std::shared_ptr<kel::processing::VST3PluginImpl> impl;
    std::vector<float> in[2], out[2];
    float* inputs[2] = {};
    float* outputs[2] = {};
};

void BM_Vst3Process(benchmark::State& state)
{
    const int changed = static_cast<int>(state.range(0));
    OpenBundle gain("gainWide");
    auto& parameters = gain.parameters;
    long allocations = 0;
    float value = 0.0f;
    for (auto _ : state) {
        if (changed > 0) {
            state.PauseTiming();
            value = value > 0.5f ? 0.1f : value + 0.01f;
            const processing::AudioThread::Scope automation;
            for (int i = 0; i < changed; ++i)
                parameters[static_cast<std::size_t>(2 + i)]->setValue(value);
            state.ResumeTiming();
        }
        {
            const corvane::test::AllocationScope counted;
            gain.process();
            allocations += counted.count();
        }
        benchmark::DoNotOptimize(gain.outputs[0][0]);
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_Vst3AutomatedBlock(benchmark::State& state)
{
    OpenBundle meter("meter");
    long allocations = 0;
    float value = 0.0f;
    for (auto _ : state) {
        value = value > 0.9f ? 0.1f : value + 0.01f;
        {
            const processing::AudioThread::Scope automation;
            const corvane::test::AllocationScope counted;
            meter.parameters[0]->setValue(value);  // Trim, as the host's automation sets it
            meter.process();                       // Peak comes back
            allocations += counted.count();
        }
        benchmark::DoNotOptimize(meter.outputs[0][0]);
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_Vst3AddEvents(benchmark::State& state)
{
    auto events = vardun::dsp::DefaultMidiEvents::create();
    for (int i = 0; i < 64; ++i) {
        const std::uint8_t message[3] = {static_cast<std::uint8_t>(i % 2 == 0 ? 0x90 : 0x80), static_cast<std::uint8_t>(40 + i / 2), 100};
        events->add(message, 3, i);
    }
    std::shared_ptr<vardun::dsp::IMidiEvents> list = events;
    vardun::dsp::Vst3MidiAdapter adapter;
    long allocations = 0;
    for (auto _ : state) {
        const corvane::test::AllocationScope counted;
        adapter.addEvents(list);
        benchmark::DoNotOptimize(adapter.getEventCount());
        adapter.clear();
        allocations += counted.count();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.SetItemsProcessed(state.iterations() * 64);
}

}  // namespace

BENCHMARK(BM_Vst3Process)->Arg(0)->Arg(8);
BENCHMARK(BM_Vst3AutomatedBlock);
BENCHMARK(BM_Vst3AddEvents);
