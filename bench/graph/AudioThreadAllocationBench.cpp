// Heap allocations on the audio thread, counted per block through the real plug-in object: a
// circuit of every built-in processor, driven by host parameters set on the audio thread (switch
// selections, glides through parameter connections with inertia, a new DC tester delay) and by host
// MIDI through processEvents (controllers into the MIDI receiver, connected on to the pan), with
// the transport playing so the steps restart and step on. Every malloc-family call of the thread
// that runs the host's audio calls is counted; the figures are printed as counters. The figure the
// plug-in promises is 0 for every block, the first ones and the ones with changes included.
#include <benchmark/benchmark.h>

#include <boost/signals2/connection.hpp>

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/Vst2.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/base/HandOver.h"
#include "processing/graph/Graph.h"
#include "processing/graph/GraphJanitor.h"
#include "processing/model/ModelFactory.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/parameter/HasParameter.h"
#include "processing/parameter/Parameter.h"
#include "processing/parameter/ParameterConnection.h"
#include "tests/vst2/ProbePlug.h"

// ---------------------------------------------------------------------------------------------
// The allocation hook: the malloc family of this program, counting on marked threads
// ---------------------------------------------------------------------------------------------


namespace {

thread_local bool t_counting = false;
thread_local long t_allocations = 0;
// CORVANE_ALLOCATION_TRACE=1 prints the stack of every counted allocation (to find its source).
const bool s_trace = std::getenv("CORVANE_ALLOCATION_TRACE") != nullptr;

void trace()
{
    t_counting = false;
    void* frames[24];
    const int n = backtrace(frames, 24);
    static const char kLine[] = "---- allocation on the audio thread\n";
    (void)!write(2, kLine, sizeof kLine - 1);
    backtrace_symbols_fd(frames, n, 2);
    t_counting = true;
}

inline void counted()
{
    if (t_counting) {
        ++t_allocations;
        if (s_trace)
            trace();
    }
}

}  // namespace

void onMalloc() noexcept
{
    counted();
}

#include "bench/support/MallocHooks.h"

namespace {

using kel::processing::CorvanePlug;
using processing::parameter::Parameter;
using processing::parameter::ParameterConnection;

constexpr float kSampleRate = 48000.f;

// ---------------------------------------------------------------------------------------------
// A host that answers without allocating: version, and a playing transport at 120 BPM
// ---------------------------------------------------------------------------------------------

platform::vst2::VstTimeInfo s_time{};

std::intptr_t hostCallback(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    switch (opcode) {
    case platform::vst2::audioMasterVersion: return platform::vst2::kVstVersion;
    case platform::vst2::audioMasterGetTime: return reinterpret_cast<std::intptr_t>(&s_time);
    default: return 0;
    }
}

using Effect = corvane::test::ProbeWrapper<2, 0, 0x5F6B6141, CorvanePlug>;

std::shared_ptr<processing::ProcessAdapter> add(processing::Graph& graph, const std::shared_ptr<kel::processing::IHostInfo>& host,
                                               const std::string& address)
{
    auto adapter = kel::processing::ModelFactory::instance().create("kel.processing." + address, host);
    graph.getJanitor()->addProcessAdapter(adapter);
    return adapter;
}

std::shared_ptr<Parameter> parameterOf(const std::shared_ptr<processing::ProcessAdapter>& adapter, int index)
{
    return std::dynamic_pointer_cast<processing::parameter::HasParameter>(adapter)->getParameter(index);
}

/// The plug-in object with the circuit, built on this (the editing) thread.
struct Rig {
    explicit Rig(int block) : block(block), plug(&hostCallback)
    {
        s_time.sampleRate = kSampleRate;
        s_time.tempo = 120.0;
        s_time.timeSigNumerator = 4;
        s_time.timeSigDenominator = 4;
        s_time.flags = platform::vst2::kVstTransportPlaying | platform::vst2::kVstTempoValid | platform::vst2::kVstPpqPosValid;
        plug.setEffect(&plug);
        plug.setAudioMaster(&hostCallback);
        auto* record = plug.getAeffect();
        record->dispatcher(record, platform::vst2::effOpen, 0, 0, nullptr, 0);
        record->dispatcher(record, platform::vst2::effSetSampleRate, 0, 0, nullptr, kSampleRate);
        record->dispatcher(record, platform::vst2::effSetBlockSize, 0, block, nullptr, 0);
        build();
        record->dispatcher(record, platform::vst2::effMainsChanged, 0, 1, nullptr, 0);
        for (auto& channel : channels)
            channel.assign(static_cast<std::size_t>(block), 0.f);
        for (int c = 0; c < 4; ++c)
            pointers[c] = channels[c].data();
    }

