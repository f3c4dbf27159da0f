// Sessions and remote channels: a request's round trip under fast and normal polling, what two idle
// workers under fast polling cost, a 1 MiB transfer, and the remote channel receiver's block on the
// audio thread (with the allocations that thread makes, counted by the tests' allocation counter).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "interprocess/TestSession.h"
#include "processing/interprocess/RemoteChReceiver.h"
#include "processing/interprocess/RemoteChannelManager.h"
#include "processing/interprocess/ShmCom.h"
#include "processing/interprocess/Stream.h"
#include "support/FakeHostInfo.h"
#include "tests/processing/AllocationCounter.h"

namespace {

namespace ip = kel::processing::interprocess;
using corvane::test::TestSession;

/// A session pair in this process (the client's worker serves the host's requests).
struct SessionPair {
    explicit SessionPair(std::int32_t polling)
        : name("ps-" + ip::createUniqueName()), host(name, true), client(name)
    {
        host.setPollingMode(polling);
    }
    std::string name;
    TestSession host;
    TestSession client;
};

void requestRoundTrip(benchmark::State& state)
{
    SessionPair pair(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(pair.host.call(TestSession::kAdd, 1, 2, 30000));
}
BENCHMARK(requestRoundTrip)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(requestRoundTrip)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

/// Both ends' workers of a fast-polling session that has served one request and then sees none:
/// the share of a core this process takes meanwhile (its main thread only sleeps).
void idleWorkers(benchmark::State& state)
{
    SessionPair pair(1);
    benchmark::DoNotOptimize(pair.host.call(TestSession::kAdd, 1, 2, 30000));
    const auto cpuSeconds = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    };
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        cpu += cpuSeconds() - before;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["core_percent"] = 100.0 * cpu / wall;
}
BENCHMARK(idleWorkers)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

void transferOneMebibyte(benchmark::State& state)
{
    SessionPair pair(1);
    const std::vector<std::uint8_t> bytes(1 << 20, 7);
    for (auto _ : state) {
        pair.host.transferData(TestSession::kTag, bytes.data(), bytes.size(), pair.host.beginDataTransfer(30000));
        benchmark::DoNotOptimize(pair.client.getTransferSize(TestSession::kTag));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(transferOneMebibyte)->Unit(benchmark::kMillisecond)->UseRealTime();

/// One host block of the receiver: with a new block from the sender each time (range 1), or
/// repeating the newest one (range 0). Counts what process allocates.
void receiverBlock(benchmark::State& state)
{
    constexpr int kBlock = 512;
    const std::string channel = "bench-ch-" + ip::createUniqueName();
    const std::string streamName = "corvane-bench-" + ip::createUniqueName();
    auto host = std::make_shared<corvane::test::FakeHostInfo>(44100.0f, kBlock);
    auto stream = ip::Stream::create(streamName, kBlock, 2, 0);
    stream->setTimeStamp(ip::currentStamp());
    ip::RemoteChannelManager::instance().publish(channel, streamName, "bench");
    std::vector<float> samples(kBlock, 0.5f);
    stream->writeBlock(samples.data(), samples.data(), 1000);
    auto receiver = ip::RemoteChReceiver::create(host, channel);
    auto output = receiver->getOutputNode(0);
    output->setConsumerCount(1);
    const bool newBlocks = state.range(0) != 0;
    long allocations = 0;
    for (auto _ : state) {
        if (newBlocks) {
            state.PauseTiming();
            stream->writeBlock(samples.data(), samples.data(), 1000);
            state.ResumeTiming();
        }
        {
            // Counted on this thread only: the timer worker's allocations are not the audio thread's.
            const corvane::test::AllocationScope counted;
            receiver->process(kBlock);
            allocations += counted.count();
        }
        benchmark::DoNotOptimize(output->popFrames().channel(0)[0]);
        stream->setTimeStamp(ip::currentStamp());
    }
    state.counters["allocations_per_block"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    receiver.reset();
    ip::RemoteChannelManager::instance().unpublish(channel);
}
BENCHMARK(receiverBlock)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
