// What a bridged plug-in costs beside its blocks, with the real Corvane.bridge:
//   - an open bridged editor at idle: the CPU time of the bridge program and of this process (the
//     host, pumping its toolkit every 10 ms as a host's editor idle does) over 10 s, in per cent of
//     one core; once with no blocks, once with 512-frame blocks at real-time pace (48 kHz);
//   - one window operation of an open bridged editor: a query (the bridge reads the X server) and a
//     move (the bridge moves the frame on the server);
//   - 100 loads of a state chunk holding a bridged 3BandEQ into corvane.so (loaded through our own
//     host): time per load and how many bridge programs were started for them.
// The editor figures need a display (xvfb-run -a).

#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/ProcessCpu.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/hosting/APluginImpl.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "processing/pluginTypes/PluginFactory.h"
#include "support/FakeHostInfo.h"
#include "tools/demo/DemoCircuit.h"
#include "tools/host/HostedPlugin.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace {

namespace fs = std::filesystem;
namespace tc = vardun::tavik::components;
using kel::processing::PluginFactory;
using kel::processing::interprocess::BridgeSessionManager;

const std::string kEq = "/usr/lib/vst/3BandEQ-vst.so";

using corvane::bench::cpuSecondsOf;

/// The bridge programs this process started that run now.
std::set<int> bridgesOfThisProcess()
{
    std::set<int> pids;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code error;
        const auto exe = fs::read_symlink(entry.path() / "exe", error).filename().string();
        if (exe.rfind("Corvane.bridge", 0) != 0)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 2));
        char state = 0;
        int parent = 0;
        fields >> state >> parent;
        if (parent == ::getpid())
            pids.insert(std::stoi(name));
    }
    return pids;
}

void pumpFor(std::chrono::milliseconds span)
{
    auto* toolkit = tc::WindowToolkit::getDefaultToolkit();
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        toolkit->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

/// A bridged 3BandEQ with its editor open in a frame over its window session, settled; `error`
/// says why there is none (no display, no equaliser).
struct OpenBridgedEditor {
    std::string error;
    PluginFactory::ParameterList parameters;
    std::shared_ptr<kel::processing::APluginImpl> plugin;
    tc::FramedWindow::Ptr frame;
    int bridge = 0;

    OpenBridgedEditor()
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            error = "needs a display (xvfb-run -a)";
            return;
        }
        XCloseDisplay(display);
        if (!fs::exists(kEq)) {
            error = "dpf-plugins-vst not installed";
            return;
        }
        tc::RedrawManager::installResolver();
        BridgeSessionManager::Instance().setProgramPath(CORVANE_BRIDGE_PROGRAM);
        ::setenv("CORVANE_BRIDGE_MODULES", kEq.c_str(), 1);
        auto host = std::make_shared<corvane::test::FakeHostInfo>(48000.0f, 512);
        plugin = PluginFactory::instance().create(host, &parameters, kEq, 0);
        plugin->open();
        plugin->setAudioConfig();
        plugin->getNumInputs();
        plugin->getNumOutputs();
        plugin->resume();
        frame = tc::FramedWindow::create(plugin->getEditorWindow(), tc::Window::Ptr());
        frame->setWindowBounds(vardun::tavik::Rectangle(40, 30, 400, 300));
        frame->open();
        pumpFor(std::chrono::milliseconds(300));
        plugin->openEditor(frame);
        pumpFor(std::chrono::milliseconds(1000));
        bridge = BridgeSessionManager::Instance().getBridgePid();
    }
    ~OpenBridgedEditor()
    {
        if (!plugin)
            return;
        plugin->closeEditor(frame);
        frame->close();
        pumpFor(std::chrono::milliseconds(200));
        frame.reset();
        plugin.reset();
        if (bridge > 0)
            ::kill(bridge, SIGKILL);
        for (int i = 0; i < 200 && BridgeSessionManager::Instance().getBridgePid() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::unsetenv("CORVANE_BRIDGE_MODULES");
    }
};

