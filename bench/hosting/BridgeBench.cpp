// The bridge: one block of 3BandEQ bridged (the real Corvane.bridge) against the same plug-in in
// process, at 64 and 512 frames, a block of a bridge that does not answer, and a parameter's round
// trip (value there, display text back). Then our hosting test effect in process, in Corvane.bridge
// and, as its i386 build, in Corvane.bridge32, at 64 and 512 frames.
// BM_BlockPlaced runs 3BandEQ's 512-frame block in process and bridged with this thread and the
// bridge placed by the scheduler (0), both on this thread's core (1) or each on a core of its own (2),
// with the bridge's CPU time and both sides' context switches per block beside the host's CPU time.
// BM_HandOverFloor is the least such a block can cost on one core here: two processes pass a word
// to and fro, each giving the core up with sched_yield while it waits, as the sessions do.
// The audio thread's allocations per bridged block are counted by a global operator new.
// CORVANE_BENCH_BRIDGE names another bridge program (an older build's, to compare with).

#include <benchmark/benchmark.h>

#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <vector>

#include "bench/support/ProcessCpu.h"
#include "processing/hosting/APluginImpl.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/PluginFactory.h"
#include "support/FakeHostInfo.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local long t_allocations = 0;
}

void* operator new(std::size_t size)
{
    ++t_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using kel::processing::APluginImpl;
using kel::processing::PluginFactory;
using kel::processing::interprocess::BridgeKind;
using kel::processing::interprocess::BridgeSessionManager;

const std::string kEq = "/usr/lib/vst/3BandEQ-vst.so";

struct Rig {
    /// `location` in process, or in Corvane.bridge with `bridged` (the test hook); an i386 module
    /// goes to Corvane.bridge32 by itself.
    Rig(int frames, bool bridged, const std::string& location = kEq)
        : host(std::make_shared<corvane::test::FakeHostInfo>(48000.0f, frames)), in(4, std::vector<float>(std::size_t(frames), 0.25f)),
          out(4, std::vector<float>(std::size_t(frames)))
    {
        const char* program = std::getenv("CORVANE_BENCH_BRIDGE");
        BridgeSessionManager::Instance().setProgramPath(program != nullptr && *program != 0 ? program : CORVANE_BRIDGE_PROGRAM);
        BridgeSessionManager::Instance().setProgramPath(CORVANE_BRIDGE32_PROGRAM, BridgeKind::kI386);
        if (bridged)
            ::setenv("CORVANE_BRIDGE_MODULES", location.c_str(), 1);
        else
            ::unsetenv("CORVANE_BRIDGE_MODULES");
        plugin = PluginFactory::instance().create(host, &parameters, location, 0);
        plugin->open();
        plugin->setAudioConfig();
        plugin->getNumInputs();
        plugin->getNumOutputs();
        plugin->resume();
        for (int i = 0; i < 2; ++i) {
            inputs[i] = in[std::size_t(i)].data();
            outputs[i] = out[std::size_t(i)].data();
        }
    }
    ~Rig()
    {
        plugin.reset();
        // The next rig must not find this bridge: wait (bounded) until its end was seen.
        for (const auto kind : {BridgeKind::kNative, BridgeKind::kI386})
            if (const int pid = BridgeSessionManager::Instance().getBridgePid(kind)) {
                ::kill(pid, SIGKILL);
                for (int i = 0; i < 500 && BridgeSessionManager::Instance().getBridgePid(kind) != 0; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
    }
    std::shared_ptr<corvane::test::FakeHostInfo> host;
    PluginFactory::ParameterList parameters;
    std::vector<std::vector<float>> in, out;
    float* inputs[2];
    float* outputs[2];
    std::shared_ptr<APluginImpl> plugin;
};

/// One block per iteration, with the audio thread's allocations and whether an error showed.
void measureBlocks(benchmark::State& state, Rig& rig, int frames)
{
    long allocations = 0;
    for (auto _ : state) {
        const long before = t_allocations;
        rig.plugin->process(rig.inputs, rig.outputs, frames);
        allocations += t_allocations - before;
        benchmark::DoNotOptimize(rig.out[0][0]);
    }
    state.counters["allocations/block"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.counters["error"] = rig.plugin->getErrorText().empty() ? 0 : 1;
}

void block(benchmark::State& state, bool bridged)
{
    if (!std::filesystem::exists(kEq)) {
        state.SkipWithError("dpf-plugins-vst not installed");
        return;
    }
    const int frames = int(state.range(0));
    Rig rig(frames, bridged);
    measureBlocks(state, rig, frames);
}

// A bridge that does not answer (stopped): each block waits its period, comes back silent, and
// allocates and raises nothing on the way.
void BM_BlockBridgedLate(benchmark::State& state)
{
    if (!std::filesystem::exists(kEq)) {
        state.SkipWithError("dpf-plugins-vst not installed");
        return;
    }
    const int frames = int(state.range(0));
    Rig rig(frames, true);
    const int pid = BridgeSessionManager::Instance().getBridgePid();
    ::kill(pid, SIGSTOP);
    long allocations = 0;
    for (auto _ : state) {
        const long before = t_allocations;
        rig.plugin->process(rig.inputs, rig.outputs, frames);
        allocations += t_allocations - before;
    }
    ::kill(pid, SIGCONT);
    state.counters["allocations/block"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.counters["late"] = rig.plugin->getErrorText().find("in time") != std::string::npos ? 1 : 0;
}
BENCHMARK(BM_BlockBridgedLate)->Arg(64)->Iterations(200);

void BM_BlockInProcess(benchmark::State& state) { block(state, false); }
void BM_BlockBridged(benchmark::State& state) { block(state, true); }
BENCHMARK(BM_BlockInProcess)->Arg(64)->Arg(512);
BENCHMARK(BM_BlockBridged)->Arg(64)->Arg(512);

/// The tasks (threads) of process `pid`.
std::vector<int> tasksOf(int pid)
{
    std::vector<int> tasks;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        tasks.push_back(std::atoi(entry.path().filename().c_str()));
    return tasks;
}

using corvane::bench::cpuSecondsOf;

/// Voluntary and involuntary context switches of every thread of process `pid`.
long switchesOf(int pid)
{
    long total = 0;
    for (const int task : tasksOf(pid)) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(task) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos)
                total += std::atol(line.c_str() + line.find(':') + 1);
    }
    return total;
}

long threadSwitches()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

bool pin(int task, int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return ::sched_setaffinity(task, sizeof(set), &set) == 0;
}

/// A core this thread may run on other than `cpu`; -1 when there is none.
int otherCore(const cpu_set_t& allowed, int cpu)
{
    for (int i = 1; i < CPU_SETSIZE; ++i)
        if (const int candidate = (cpu + i) % CPU_SETSIZE; CPU_ISSET(candidate, &allowed))
            return candidate;
    return -1;
}

// Arguments: bridged (0/1), placement (0 the scheduler's, 1 one core, 2 two cores).
void BM_BlockPlaced(benchmark::State& state)
{
    if (!std::filesystem::exists(kEq)) {
        state.SkipWithError("dpf-plugins-vst not installed");
        return;
    }
    constexpr int kFrames = 512;
    const bool bridged = state.range(0) != 0;
    const int placement = int(state.range(1));
    cpu_set_t allowed;
    ::sched_getaffinity(0, sizeof(allowed), &allowed);
    const int here = ::sched_getcpu();
    const int there = placement == 2 ? otherCore(allowed, here) : here;
    if (placement != 0 && (there < 0 || !pin(0, here))) {
        state.SkipWithError("cannot place the threads");
        return;
    }
    {
        // The bridge starts from this thread and takes its placement; its threads are placed again
        // below for two cores.
        Rig rig(kFrames, bridged);
        const int bridge = bridged ? BridgeSessionManager::Instance().getBridgePid() : 0;
        if (placement == 2)
            for (const int task : tasksOf(bridge))
                pin(task, there);
        for (int i = 0; i < 200; ++i)  // the bridge's worker and caches warm
            rig.plugin->process(rig.inputs, rig.outputs, kFrames);
        const double bridgeCpu = bridged ? cpuSecondsOf(bridge) : 0.0;
        const long bridgeSwitches = bridged ? switchesOf(bridge) : 0;
        const long hostSwitches = threadSwitches();
        measureBlocks(state, rig, kFrames);
        const double blocks = double(state.iterations());
        if (bridged) {
            state.counters["bridge_cpu_us/block"] = (cpuSecondsOf(bridge) - bridgeCpu) * 1e6 / blocks;
            state.counters["bridge_switches/block"] = double(switchesOf(bridge) - bridgeSwitches) / blocks;
        }
        state.counters["host_switches/block"] = double(threadSwitches() - hostSwitches) / blocks;
    }
    ::sched_setaffinity(0, sizeof(allowed), &allowed);
}
BENCHMARK(BM_BlockPlaced)->ArgNames({"bridged", "placement"})->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Args({1, 2})->MinTime(1.0);

// What a hand-over to another process on the same core and back costs without a session, a plug-in
// or a copy: the bridged one-core row less the in-process row, less this, is what those add.
void BM_HandOverFloor(benchmark::State& state)
{
    cpu_set_t allowed;
    ::sched_getaffinity(0, sizeof(allowed), &allowed);
    void* shared = ::mmap(nullptr, 64, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED || !pin(0, ::sched_getcpu())) {
        state.SkipWithError("cannot place the processes");
        return;
    }
    auto* words = new (shared) std::atomic<std::int32_t>[2]{0, 0};
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // Ends with the bench: the word -1, or the parent's end.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(0);
        for (std::int32_t seen = 0;;) {
            std::int32_t word;
            while ((word = words[0].load(std::memory_order_acquire)) == seen)
                ::sched_yield();
            if (word < 0)
                ::_exit(0);
            seen = word;
            words[1].store(word, std::memory_order_release);
        }
    }
    std::int32_t sent = 0;
    bool lost = child < 0;
    for (auto _ : state) {
        if (lost)
            break;
        words[0].store(++sent, std::memory_order_release);
        for (unsigned looks = 1; words[1].load(std::memory_order_acquire) != sent; ++looks) {
            ::sched_yield();
            if (looks % 4096 == 0 && ::waitpid(child, nullptr, WNOHANG) != 0) {
                lost = true;  // the other end is gone: no answer will come
                break;
            }
        }
    }
    if (child > 0) {
        words[0].store(-1, std::memory_order_release);
        ::waitpid(child, nullptr, 0);
    }
    ::munmap(shared, 64);
    ::sched_setaffinity(0, sizeof(allowed), &allowed);
    if (lost)
        state.SkipWithError("the other process ended");
}
BENCHMARK(BM_HandOverFloor)->MinTime(1.0);

void BM_BridgedParameterRoundTrip(benchmark::State& state)
{
    if (!std::filesystem::exists(kEq)) {
        state.SkipWithError("dpf-plugins-vst not installed");
        return;
    }
    Rig rig(512, true);
    float value = 0.0f;
    for (auto _ : state) {
        value = value > 0.9f ? 0.0f : value + 0.01f;
        rig.parameters[0]->setValue(value);  // kOpSetParameterValue, display text back
    }
}
BENCHMARK(BM_BridgedParameterRoundTrip);

// The hosting test effect (a gain): what the bridge costs beside what the plug-in does, for either bridge.
enum class Where { kInProcess, kBridge, kBridge32 };

void effectBlock(benchmark::State& state, Where where)
{
    if (where == Where::kBridge32 && CORVANE_BRIDGE32_BUILT == 0) {
        state.SkipWithError("Corvane.bridge32 left out: " CORVANE_BRIDGE32_REASON);
        return;
    }
    const std::string location = std::string(where == Where::kBridge32 ? CORVANE_I386_TEST_PLUGIN_DIR : CORVANE_TEST_PLUGIN_DIR) +
                                 "/hostingTest.so";
    const int frames = int(state.range(0));
    Rig rig(frames, where == Where::kBridge, location);
    measureBlocks(state, rig, frames);
}
void BM_EffectInProcess(benchmark::State& state) { effectBlock(state, Where::kInProcess); }
void BM_EffectBridged(benchmark::State& state) { effectBlock(state, Where::kBridge); }
void BM_EffectBridged32(benchmark::State& state) { effectBlock(state, Where::kBridge32); }
BENCHMARK(BM_EffectInProcess)->Arg(64)->Arg(512);
BENCHMARK(BM_EffectBridged)->Arg(64)->Arg(512);
BENCHMARK(BM_EffectBridged32)->Arg(64)->Arg(512);

}  // namespace