    void build()
    {
        auto graph = plug.getGraph();
        auto host = plug.getHostInfo();
        auto start = graph->getStartNode();
        auto end = graph->getEndNode();
        auto inputSwitch = add(*graph, host, "internal.InputSwitch");
        auto volume = add(*graph, host, "internal.Volume");
        auto pan = add(*graph, host, "internal.Pan");
        auto tester = add(*graph, host, "internal-private.DCTester");
        auto outputSwitch = add(*graph, host, "internal.OutputSwitch");
        auto inputStep = add(*graph, host, "internal.InputStep(3, 0)");
        auto outputStep = add(*graph, host, "internal.OutputStep");
        auto envelope = add(*graph, host, "internal.ADSRTrigger");
        auto detector = add(*graph, host, "internal.FrqDetector");
        auto tracker = add(*graph, host, "internal.PeakTracker");
        auto midi = add(*graph, host, "internal.MidiProcessor");
        {
            auto janitor = graph->getJanitor();
            janitor->connect(start, inputSwitch->getInputNode(0));
            janitor->connect(start, inputSwitch->getInputNode(1));
            janitor->connect(inputSwitch->getOutputNode(0), volume->getInputNode(0));
            janitor->connect(volume->getOutputNode(0), pan->getInputNode(0));
            janitor->connect(pan->getOutputNode(0), tester->getInputNode(0));
            janitor->connect(tester->getOutputNode(0), outputSwitch->getInputNode(0));
            janitor->connect(outputSwitch->getOutputNode(0), end);
            janitor->connect(outputSwitch->getOutputNode(1), end);
            for (int i = 0; i < 3; ++i)
                janitor->connect(start, inputStep->getInputNode(i));
            janitor->connect(inputStep->getOutputNode(0), outputStep->getInputNode(0));
            janitor->connect(outputStep->getOutputNode(0), end);
            janitor->connect(outputStep->getOutputNode(1), end);
            for (const auto& silent : {envelope, detector, tracker}) {
                janitor->connect(start, silent->getInputNode(0));
                janitor->connect(silent->getOutputNode(0), end);
            }
        }
        // Short steps, so that they change within a few blocks.
        for (int i = 0; i < 3; ++i)
            parameterOf(inputStep, 1 + 5 * i)->setValue(0.01f);
        for (int i = 0; i < 2; ++i)
            parameterOf(outputStep, 1 + 5 * i)->setValue(0.01f);
        // Host parameter 0 selects the input, 1 the output; 2 drives the volume and 3 the envelope's
        // attack with inertia (glides); 4 sets the DC tester's delay. The MIDI receiver's controller 1
        // drives the pan, its pitch bend the peak tracker's offset with inertia.
        connect(graph->getHostParameter(0), parameterOf(inputSwitch, 0), 0.f);
        connect(graph->getHostParameter(1), parameterOf(outputSwitch, 0), 0.f);
        connect(graph->getHostParameter(2), parameterOf(volume, 0), 0.001f);
        connect(graph->getHostParameter(3), parameterOf(envelope, 0), 0.002f);
        connect(graph->getHostParameter(4), parameterOf(tester, 0), 0.f);
        // Host parameters 5 to 8 set, without inertia, parameters whose handlers write texts: the
        // envelope's release, a step's duration, a switch's fade-in time, a glide's inertia.
        connect(graph->getHostParameter(5), parameterOf(envelope, 3), 0.f);
        connect(graph->getHostParameter(6), parameterOf(inputStep, 6), 0.f);
        connect(graph->getHostParameter(7), parameterOf(inputSwitch, 1), 0.f);
        connect(graph->getHostParameter(8), parameterOf(outputStep, 2), 0.f);
        connect(parameterOf(midi, 2), parameterOf(pan, 0), 0.f);
        connect(parameterOf(midi, 0), parameterOf(tracker, 0), 0.0015f);
        // What the blocks set off, counted where it arrives (hand-over thread, timer worker).
        for (const auto& announcer : {inputSwitch, outputSwitch, inputStep, outputStep, tester})
            listeners.emplace_back(announcer->addPropertyListener([this](void*, const auto&) { ++events; }));
        listeners.emplace_back(parameterOf(volume, 0)->addValueChangedListener([this](void*, float) {
            if (std::this_thread::get_id() != audioThread)
                ++glideSteps;
        }));
    }

    void connect(const std::shared_ptr<Parameter>& source, const std::shared_ptr<Parameter>& target, float inertia)
    {
        auto connection = ParameterConnection::create(source, target);
        connection->getInertiaDuration()->setValue(inertia);
        auto graph = plug.getGraph();
        auto janitor = graph->getJanitor();
        graph->getParameterConnections().insert(connection);
    }

