// A bridged plug-in whose bridge stops answering, inside the real corvane.so loaded by our host
// library in this process: the host's teardown (effMainsChanged(0), then effClose) costs at most one
// short wait, however long the requests' own bounds, and the stuck bridge ends with its plug-in.
// Two ways to get stuck: the plug-in never returns from a block, or the bridge is stopped (SIGSTOP)
// before any block could notice.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/BridgeTestSupport.h"
#include "support/ProgramRun.h"
#include "support/SessionRegions.h"
#include "tools/host/HostedPlugin.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using corvane::test::waitFor;

const std::string kCorvane = std::string(CORVANE_DIST_DIR) + "/corvane.so";

/// Whether `pid` still runs (a zombie has ended); reaps it once it ended.
bool runs(pid_t pid)
{
    if (::waitpid(pid, nullptr, WNOHANG) == pid)
        return false;
    const std::string text = corvane::test::readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

struct Stuck {
    const char* name;
    const char* module;     // in tests/plugins, sent to the bridge
    const char* slowBlock;  // CORVANE_TEST_SLOW_BLOCK of the hanging module, or null
    bool stopBridge;        // SIGSTOP the bridge once the plug-in sounded
};

void PrintTo(const Stuck& stuck, std::ostream* out) { *out << stuck.name; }

class StuckBridgeModule : public ::testing::TestWithParam<Stuck> {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("corvane-stuck-bridge-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        regionsBefore = corvane::test::sessionRegions();
        module = std::string(CORVANE_TEST_PLUGIN_DIR) + "/" + GetParam().module;
        ::setenv("CORVANE_BRIDGE_MODULES", module.c_str(), 1);
        if (GetParam().slowBlock != nullptr)
            ::setenv("CORVANE_TEST_SLOW_BLOCK", GetParam().slowBlock, 1);
    }
    void TearDown() override
    {
        plugin.reset();
        ::unsetenv("CORVANE_BRIDGE_MODULES");
        ::unsetenv("CORVANE_TEST_SLOW_BLOCK");
        for (const pid_t pid : started)
            if (runs(pid)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        fs::remove_all(folder);
        corvane::test::RegionsLeft left(regionsBefore);
        EXPECT_TRUE(waitFor([&left] { return left.gone(); })) << "regions left in /dev/shm: " << left.names();
    }

    /// The state chunk of a circuit holding the module between the host's input and output.
    std::vector<std::uint8_t> chunkWithModule()
    {
        const auto path = (folder / "circuit.bin").string();
        const auto made = corvane::test::runCommand(std::string(CORVANE_DEMO_PROGRAM) + " --plugin " + module + " " + path);
        EXPECT_EQ(made.status, 0) << made.output;
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    /// One block through the module; the left output's peak.
    float block()
    {
        return corvane::test::rampBlockPeak([this](float** in, float** out, int frames) { plugin->process(in, out, frames); });
    }

    fs::path folder;
    std::string module;
    std::set<std::string> regionsBefore;
    std::unique_ptr<corvane::host::HostedPlugin> plugin;
    std::vector<pid_t> started;
};

TEST_P(StuckBridgeModule, theHostsTeardownReturnsWithinASecondOrSoAndTheBridgeEndsWithIt)
{
    const auto chunk = chunkWithModule();
    ASSERT_FALSE(chunk.empty());
    plugin = corvane::host::HostedPlugin::load(kCorvane);
    plugin->open();
    plugin->setSampleRate(44100.0f);
    plugin->setBlockSize(512);
    ASSERT_EQ(plugin->setChunk(chunk), static_cast<std::intptr_t>(chunk.size()));
    plugin->setActive(true);
    ASSERT_GT(block(), 0.01f) << "the bridged plug-in did not sound";
    started = corvane::test::childrenNamed(::getpid(), "Corvane.bridge");
    ASSERT_EQ(started.size(), 1u) << "one bridge was expected to run";
    const pid_t bridge = started.front();

    if (GetParam().stopBridge) {
        ASSERT_TRUE(corvane::test::stopProcess(bridge)) << "Corvane.bridge " << bridge << " did not stop within 5 s";
    } else {
        // Block 2 never returns: it waits its bound (a second), the next ones are silent at once.
        for (int b = 1; b < 5; ++b)
            block();
    }

    // Each of the host's calls returns within 2 s, where each request of the teardown waited out its
    // whole bound before (30 s, then 10 s). The bound leaves room for a loaded machine; a request
    // waiting its time-out would take fifteen times as long.
    auto began = Clock::now();
    plugin->setActive(false);
    const auto suspended = Clock::now() - began;
    began = Clock::now();
    plugin.reset();  // effClose, then the module is let go of
    const auto closed = Clock::now() - began;
    EXPECT_LT(suspended, std::chrono::seconds(2)) << "effMainsChanged(0) took "
                                                  << std::chrono::duration<double>(suspended).count() << " s";
    EXPECT_LT(closed, std::chrono::seconds(2)) << "effClose took " << std::chrono::duration<double>(closed).count() << " s";
    std::printf("[ measured ] %s: effMainsChanged(0) %.3f s, effClose %.3f s\n", GetParam().name,
                std::chrono::duration<double>(suspended).count(), std::chrono::duration<double>(closed).count());
    // The bridge held a plug-in call that would never end: it went with the plug-in.
    EXPECT_TRUE(waitFor([&] { return !runs(bridge); }, std::chrono::seconds(3)))
        << "Corvane.bridge " << bridge << " outlived the plug-in it was stuck in";
}

INSTANTIATE_TEST_SUITE_P(
    Stuck, StuckBridgeModule,
    ::testing::Values(Stuck{"HangsInABlock", "hostingHang.so", "2:-1", false},
                      Stuck{"StoppedBridge", "hostingTest.so", nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
