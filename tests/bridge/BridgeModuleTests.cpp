// Bridged plug-ins inside the real module: corvane.so, loaded by corvane-host, runs a circuit chunk
// whose plug-in the test hook sends to the real bridge program.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include "processing/interprocess/Session.h"
#include "processing/interprocess/ShmCom.h"
#include "support/ProgramRun.h"
#include "support/SessionRegions.h"
#include "tools/host/AudioFiles.h"

namespace {

namespace fs = std::filesystem;
using corvane::host::readAudioFile;

const std::string kCorvane = std::string(CORVANE_DIST_DIR) + "/corvane.so";
const std::string kEq = "/usr/lib/vst/3BandEQ-vst.so";

using Outcome = corvane::test::ProgramRun;

Outcome runProgram(const std::string& command) { return corvane::test::runCommand(command); }


/// Whether `pid` is a descendant of this process (the host runs under the shell and `timeout`): the
/// test signals only processes it started.
bool startedHere(int pid)
{
    for (int level = 0; level < 6 && pid > 1; ++level) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            return false;
        std::istringstream fields(line.substr(close + 2));
        char state = 0;
        fields >> state >> pid;
        if (pid == ::getpid())
            return true;
    }
    return false;
}

float peakOf(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    float peak = 0.0f;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

class BridgeModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kEq))
            GTEST_SKIP() << "dpf-plugins-vst not installed";
        folder = fs::temp_directory_path() / ("corvane-bridge-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        regionsBefore = corvane::test::sessionRegions();
    }
    void TearDown() override
    {
        fs::remove_all(folder);
        // The bridges see their host gone within a second and remove their regions.
        corvane::test::RegionsLeft left(regionsBefore);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool gone = left.gone();
        while (!gone && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gone = left.gone();
        }
        EXPECT_TRUE(gone) << "regions left in /dev/shm: " << left.names();
    }
    /// The session regions the test's hosts and bridges left (other processes' are not counted).
    std::vector<std::string> regionsLeft() const { return corvane::test::regionsLeftSince(regionsBefore); }
    std::set<std::string> regionsBefore;
    std::string file(const std::string& name) const { return (folder / name).string(); }
    std::string chunkWith(const std::string& plugin)
    {
        const auto run = runProgram(std::string(CORVANE_DEMO_PROGRAM) + " --plugin " + plugin + " " + file("c.bin"));
        EXPECT_EQ(run.status, 0) << run.output;
        return file("c.bin");
    }
    Outcome host(const std::string& bridged, const std::string& arguments)
    {
        return runProgram("env CORVANE_BRIDGE_MODULES=" + bridged + " " + CORVANE_HOST_PROGRAM + " " + arguments);
    }

    /// Renders `chunk` in corvane.so with `bridged` sent to the bridge.
    corvane::host::AudioBuffer renderBridged(const std::string& bridged, const std::string& chunk,
                                             const std::string& arguments)
    {
        const auto run = host(bridged, "process " + kCorvane + " --load " + chunk + arguments + file("inside.wav"));
        EXPECT_EQ(run.status, 0) << run.output;
        return readAudioFile(file("inside.wav"));
    }

    fs::path folder;
};

