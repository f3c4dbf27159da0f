// The script plug-in on the audio path: gain.lua's block (64, 512, 4096 samples) against the same
// loop in a bare Lua state (system allocator, no hook, no binding) and against the C++ Volume; the
// time budget's hook on and off; processMidi of 128 events through midi-transpose.lua. Every block
// counts the calling thread's operator new ("allocs" per block) and its calls of the malloc family
// ("mallocs" per block: the pool's regions would be counted there); 0 is the rule, first blocks
// included. The pool cannot ask the system for memory inside a block: it only takes a spare region
// that the hand-over thread prepared. A script that runs the collector in every block, with files
// opened at start-up left to it, counts the same way. Simple pattern work per block with Lua's own
// pattern functions against ours.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "processing/base/AudioThread.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/node/IHostInfo.h"
#include "processing/pluginTypes/script/LuaImpl.h"
#include "support/FakeHostInfo.h"
#include "tests/processing/AllocationCounter.h"
#include "vardun/dsp/DefaultMidiEvents.h"
#include "vardun/dsp/HostTimeInfo.h"
#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaState.h"
#include "vardun/lua/TimeBudget.h"

#include "bench/support/BareLuaGain.h"
// Counts on the measuring thread only; the pool among the rest reaches these too.
#include "bench/support/ThreadMallocCount.h"