void idleEditor(benchmark::State& state, bool playing)
{
    OpenBridgedEditor open;
    if (!open.error.empty()) {
        state.SkipWithError(open.error.c_str());
        return;
    }
    auto& plugin = open.plugin;
    std::atomic<bool> stop{false};
    std::thread audio;
    if (playing)
        audio = std::thread([&] {
            std::vector<float> in(512, 0.1f), out(512);
            float* ins[2] = {in.data(), in.data()};
            float* outs[2] = {out.data(), out.data()};
            auto next = std::chrono::steady_clock::now();
            while (!stop.load()) {
                plugin->process(ins, outs, 512);
                next += std::chrono::microseconds(512 * 1000000 / 48000);
                std::this_thread::sleep_until(next);
            }
        });
    double bridgeCpu = 0, hostCpu = 0, seconds = 0;
    for (auto _ : state) {
        const double bridgeBefore = cpuSecondsOf(open.bridge), hostBefore = cpuSecondsOf(::getpid());
        const auto began = std::chrono::steady_clock::now();
        pumpFor(std::chrono::seconds(10));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        bridgeCpu = cpuSecondsOf(open.bridge) - bridgeBefore;
        hostCpu = cpuSecondsOf(::getpid()) - hostBefore;
    }
    stop.store(true);
    if (audio.joinable())
        audio.join();
    state.counters["bridge_cpu_%"] = 100.0 * bridgeCpu / seconds;
    state.counters["host_cpu_%"] = 100.0 * hostCpu / seconds;
}

void BM_OpenBridgedEditorIdle(benchmark::State& state) { idleEditor(state, false); }
void BM_OpenBridgedEditorPlaying(benchmark::State& state) { idleEditor(state, true); }
BENCHMARK(BM_OpenBridgedEditorIdle)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_OpenBridgedEditorPlaying)->Iterations(1)->Unit(benchmark::kSecond);

// ---- window requests ------------------------------------------------------------------------------
// One window operation of the open bridged editor, as the toolkit calls it on the window thread: a
// query the bridge answers from the X server, a move it makes there.

void BM_BridgedEditorWindowQuery(benchmark::State& state)
{
    OpenBridgedEditor open;
    if (!open.error.empty()) {
        state.SkipWithError(open.error.c_str());
        return;
    }
    const auto window = open.plugin->getEditorWindow();
    double x = 0;
    for (auto _ : state)
        x += window->getBounds().getX();
    benchmark::DoNotOptimize(x);
}
BENCHMARK(BM_BridgedEditorWindowQuery)->Unit(benchmark::kMicrosecond);

void BM_BridgedEditorWindowMove(benchmark::State& state)
{
    OpenBridgedEditor open;
    if (!open.error.empty()) {
        state.SkipWithError(open.error.c_str());
        return;
    }
    const auto window = open.plugin->getEditorWindow();
    int step = 0;
    for (auto _ : state)
        window->setLocation(vardun::tavik::Point2D(40 + (++step % 2), 30));
    // The frame's own events of the moves, handled as the host's idle would.
    pumpFor(std::chrono::milliseconds(100));
}
BENCHMARK(BM_BridgedEditorWindowMove)->Unit(benchmark::kMicrosecond);

// ---- loads --------------------------------------------------------------------------------------

using Plug = corvane::plugin::CorvaneWrapper<2, 0, 0>;

std::intptr_t silentHost(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == platform::vst2::audioMasterVersion ? 2400 : 0;
}

/// A state of corvane.so: input -> 3BandEQ -> output (made with the equalizer in this process).
std::vector<std::uint8_t> equalizerChunk()
{
    Plug plug(&silentHost);
    plug.open();
    plug.setSampleRate(48000.0f);
    plug.setBlockSize(512);
    corvane::demo::buildPluginChain(plug, {kEq});
    void* data = nullptr;
    const auto size = static_cast<kel::processing::CorvanePlug&>(plug).getChunk(&data);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return {bytes, bytes + size};
}

void BM_LoadsOfABridgedEqualizer(benchmark::State& state)
{
    if (!fs::exists(kEq)) {
        state.SkipWithError("dpf-plugins-vst not installed");
        return;
    }
    ::unsetenv("CORVANE_BRIDGE_MODULES");
    const auto chunk = equalizerChunk();
    std::unique_ptr<corvane::host::HostedPlugin> corvane;
    try {
        corvane = corvane::host::HostedPlugin::load(std::string(CORVANE_DIST_DIR) + "/corvane.so");
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    ::setenv("CORVANE_BRIDGE_MODULES", kEq.c_str(), 1);
    corvane->open();
    corvane->setSampleRate(48000.0f);
    corvane->setBlockSize(512);
    corvane->setActive(true);
    std::set<int> bridges;
    int failed = 0;
    for (auto _ : state) {
        failed += corvane->setChunk(chunk) == 0;
        const auto now = bridgesOfThisProcess();
        bridges.insert(now.begin(), now.end());
    }
    state.counters["bridges_started"] = double(bridges.size());
    state.counters["failed_loads"] = failed;
    corvane->setActive(false);
    corvane.reset();
    ::unsetenv("CORVANE_BRIDGE_MODULES");
}
BENCHMARK(BM_LoadsOfABridgedEqualizer)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
