// Per-block cost of the processing core's hot path: handing a block to several consumers, mixing
// inputs through the delay-compensation stream, and a value passing a parameter connection chain.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "processing/node/NOPNode.h"
#include "processing/parameter/ExpConnection.h"
#include "processing/parameter/MultiplierConnection.h"
#include "processing/parameter/OffsetConnection.h"
#include "processing/parameter/Parameter.h"
#include "processing/parameter/ParameterConnection.h"

namespace {

using processing::Frames;
using processing::NOPNode;

// One producer hands a block to `consumers` consumers, which each pop one.
void BM_PushAndCopyThenPop(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const int consumers = static_cast<int>(state.range(1));
    auto node = processing::makeObject<NOPNode>();
    node->setNumFrameCopies(consumers - 1);
    node->setConsumerCount(consumers);
    Frames input;
    input.allocate(block);
    input.clear(block);
    for (auto _ : state) {
        node->pushAndCopy(input, block);
        for (int i = 0; i < consumers; ++i)
            benchmark::DoNotOptimize(node->popFrames().channel(0));
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_PushAndCopyThenPop)->Args({64, 1})->Args({64, 3})->Args({512, 1})->Args({512, 3});

// A node mixing two inputs whose delays differ by half a block.
void BM_DelayCompensatedMix(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    auto a = processing::makeObject<NOPNode>("a");
    auto b = processing::makeObject<NOPNode>("b");
    auto mix = processing::makeObject<NOPNode>("mix");
    for (auto& n : {a, b, mix})
        n->resetForOrder(block);
    for (auto& n : {a, b}) {
        n->setActive(true);
        n->setConsumerCount(1);
        mix->addActiveInput(n.get());
    }
    b->setDelay(block / 2);
    mix->setActive(true);
    mix->setDelay(block / 2);
    mix->prepareStream(block);
    mix->setConsumerCount(1);
    Frames inA, inB;
    inA.allocate(block);
    inB.allocate(block);
    inA.clear(block);
    inB.clear(block);
    for (auto _ : state) {
        a->pushAndCopy(inA, block);
        b->pushAndCopy(inB, block);
        mix->processNext(block);
        benchmark::DoNotOptimize(mix->popFrames().channel(0));
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_DelayCompensatedMix)->Arg(64)->Arg(512);

// A source change running through a three-operator chain into the target (no inertia).
void BM_ParameterConnectionChain(benchmark::State& state)
{
    using namespace processing::parameter;
    auto source = Parameter::create(0);
    auto target = Parameter::create(0);
    auto connection = ParameterConnection::create(source, target);
    connection->addOperator(std::make_shared<OffsetConnection>());
    connection->addOperator(std::make_shared<ExpConnection>());
    connection->addOperator(std::make_shared<MultiplierConnection>());
    float v = 0.f;
    for (auto _ : state) {
        v = v > 0.9f ? 0.01f : v + 0.01f;
        source->setValue(v);
        benchmark::DoNotOptimize(target->getValue());
    }
}
BENCHMARK(BM_ParameterConnectionChain);

}  // namespace