    /// One host cycle as a host's audio thread makes it: parameter changes, MIDI, the block.
    void cycle(long b)
    {
        auto* record = plug.getAeffect();
        if (b % 7 == 3)
            record->setParameter(record, 0, static_cast<float>((b / 7) % 2) * 0.9f);
        if (b % 11 == 5)
            record->setParameter(record, 1, static_cast<float>((b / 11) % 2) * 0.9f);
        if (b % 5 == 1)
            record->setParameter(record, 2, 0.2f + 0.6f * static_cast<float>((b / 5) % 2));
        if (b % 13 == 2)
            record->setParameter(record, 3, 0.1f * static_cast<float>((b / 13) % 5));
        if (b % 9 == 4) {
            for (int p = 5; p <= 8; ++p)
                record->setParameter(record, p, 0.1f + 0.05f * static_cast<float>((b / 9 + p) % 8));
        }
        if (b % 97 == 50)
            record->setParameter(record, 4, static_cast<float>((b / 97) % 3) * 0.001f);
        midiEvents[0].midiData[2] = static_cast<char>(b % 128);
        midiEvents[1].midiData[1] = static_cast<char>(b % 128);
        midiEvents[1].midiData[2] = static_cast<char>((b / 3) % 128);
        record->dispatcher(record, platform::vst2::effProcessEvents, 0, 0, &midiList, 0);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                channels[c][static_cast<std::size_t>(i)] = 0.3f * static_cast<float>((b * block + i) % 101) / 101.f;
        record->processReplacing(record, pointers, pointers + 2, block);
        s_time.samplePos += block;
        s_time.ppqPos = s_time.samplePos / kSampleRate * 2.0;
    }

    int block;
    std::thread::id audioThread = std::this_thread::get_id();
    std::atomic<long> events{0};
    std::atomic<long> glideSteps{0};
    std::vector<boost::signals2::scoped_connection> listeners;
    Effect plug;
    std::vector<float> channels[4];
    float* pointers[4] = {};
    platform::vst2::VstMidiEvent midiEvents[2] = {};
    platform::vst2::VstEvents midiList{2, 0, {}};

    void prepareMidi()
    {
        for (auto& e : midiEvents) {
            e.type = platform::vst2::kVstMidiType;
            e.byteSize = sizeof(platform::vst2::VstMidiEvent);
        }
        midiEvents[0].midiData[0] = static_cast<char>(0xB0);  // controller 1
        midiEvents[0].midiData[1] = 1;
        midiEvents[1].midiData[0] = static_cast<char>(0xE0);  // pitch bend
        for (int i = 0; i < 2; ++i)
            midiList.events[i] = reinterpret_cast<platform::vst2::VstEvent*>(&midiEvents[i]);
    }
};

/// Allocations per host cycle on the audio thread, from the very first block on.
void BM_AudioThreadAllocations(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    Rig rig(block);
    rig.prepareMidi();
    long cycles = 0;
    long total = 0;
    long worst = 0;
    long firstBlocks = 0;
    long blocksWithAllocations = 0;
    auto measured = [&] {
        t_allocations = 0;
        t_counting = true;
        rig.cycle(cycles);
        t_counting = false;
        total += t_allocations;
        worst = std::max(worst, t_allocations);
        if (cycles < 16)
            firstBlocks += t_allocations;
        if (t_allocations > 0)
            ++blocksWithAllocations;
        ++cycles;
    };
    for (auto _ : state) {
        measured();
        // Let the hand-over thread and the timer worker serve what the blocks handed over, as they
        // would between a host's blocks, and let the glides end so that new ones start.
        if (cycles % 8 == 0) {
            state.PauseTiming();
            processing::HandOver::waitIdle(std::chrono::milliseconds(100));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            state.ResumeTiming();
        }
    }
    processing::HandOver::waitIdle(std::chrono::milliseconds(100));
    state.counters["events_sent"] = static_cast<double>(rig.events.load());
    state.counters["glide_steps"] = static_cast<double>(rig.glideSteps.load());
    state.counters["allocations"] = static_cast<double>(total);
    state.counters["allocations_per_block"] = cycles > 0 ? static_cast<double>(total) / static_cast<double>(cycles) : 0.0;
    state.counters["worst_block"] = static_cast<double>(worst);
    state.counters["first_16_blocks"] = static_cast<double>(firstBlocks);
    state.counters["blocks_with_allocations"] = static_cast<double>(blocksWithAllocations);
    state.counters["blocks"] = static_cast<double>(cycles);
    state.SetItemsProcessed(cycles * block);
}
BENCHMARK(BM_AudioThreadAllocations)->Arg(64)->Arg(512)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