namespace {

using corvane::test::AllocationScope;

/// Counts operator new and the malloc family of the calling thread while it lives.
struct BlockCount {
    AllocationScope scope;
    BlockCount()
    {
        t_mallocs = 0;
        t_countMallocs = true;
    }
    ~BlockCount() { t_countMallocs = false; }
    long news() const { return scope.count(); }
    long mallocs() const { return t_mallocs; }
};

using BenchHost = corvane::test::FakeHostInfo;

std::string script(const std::string& name)
{
    return std::string(CORVANE_SOURCE_DIR) + "/resources/scripts/" + name;
}

struct Blocks {
    explicit Blocks(int n) : left(static_cast<std::size_t>(n), 0.25f), right(static_cast<std::size_t>(n), -0.25f),
                             outLeft(static_cast<std::size_t>(n)), outRight(static_cast<std::size_t>(n))
    {
    }
    float* inputs[2] = {nullptr, nullptr};
    float* outputs[2] = {nullptr, nullptr};
    std::vector<float> left, right, outLeft, outRight;
    void point()
    {
        inputs[0] = left.data();
        inputs[1] = right.data();
        outputs[0] = outLeft.data();
        outputs[1] = outRight.data();
    }
};

/// Blocks of `n` samples through `path`'s script plug-in on a marked audio thread, counted.
void pathBlocks(benchmark::State& state, const std::string& path, int n)
{
    auto host = std::make_shared<BenchHost>(44100.0f, 512);
    host->timeInfo().tempo = 120.0;
    kel::processing::APluginImpl::ParameterList parameters;
    auto plug = kel::processing::LuaImpl::create(host, path, &parameters);
    Blocks blocks(n);
    blocks.point();
    long allocations = 0;
    long mallocs = 0;
    {
        processing::AudioThread::Scope audio;
        for (auto _ : state) {
            BlockCount count;
            plug->process(blocks.inputs, blocks.outputs, n);
            allocations += count.news();
            mallocs += count.mallocs();
            benchmark::DoNotOptimize(blocks.outLeft.data());
        }
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["mallocs"] = benchmark::Counter(static_cast<double>(mallocs), benchmark::Counter::kAvgIterations);
    state.counters["valid"] = std::static_pointer_cast<kel::processing::LuaImpl>(plug)->isValid() ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * n);
    plug->close();
}

void scriptBlocks(benchmark::State& state, const std::string& name)
{
    pathBlocks(state, script(name), static_cast<int>(state.range(0)));
}

void gainScript(benchmark::State& state) { scriptBlocks(state, "gain.lua"); }
BENCHMARK(gainScript)->Arg(64)->Arg(512)->Arg(4096);
void widthScript(benchmark::State& state) { scriptBlocks(state, "width.lua"); }
BENCHMARK(widthScript)->Arg(512);
void tremoloScript(benchmark::State& state) { scriptBlocks(state, "tremolo.lua"); }
BENCHMARK(tremoloScript)->Arg(512);

// The same loop as gain.lua in a bare state, the fastest plain way.
void bareLuaGain(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Blocks blocks(n);
    corvane::bench::BareLuaGain bare(blocks.left.data(), blocks.right.data(), blocks.outLeft.data(),
                                     blocks.outRight.data(), n);
    for (auto _ : state) {
        bare.process();
        benchmark::DoNotOptimize(blocks.outLeft.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(bareLuaGain)->Arg(64)->Arg(512)->Arg(4096);

void cppVolume(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto volume = processing::makeObject<processing::Volume>(std::make_shared<BenchHost>(44100.0f, 512), 0.5f);
    volume->connectVolumeParameter();
    volume->getInputNode(0)->setConsumerCount(1);
    volume->getOutputNode(0)->setConsumerCount(1);
    processing::Frames block;
    block.allocate(n);
    for (auto _ : state) {
        volume->getInputNode(0)->pushAndCopy(block, n);
        volume->process(n);
        benchmark::DoNotOptimize(volume->getOutputNode(0)->popFrames().channel(0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(cppVolume)->Arg(64)->Arg(512)->Arg(4096);

// A block's worth of simple pattern work (string.find and string.match on short texts), as a
// script that reads names or numbers in every block does: with Lua's own pattern functions
// ("lua's own", what every state had before) and with ours, which count their steps against the
// budget ("ours"). Both states carry the budget's hook and a running budget. Run with
// --benchmark_enable_random_interleaving=true to alternate the two.
constexpr const char* kPatternBlock = R"(
local names = {'gain=0.5', 'width=1', 'mode=stereo', 'x'}
function block()
    local hits = 0
    for i = 1, #names do
        if string.find(names[i], '^%a+=') then hits = hits + 1 end
    end
    for i = 1, 8 do
        local a, b = string.find('level 0.5 dB at 440 Hz', '%d+')
        hits = hits + a
    end
    if string.match('tempo 120', '%d+') == '120' then hits = hits + 1 end
    if string.find('transpose', 'pose', 1, true) then hits = hits + 1 end
    return hits
end
)";

void patternBlock(benchmark::State& state)
{
    const bool ours = state.range(0) != 0;
    std::shared_ptr<lua_State> owned;
    if (ours) {
        owned = vardun::lua::createLuaState(true);
    } else {
        owned = vardun::lua::createLuaState(false);
        luaL_openlibs(owned.get());
    }
    lua_State* L = owned.get();
    vardun::lua::executeString(L, kPatternBlock);
    vardun::lua::TimeBudget::Scope budget(L, std::chrono::milliseconds(60000));
    for (auto _ : state) {
        lua_getglobal(L, "block");
        lua_pcallk(L, 0, 1, 0, 0, nullptr);
        lua_pop(L, 1);
    }
    state.SetLabel(ours ? "ours" : "lua's own");
}
BENCHMARK(patternBlock)->Arg(0)->Arg(1);

// The same work in a script plug-in's block of 512 samples, through the whole audio path.
void patternScript(benchmark::State& state)
{
    const auto folder = std::filesystem::temp_directory_path() / ("corvane-bench-pattern-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto path = (folder / "pattern.lua").string();
    std::ofstream(path) << "gpConfig = {type = 'kel_lua_plugin', name = 'pattern', numInChannels = 2, numOutChannels = 2}\n"
                        << kPatternBlock
                        << "function lcProcess(n)\n"
                           "  block()\n"
                           "  kel.plug:setChannel(1, kel.plug:getChannel(1))\n"
                           "end\n";
    pathBlocks(state, path, 512);
    std::filesystem::remove_all(folder);
}
BENCHMARK(patternScript);

// A plain loop of 100,000 additions with the budget's count hook and without it.
void hookedLoop(benchmark::State& state)
{
    vardun::lua::StateOptions options;
    options.timeBudget = state.range(0) != 0;
    auto owned = vardun::lua::createLuaState(options);
    lua_State* L = owned.get();
    vardun::lua::executeString(L, "function loop() local x = 0 for i = 1, 100000 do x = x + i end return x end");
    vardun::lua::TimeBudget::Scope budget(L, std::chrono::milliseconds(60000));
    for (auto _ : state) {
        lua_getglobal(L, "loop");
        lua_pcallk(L, 0, 1, 0, 0, nullptr);
        lua_pop(L, 1);
    }
    state.SetLabel(state.range(0) ? "hook on" : "hook off");
}
BENCHMARK(hookedLoop)->Arg(0)->Arg(1);

void transposeMidi(benchmark::State& state)
{
    auto host = std::make_shared<BenchHost>(44100.0f, 512);
    kel::processing::APluginImpl::ParameterList parameters;
    auto plug = kel::processing::LuaImpl::create(host, script("midi-transpose.lua"), &parameters);
    auto events = vardun::dsp::DefaultMidiEvents::create();
    for (int i = 0; i < 128; ++i) {
        const std::uint8_t note[] = {static_cast<std::uint8_t>(i % 2 ? 0x80 : 0x90), static_cast<std::uint8_t>(40 + i % 40), 100};
        events->add(note, 3, i);
    }
    long allocations = 0;
    long mallocs = 0;
    processing::AudioThread::Scope audio;
    for (auto _ : state) {
        BlockCount count;
        plug->processMidi(events);
        allocations += count.news();
        mallocs += count.mallocs();
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["mallocs"] = benchmark::Counter(static_cast<double>(mallocs), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * 128);
    plug->close();
}
BENCHMARK(transposeMidi);

// A script that read a file at start-up and left a second one and a pipe to the collector, which
// it runs in every block: ten seconds of 512-sample blocks at 44100 Hz. The collected files wait
// for the hand-over thread ("valid" 1: the script still plays at the end).
void collectorEveryBlock(benchmark::State& state)
{
    const auto folder = std::filesystem::temp_directory_path() / ("corvane-bench-collector-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto data = (folder / "data.txt").string();
    std::ofstream(data) << "level 0.5\n";
    const auto path = (folder / "collector.lua").string();
    std::ofstream(path) << "gpConfig = {type = 'kel_lua_plugin', name = 'collector', numInChannels = 2, numOutChannels = 2}\n"
                           "local f = io.open([[" << data << "]]) f:read('*a') f:close()\n"
                           "local kept = io.open([[" << data << "]]) kept:read('*l')\n"
                           "local pipe = io.popen('true')\n"
                           "function lcProcess(n)\n"
                           "  collectgarbage()\n"
                           "  kel.plug:setChannel(1, kel.plug:getChannel(1))\n"
                           "end\n";
    pathBlocks(state, path, 512);
    std::filesystem::remove_all(folder);
}
BENCHMARK(collectorEveryBlock)->Iterations(862);

}  // namespace