TEST_F(BridgeModule, aBridgedEqualizerInsideCorvaneSoundsAsTheEqualizerAlone)
{
    const auto chunk = chunkWith(kEq);
    auto run = runProgram(std::string(CORVANE_HOST_PROGRAM) + " process " + kEq + " --signal noise --seconds 0.5 --out " +
                          file("alone.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto alone = readAudioFile(file("alone.wav"));
    const auto inside = renderBridged(kEq, chunk, " --signal noise --seconds 0.5 --out ");
    ASSERT_EQ(inside.channels.size(), 2u);
    EXPECT_GT(peakOf(alone.channels[0], 0, alone.channels[0].size()), 0.1f);
    EXPECT_EQ(inside.channels[0], alone.channels[0]);
    EXPECT_EQ(inside.channels[1], alone.channels[1]);
}

TEST_F(BridgeModule, theHostsSampleRateReachesTheBridgedEqualizer)
{
    // 3BandEQ's filters depend on the rate: a bridge left at the rate it was made with sounds unlike
    // the equalizer alone at the host's rate.
    const auto chunk = chunkWith(kEq);
    const std::string signal = " --signal noise --seconds 0.25 --rate 96000 --out ";
    auto run = runProgram(std::string(CORVANE_HOST_PROGRAM) + " process " + kEq + signal + file("alone.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto alone = readAudioFile(file("alone.wav"));
    run = runProgram(std::string(CORVANE_HOST_PROGRAM) + " process " + kEq +
                     " --signal noise --seconds 0.25 --rate 44100 --out " + file("other.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto other = readAudioFile(file("other.wav"));
    const std::size_t n = std::min(alone.channels[0].size(), other.channels[0].size());
    ASSERT_FALSE(std::equal(other.channels[0].begin(), other.channels[0].begin() + std::ptrdiff_t(n),
                            alone.channels[0].begin()))
        << "both rates give the same samples: the comparison below would show nothing";
    const auto inside = renderBridged(kEq, chunk, signal);
    ASSERT_EQ(inside.channels.size(), 2u);
    EXPECT_EQ(inside.channels[0], alone.channels[0]);
    EXPECT_EQ(inside.channels[1], alone.channels[1]);
}

TEST_F(BridgeModule, aBridgedKarsPlaysTheHostsNoteAsKarsAlone)
{
    const std::string kars = "/usr/lib/vst/Kars-vst.so";
    const auto chunk = chunkWith(kars);
    const std::string note = " --midi 90,3c,64@0 --signal silence --seconds 0.5 --out ";
    auto run = runProgram(std::string(CORVANE_HOST_PROGRAM) + " process " + kars + note + file("alone.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto alone = readAudioFile(file("alone.wav"));
    const auto inside = renderBridged(kars, chunk, note);
    ASSERT_EQ(inside.channels.size(), 2u);
    EXPECT_GT(peakOf(alone.channels[0], 0, alone.channels[0].size()), 0.01f);
    EXPECT_EQ(inside.channels[0], alone.channels[0]);
    EXPECT_EQ(inside.channels[1], alone.channels[0]);
}

TEST_F(BridgeModule, aBridgedPluginsStateSurvivesSaveAndLoad)
{
    const std::string chunked = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingTest.so";
    const auto chunk = chunkWith(chunked);
    auto run = host(chunked, "chunk " + kCorvane + " --load " + chunk + " --save " + file("once.bin"));
    ASSERT_EQ(run.status, 0) << run.output;
    run = host(chunked, "chunk " + kCorvane + " --load " + file("once.bin") + " --save " + file("twice.bin"));
    ASSERT_EQ(run.status, 0) << run.output;
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The bridged plug-in gives back exactly the state the in-process one wrote.
    EXPECT_EQ(read(file("once.bin")), read(chunk));
    EXPECT_EQ(read(file("twice.bin")), read(file("once.bin")));
}

TEST_F(BridgeModule, aCrashingPluginEndsOnlyItsBridgeAndFallsSilent)
{
    const std::string crash = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingCrash.so";
    const auto chunk = chunkWith(crash);
    const auto run = host(crash, "process " + kCorvane + " --load " + chunk +
                                     " --block 512 --signal noise --seconds 1 --out " + file("crash.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto out = readAudioFile(file("crash.wav"));
    ASSERT_EQ(out.channels.size(), 2u);
    // Sound up to the 49th block, silence from the 50th on; the host went on to the end.
    EXPECT_GT(peakOf(out.channels[0], 0, 40 * 512), 0.05f);
    EXPECT_EQ(peakOf(out.channels[0], 50 * 512, out.channels[0].size()), 0.0f);
    EXPECT_GE(out.channels[0].size(), 80u * 512);
}

TEST_F(BridgeModule, regionsOfAHostAndBridgeKilledTogetherGoAtTheNextStart)
{
    namespace ip = kel::processing::interprocess;
    const std::string hang = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingHang.so";
    const auto chunk = chunkWith(hang);
    std::thread rendering([&] {
        host(hang, "process " + kCorvane + " --load " + chunk + " --realtime --block 512 --signal noise --seconds 20 --out " +
                       file("long.wav"));
    });
    // The host's bridge session records the host and the bridge; the plug-in session the bridge as
    // its host. Both are there once the plug-in runs.
    std::string bridgeSession, pluginSession;
    int hostPid = 0, bridgePid = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until && pluginSession.empty()) {
        for (const auto& name : corvane::test::sessionRegions()) {
            int host = 0, client = 0;
            if (regionsBefore.count(name) != 0 || !ip::Session::readParties(name, host, client))
                continue;
            if (name.rfind("bs-", 0) == 0 && client != 0 && startedHere(host)) {
                bridgeSession = name;
                hostPid = host;
                bridgePid = client;
            }
        }
        for (const auto& name : corvane::test::sessionRegions()) {
            int host = 0, client = 0;
            if (bridgePid != 0 && name.rfind("ps-", 0) == 0 && ip::Session::readParties(name, host, client) &&
                host == bridgePid && client == hostPid)
                pluginSession = name;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (hostPid != 0) {
        // Stopped first, so that neither sees the other end and cleans up; then both killed.
        ::kill(bridgePid, SIGSTOP);
        ::kill(hostPid, SIGSTOP);
        ::kill(bridgePid, SIGKILL);
        ::kill(hostPid, SIGKILL);
    }
    rendering.join();
    ASSERT_FALSE(pluginSession.empty()) << "the host's bridged plug-in never showed";
    const auto ended = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((ip::isProcessAlive(hostPid) || ip::isProcessAlive(bridgePid)) && std::chrono::steady_clock::now() < ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // What the two left: their bridge session and the plug-in sessions the bridge made.
    std::vector<std::string> left;
    for (const auto& name : regionsLeft()) {
        int host = 0, client = 0;
        if (ip::Session::readParties(name, host, client) && (host == hostPid || host == bridgePid))
            left.push_back(name);
    }
    ASSERT_TRUE(std::find(left.begin(), left.end(), bridgeSession) != left.end()) << "the bridge session went";
    ASSERT_TRUE(std::any_of(left.begin(), left.end(), [](const std::string& name) { return name.rfind("ps-", 0) == 0; }))
        << "no plug-in session stayed behind";

    // The next host that starts a bridge removes them.
    const auto run = host(kEq, "process " + kCorvane + " --load " + chunkWith(kEq) +
                                   " --block 512 --signal noise --seconds 0.1 --out " + file("next.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const auto& name : left)
        EXPECT_FALSE(fs::exists(ip::regionPath(name))) << name << " stayed";
}

TEST_F(BridgeModule, aHangingPluginFallsSilentWhileTheHostGoesOn)
{
    const std::string hang = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingHang.so";
    const auto chunk = chunkWith(hang);
    const auto began = std::chrono::steady_clock::now();
    const auto run = host(hang, "process " + kCorvane + " --load " + chunk +
                                    " --block 512 --signal noise --seconds 0.5 --out " + file("hang.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    // About a block period per block at most (the plug-in takes a second each), and the host's
    // set-up calls wait only for the one block the bridge is still in.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(15));
    const auto out = readAudioFile(file("hang.wav"));
    ASSERT_EQ(out.channels.size(), 2u);
    const auto& left = out.channels[0];
    std::size_t silentBlocks = 0, blocks = left.size() / 512;
    for (std::size_t b = 0; b < blocks; ++b)
        silentBlocks += peakOf(left, b * 512, (b + 1) * 512) == 0.0f;
    EXPECT_GE(silentBlocks * 10, blocks * 9) << silentBlocks << " of " << blocks << " blocks silent";
}

}  // namespace

namespace {

// A block past the real-time bound (1 s) is silent when the host says nothing of its processing (as
// many do); a host that reports an offline render gets it late, as in process.
TEST_F(BridgeModule, aBlockPastTheBoundIsSilentUnlessTheHostRendersOffline)
{
    const std::string slow = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingHang.so";
    const auto chunk = chunkWith(slow);
    ::setenv("CORVANE_TEST_SLOW_BLOCK", "2:130", 1);  // block 2 takes 130 periods of 512 frames: 1.5 s
    const std::string render = " --block 512 --signal noise --seconds 0.25 --out ";
    auto run = runProgram(std::string(CORVANE_HOST_PROGRAM) + " process " + kCorvane + " --load " + chunk + render +
                          file("direct.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto direct = readAudioFile(file("direct.wav"));
    const auto offline = renderBridged(slow, chunk, " --process-level 4" + render);
    const auto unknown = renderBridged(slow, chunk, render);
    ::unsetenv("CORVANE_TEST_SLOW_BLOCK");
    ASSERT_EQ(direct.channels.size(), 2u);
    ASSERT_GT(peakOf(direct.channels[0], 2 * 512, 3 * 512), 0.05f);
    EXPECT_EQ(offline.channels, direct.channels);
    ASSERT_EQ(unknown.channels.size(), 2u);
    EXPECT_EQ(peakOf(unknown.channels[0], 2 * 512, 3 * 512), 0.0f) << "the block past the bound sounded";
    EXPECT_GT(peakOf(unknown.channels[0], 0, 2 * 512), 0.05f);
}

// Four bridged plug-ins in a row, rendered offline ten times while every core is busy: each render
// is the in-process render, sample for sample.
TEST_F(BridgeModule, fourBridgedPluginsInARowRenderAsInProcessOnABusyMachine)
{
    const std::vector<std::string> chain = {kEq, "/usr/lib/vst/PingPongPan-vst.so", "/usr/lib/vst/MVerb-vst.so", kEq};
    std::string plugins, bridged;
    for (const auto& plugin : chain) {
        if (!fs::exists(plugin))
            GTEST_SKIP() << plugin << " not installed";
        plugins += " --plugin " + plugin;
        bridged += (bridged.empty() ? "" : ":") + plugin;
    }
    auto made = runProgram(std::string(CORVANE_DEMO_PROGRAM) + plugins + " " + file("chain.bin"));
    ASSERT_EQ(made.status, 0) << made.output;
    const std::string render = " process " + kCorvane + " --load " + file("chain.bin") +
                               " --block 512 --signal noise --seconds 2 --out ";
    const auto run = runProgram(std::string(CORVANE_HOST_PROGRAM) + render + file("direct.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto direct = readAudioFile(file("direct.wav"));
    ASSERT_EQ(direct.channels.size(), 2u);
    ASSERT_GT(peakOf(direct.channels[0], 0, direct.channels[0].size()), 0.05f);

    // A busy loop on every core, for the renders only.
    std::atomic<bool> busy{true};
    std::vector<std::thread> load;
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        load.emplace_back([&busy] {
            volatile unsigned long spin = 0;
            while (busy.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
    std::vector<bool> equal;
    for (int i = 0; i < 10; ++i) {
        const auto out = host(bridged, render + file("bridged.wav"));
        equal.push_back(out.status == 0 && readAudioFile(file("bridged.wav")).channels == direct.channels);
    }
    busy.store(false);
    for (auto& thread : load)
        thread.join();
    for (std::size_t i = 0; i < equal.size(); ++i)
        EXPECT_TRUE(equal[i]) << "render " << i << " differs from the in-process render";
}

}  // namespace
