// Cost of the built-in processors of the second set in their audio loops: the envelope trigger per
// sample, the frequency detector's audio side per sample and its worker per 2048-sample window (a
// sine and silence), and a whole block of the input and output switches and steps with 2, 8 and 16
// channels (including the frame hand-over between their nodes).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "processing/concreteAdapter/ADSRTrigger.h"
#include "processing/concreteAdapter/FrqDetector.h"
#include "processing/concreteAdapter/switches/InputStep.h"
#include "processing/concreteAdapter/switches/InputSwitch.h"
#include "processing/concreteAdapter/switches/OutputStep.h"
#include "processing/concreteAdapter/switches/OutputSwitch.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/parameter/Parameter.h"
#include "tests/support/FakeHostInfo.h"

namespace {

constexpr int kBlock = 512;

// Wires an adapter as the graph would with every input and output connected, and runs blocks.
class Driver {
public:
    Driver(processing::ProcessAdapter& adapter, int block) : m_adapter(adapter), m_block(block)
    {
        adapter.getAdapterNode()->setActive(true);
        for (const auto& node : adapter.getInputNodes()) {
            node->setActive(true);
            node->setConsumerCount(1);
            auto frames = std::make_unique<processing::Frames>();
            frames->allocate(block);
            for (int i = 0; i < block; ++i)
                frames->channel(0)[i] = frames->channel(1)[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
            m_inputs.push_back(std::move(frames));
        }
        const int outputs = adapter.getNumOutputNodes();
        for (const auto& node : adapter.getOutputNodes()) {
            node->setActive(true);
            node->setConsumerCount(1);
        }
        adapter.getAdapterNode()->setConsumerCount(outputs);
        adapter.getAdapterNode()->setNumFrameCopies(outputs - 1);
    }

    void run()
    {
        for (std::size_t i = 0; i < m_inputs.size(); ++i)
            m_adapter.getInputNodes()[i]->pushAndCopy(*m_inputs[i], m_block);
        m_adapter.process(m_block);
        for (const auto& node : m_adapter.getOutputNodes())
            benchmark::DoNotOptimize(node->popFrames().channel(0)[0]);
    }

private:
    processing::ProcessAdapter& m_adapter;
    int m_block;
    std::vector<std::unique_ptr<processing::Frames>> m_inputs;
};

void envelopeTrigger(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    auto host = std::make_shared<corvane::test::FakeHostInfo>(48000.f, block);
    auto trigger = processing::makeObject<processing::ADSRTrigger>(host);
    Driver driver(*trigger, block);
    for (auto _ : state)
        driver.run();
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(envelopeTrigger)->Arg(64)->Arg(512);

void detectorAudioSide(benchmark::State& state)
{
    auto host = std::make_shared<corvane::test::FakeHostInfo>(48000.f, kBlock);
    auto detector = processing::makeObject<processing::FrqDetector>(host);
    Driver driver(*detector, kBlock);
    for (auto _ : state)
        driver.run();
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(detectorAudioSide);

void detectorWindow(benchmark::State& state)
{
    auto host = std::make_shared<corvane::test::FakeHostInfo>(44100.f, kBlock);
    auto detector = processing::makeObject<processing::FrqDetector>(host);
    std::vector<float> window(processing::FrqDetector::kWindow);
    for (std::size_t i = 0; i < window.size(); ++i)
        window[i] = std::sin(2.f * 3.14159265f * static_cast<float>(i) / 100.f);
    for (auto _ : state)
        detector->publish(window.data());
}
BENCHMARK(detectorWindow)->Unit(benchmark::kMicrosecond);

// The same worker step on a silent window (a detector on a silent track), to set beside the sine.
void detectorSilentWindow(benchmark::State& state)
{
    auto host = std::make_shared<corvane::test::FakeHostInfo>(44100.f, kBlock);
    auto detector = processing::makeObject<processing::FrqDetector>(host);
    std::vector<float> window(processing::FrqDetector::kWindow, 0.f);
    for (auto _ : state)
        detector->publish(window.data());
}
BENCHMARK(detectorSilentWindow)->Unit(benchmark::kMicrosecond);

template <class Processor>
void channelProcessor(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    auto host = std::make_shared<corvane::test::FakeHostInfo>(48000.f, kBlock);
    auto processor = processing::makeObject<Processor>(host, channels);
    Driver driver(*processor, kBlock);
    for (auto _ : state)
        driver.run();
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK_TEMPLATE(channelProcessor, processing::InputSwitch)->Arg(2)->Arg(8)->Arg(16);
BENCHMARK_TEMPLATE(channelProcessor, processing::OutputSwitch)->Arg(2)->Arg(8)->Arg(16);
BENCHMARK_TEMPLATE(channelProcessor, processing::InputStep)->Arg(2)->Arg(8)->Arg(16);
BENCHMARK_TEMPLATE(channelProcessor, processing::OutputStep)->Arg(2)->Arg(8)->Arg(16);

}  // namespace
