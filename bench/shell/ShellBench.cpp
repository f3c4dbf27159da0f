// What the plug-in shell costs a host per block: corvane.so loaded through our own host with its
// input wired straight to its output, against the test gain effect (probe.so, a gain loop on our
// effect base and nothing else), both 2 in, 2 out, at 64 and 512 frames, in one run side by side.
// Host buffers apart (out of place) and shared (in place). over_ns = corvane − gain, each the best
// of several rounds.
//
// Then the demo circuit (tools/demo: input -> Volume -> Pan -> output) in corvane.so: 2 s of a
// 440 Hz sine in 512-frame blocks, with a checksum of every output sample's bits in the label, so
// that two builds can be compared for the same output bit for bit.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "bench/support/BestOfRounds.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/model/ModelController.h"
#include "tools/demo/DemoCircuit.h"
#include "tools/host/HostedPlugin.h"

namespace {

// The effect build's type: the chunks are meant for corvane.so.
using Plug = corvane::plugin::CorvaneWrapper<2, 0, 0>;

std::intptr_t silentHost(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == platform::vst2::audioMasterVersion ? 2400 : 0;
}

/// The state of an instance whose input pair goes straight to its output pair, or of the demo's.
std::vector<std::uint8_t> circuitChunk(bool demo)
{
    Plug plug(&silentHost);
    plug.open();
    plug.setSampleRate(44100.0f);
    plug.setBlockSize(512);
    auto& controller = *plug.getModelController();
    if (demo)
        corvane::demo::buildDemoCircuit(plug);
    else
        controller.connectNodes(controller.getEntry(0), controller.getExit(0));
    void* data = nullptr;
    const auto size = static_cast<kel::processing::CorvanePlug&>(plug).getChunk(&data);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return {bytes, bytes + size};
}

std::unique_ptr<corvane::host::HostedPlugin> start(const std::string& path, int blockSize)
{
    auto plugin = corvane::host::HostedPlugin::load(path);
    plugin->open();
    plugin->setSampleRate(48000.0f);
    plugin->setBlockSize(blockSize);
    plugin->setActive(true);
    return plugin;
}

void BM_ShellAgainstGain(benchmark::State& state)
{
    const auto blockSize = static_cast<int>(state.range(0));
    const bool inPlace = state.range(1) != 0;
    std::unique_ptr<corvane::host::HostedPlugin> corvane, gain;
    try {
        corvane = start(std::string(CORVANE_DIST_DIR) + "/corvane.so", blockSize);
        gain = start(std::string(CORVANE_TEST_PLUGIN_DIR) + "/probe.so", blockSize);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (corvane->setChunk(circuitChunk(false)) == 0) {
        state.SkipWithError("corvane.so refused the pass-through state");
        return;
    }
    gain->setParameter(0, 0.5f);  // gain 1

    std::vector<std::vector<float>> in(2, std::vector<float>(static_cast<std::size_t>(blockSize)));
    std::vector<std::vector<float>> out(2, std::vector<float>(static_cast<std::size_t>(blockSize)));
    for (auto& channel : in)
        for (int i = 0; i < blockSize; ++i)
            channel[static_cast<std::size_t>(i)] = 0.25f * static_cast<float>((i % 7) - 3);
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    float** to = inPlace ? inputs : outputs;
    for (int i = 0; i < 200; ++i) {
        corvane->process(inputs, to, blockSize);
        gain->process(inputs, to, blockSize);
    }
    if (!inPlace) {
        corvane->process(inputs, outputs, blockSize);
        if (out != in) {
            state.SkipWithError("corvane.so did not pass its input through");
            return;
        }
    }
    for (auto _ : state) {
        corvane->process(inputs, to, blockSize);
        benchmark::DoNotOptimize(to[0][0]);
    }
    const long calls = std::max(2000L, static_cast<long>(2e7 / blockSize));
    const double corvaneNs = corvane::bench::nsPerCall([&] { corvane->process(inputs, to, blockSize); }, calls);
    const double gainNs = corvane::bench::nsPerCall([&] { gain->process(inputs, to, blockSize); }, calls);
    state.counters["corvane_ns"] = corvaneNs;
    state.counters["gain_ns"] = gainNs;
    state.counters["over_ns"] = corvaneNs - gainNs;
}

BENCHMARK(BM_ShellAgainstGain)->ArgsProduct({{64, 512}, {0, 1}});

void BM_DemoCircuitChecksum(benchmark::State& state)
{
    constexpr int kBlock = 512;
    constexpr int kBlocks = 2 * 44100 / kBlock;
    std::unique_ptr<corvane::host::HostedPlugin> corvane;
    try {
        corvane = start(std::string(CORVANE_DIST_DIR) + "/corvane.so", kBlock);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    corvane->setSampleRate(44100.0f);
    if (corvane->setChunk(circuitChunk(true)) == 0) {
        state.SkipWithError("corvane.so refused the demo state");
        return;
    }
    std::vector<std::vector<float>> in(2, std::vector<float>(kBlock)), out(2, std::vector<float>(kBlock));
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    std::uint32_t checksum = 0;
    for (auto _ : state) {
        checksum = 2166136261u;  // FNV-1a over the bits of every output sample
        for (int b = 0; b < kBlocks; ++b) {
            for (int i = 0; i < kBlock; ++i) {
                const double t = static_cast<double>(b * kBlock + i) / 44100.0;
                in[0][static_cast<std::size_t>(i)] = in[1][static_cast<std::size_t>(i)] =
                    static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * t));
            }
            corvane->process(inputs, outputs, kBlock);
            for (const auto& channel : out) {
                for (const float sample : channel) {
                    std::uint32_t bits = 0;
                    std::memcpy(&bits, &sample, sizeof bits);
                    checksum = (checksum ^ bits) * 16777619u;
                }
            }
        }
    }
    char label[32];
    std::snprintf(label, sizeof label, "checksum=%08x", checksum);
    state.SetLabel(label);
}
BENCHMARK(BM_DemoCircuitChecksum)->Unit(benchmark::kMillisecond);

}  // namespace
