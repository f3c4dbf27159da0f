// The MIDI list work done per block on the audio thread: building the event block handed to a
// hosted VST 2 plug-in, trimming a host's block, filtering by channel.
#include <benchmark/benchmark.h>

#include "vardun/dsp/DefaultMidiEvents.h"
#include "vardun/dsp/VstMidiEventAdapter.h"

namespace {

std::shared_ptr<vardun::dsp::DefaultMidiEvents> notes(int count)
{
    auto list = vardun::dsp::DefaultMidiEvents::create();
    for (int i = 0; i < count; ++i) {
        const std::uint8_t bytes[] = {std::uint8_t(0x90 | (i % 16)), std::uint8_t(i % 128), 100};
        list->add(bytes, 3, i);
    }
    return list;
}

void adapterAssign(benchmark::State& state)
{
    const auto source = notes(int(state.range(0)));
    auto adapter = vardun::dsp::VstMidiEventAdapter::createFrom(source);
    for (auto _ : state) {
        adapter->assign(source);  // the block is large enough: reused
        benchmark::DoNotOptimize(adapter->getVstEvents());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(adapterAssign)->Arg(16)->Arg(256);

void adapterTrim(benchmark::State& state)
{
    const auto adapter = vardun::dsp::VstMidiEventAdapter::createFrom(notes(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(adapter->trim());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(adapterTrim)->Arg(16)->Arg(256);

void channelFilter(benchmark::State& state)
{
    const auto source = notes(int(state.range(0)));
    auto filtered = vardun::dsp::DefaultMidiEvents::create();
    for (auto _ : state) {
        filtered->assignChannel(*source, 3);
        benchmark::DoNotOptimize(filtered->getNumEvents());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(channelFilter)->Arg(16)->Arg(256);

}  // namespace
