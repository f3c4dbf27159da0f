// The hosted plug-in node's block against the plug-in alone: 3BandEQ (dpf-plugins-vst) at 64 and
// 512 frames, once through kel::processing::Plugin::process (input node popped, output zeroed and
// pushed) and once by calling the plug-in's processReplacing directly. Each run also counts the
// allocations made inside the measured blocks (the tests' allocation counter): the node must make
// none. A plug-in's request to the host goes through the effect table: its lookup, which holds the
// implementation for the call, is measured among 16 filed plug-ins.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "processing/Plugin.h"
#include "processing/model/ModelFactory.h"
#include "processing/node/Frames.h"
#include "processing/pluginTypes/VSTPluginImpl.h"
#include "tests/processing/AllocationCounter.h"
#include "tests/support/FakeHostInfo.h"
#include "vardun/dsp/DefaultMidiEvents.h"

namespace {

const char* const kPlugin = "/usr/lib/vst/3BandEQ-vst.so";

void fillNoise(processing::Frames& frames)
{
    unsigned seed = 1;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames.getLength(); ++i) {
            seed = seed * 1103515245u + 12345u;
            frames.channel(c)[i] = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) - 0.5f;
        }
}

void BM_NodeProcess(benchmark::State& state)
{
    if (!std::filesystem::exists(kPlugin)) {
        state.SkipWithError("dpf-plugins-vst is not installed");
        return;
    }
    const int frames = static_cast<int>(state.range(0));
    auto host = std::make_shared<corvane::test::FakeHostInfo>(44100.0f, frames);
    auto node = kel::processing::ModelFactory::instance().createPlugin<kel::processing::Plugin>(
        std::string("kel.processing.vst2x.Plugin('") + kPlugin + "')", host);
    auto input = node->getInputNode(0);
    auto output = node->getOutputNode(0);
    input->setConsumerCount(1);
    output->setConsumerCount(1);
    processing::Frames block;
    block.resize(frames);
    fillNoise(block);
    long allocations = 0;
    for (auto _ : state) {
        const corvane::test::AllocationScope counted;
        input->pushAndCopy(block, frames);
        node->process(frames);
        benchmark::DoNotOptimize(output->popFrames().channel(0)[0]);
        allocations += counted.count();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.SetItemsProcessed(state.iterations() * frames);
}

void BM_PluginAlone(benchmark::State& state)
{
    if (!std::filesystem::exists(kPlugin)) {
        state.SkipWithError("dpf-plugins-vst is not installed");
        return;
    }
    const int frames = static_cast<int>(state.range(0));
    auto host = std::make_shared<corvane::test::FakeHostInfo>(44100.0f, frames);
    kel::processing::VSTPluginImpl::ParameterList parameters;
    auto impl = std::make_shared<kel::processing::VSTPluginImpl>(host, &parameters, kPlugin);
    impl->open();
    auto* effect = impl->getEffect();
    processing::Frames in, out;
    in.resize(frames);
    out.resize(frames);
    fillNoise(in);
    float* inputs[2] = {in.channel(0), in.channel(1)};
    float* outputs[2] = {out.channel(0), out.channel(1)};
    long allocations = 0;
    for (auto _ : state) {
        const corvane::test::AllocationScope counted;
        effect->processReplacing(effect, inputs, outputs, frames);
        benchmark::DoNotOptimize(outputs[0][0]);
        allocations += counted.count();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.SetItemsProcessed(state.iterations() * frames);
    impl->close();
}

// MIDI handed to the node: the implementation's reserved event block is refilled, nothing allocated.
void BM_NodeMidi(benchmark::State& state)
{
    if (!std::filesystem::exists("/usr/lib/vst/Kars-vst.so")) {
        state.SkipWithError("dpf-plugins-vst is not installed");
        return;
    }
    auto host = std::make_shared<corvane::test::FakeHostInfo>(44100.0f, 64);
    auto node = kel::processing::ModelFactory::instance().createPlugin<kel::processing::Plugin>(
        "kel.processing.vst2x.Plugin('/usr/lib/vst/Kars-vst.so')", host);
    auto events = vardun::dsp::DefaultMidiEvents::create();
    const std::uint8_t on[3] = {0x90, 60, 100};
    const std::uint8_t off[3] = {0x80, 60, 0};
    events->add(on, 3, 0);
    events->add(off, 3, 32);
    std::shared_ptr<vardun::dsp::IMidiEvents> list = events;
    long allocations = 0;
    for (auto _ : state) {
        const corvane::test::AllocationScope counted;
        node->processMidiEvents(list);
        allocations += counted.count();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}

// A plug-in's request on the audio thread: the host callback finds its implementation (held for the
// call) behind 15 others and answers. Allocates nothing.
void BM_HostCallbackLookup(benchmark::State& state)
{
    if (!std::filesystem::exists(kPlugin)) {
        state.SkipWithError("dpf-plugins-vst is not installed");
        return;
    }
    auto host = std::make_shared<corvane::test::FakeHostInfo>(44100.0f, 64);
    std::vector<kel::processing::VSTPluginImpl::ParameterList> lists(16);
    std::vector<std::shared_ptr<kel::processing::VSTPluginImpl>> impls;
    for (auto& parameters : lists) {
        impls.push_back(std::make_shared<kel::processing::VSTPluginImpl>(host, &parameters, kPlugin));
        impls.back()->open();
    }
    auto* effect = impls.back()->getEffect();
    long allocations = 0;
    for (auto _ : state) {
        const corvane::test::AllocationScope counted;
        benchmark::DoNotOptimize(
            processing::vst2HostCallback(effect, platform::vst2::audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.0f));
        allocations += counted.count();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    for (auto& impl : impls)
        impl->close();
}

}  // namespace

BENCHMARK(BM_HostCallbackLookup);
BENCHMARK(BM_NodeProcess)->Arg(64)->Arg(512);
BENCHMARK(BM_PluginAlone)->Arg(64)->Arg(512);
BENCHMARK(BM_NodeMidi);
