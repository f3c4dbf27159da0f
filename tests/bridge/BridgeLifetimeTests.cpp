// A bridge ends with its host whatever its plug-in does: corvane-host loads a chunk whose plug-in
// hangs in the bridge (in its entry, under the bridge's session table lock, or in a call), and is
// killed or gives up on the bridge and exits; the bridge must be gone soon after, its and its host's
// session regions with it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bridge/BridgeTestSupport.h"
#include "support/Eventually.h"
#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

const std::string kCorvane = std::string(CORVANE_DIST_DIR) + "/corvane.so";
const std::string kLogger = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingLogger.so";

/// A file of /proc as text, empty when its process is gone. A process that ends while its file is read
/// fails the read itself (ESRCH), which a stream iterator would throw: the stream's own reader does not.
std::string procText(const fs::path& path) { return corvane::test::readFile(path.string()); }

/// The process's state letter from /proc, 0 when it is gone.
char stateOf(pid_t pid)
{
    const std::string text = procText("/proc/" + std::to_string(pid) + "/stat");
    const auto close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

bool running(pid_t pid)
{
    const char state = stateOf(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

/// The session regions (bs-, ps-) that `pid` has mapped: those of this run, whatever else
/// /dev/shm holds.
std::set<std::string> sessionRegionsOf(pid_t pid)
{
    std::set<std::string> names;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        const auto at = line.find("/dev/shm/");
        if (at == std::string::npos)
            continue;
        auto name = line.substr(at + 9);
        if (const auto deleted = name.find(" (deleted)"); deleted != std::string::npos)
            name.erase(deleted);
        if (name.rfind("bs-", 0) == 0 || name.rfind("ps-", 0) == 0)
            names.insert(name);
    }
    return names;
}

struct HostEnd {
    std::string hang;  // where the logger hangs (CORVANE_TEST_HANG_IN), also the line it logs then
    bool killed;       // SIGKILL; else the host waits for the bridge's answer in vain and exits
};

void PrintTo(const HostEnd& end, std::ostream* out) { *out << end.hang << (end.killed ? ", killed" : ", exits"); }

class BridgeLifetime : public ::testing::TestWithParam<HostEnd> {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("corvane-lifetime-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        if (host > 0 && running(host)) {
            ::kill(host, SIGKILL);
            ::waitpid(host, nullptr, 0);
        }
        fs::remove_all(folder);
    }
    std::string file(const std::string& name) const { return (folder / name).string(); }

    fs::path folder;
    pid_t host = 0;
};

TEST_P(BridgeLifetime, theHostsEndTakesItsBridgeAlongWhileThePluginHangs)
{
    const auto chunk = file("logger.bin");
    const auto made = corvane::test::runCommand(std::string(CORVANE_DEMO_PROGRAM) + " --plugin " + kLogger + " " + chunk);
    ASSERT_EQ(made.status, 0) << made.output;

    const auto log = file("calls.log");
    host = corvane::test::startCommand("env CORVANE_BRIDGE_MODULES=" + kLogger + " CORVANE_TEST_OPCODE_LOG=" + log +
                                       " CORVANE_TEST_HANG_IN=" + GetParam().hang + " " + CORVANE_HOST_PROGRAM +
                                       " chunk " + kCorvane + " --load " + chunk);
    ASSERT_GT(host, 0);

    // The plug-in is stuck in the bridge once it logged where.
    ASSERT_TRUE(corvane::test::eventually([&] {
        return corvane::test::readFile(log).find(GetParam().hang) != std::string::npos;
    }, std::chrono::seconds(20))) << "the plug-in never reached its hang; it logged:\n" << corvane::test::readFile(log);
    const auto bridges = corvane::test::childrenNamed(host, "Corvane.bridge");
    ASSERT_EQ(bridges.size(), 1u);
    const pid_t bridge = bridges.front();
    auto regions = sessionRegionsOf(host);
    regions.merge(sessionRegionsOf(bridge));
    ASSERT_FALSE(regions.empty()) << "the host's bridge session region was not found";

    if (GetParam().killed) {
        ASSERT_EQ(::kill(host, SIGKILL), 0);
    } else {
        // The loading request times out; the node stays silent and the host goes on to its end.
        ASSERT_TRUE(corvane::test::eventually([&] { return stateOf(host) == 'Z'; }, std::chrono::seconds(60)))
            << "the host did not exit";
    }
    ASSERT_EQ(::waitpid(host, nullptr, 0), host);
    host = 0;
    EXPECT_TRUE(corvane::test::eventually([&] { return !running(bridge); }, std::chrono::seconds(3)))
        << "Corvane.bridge " << bridge << " outlived its host";
    for (const auto& name : regions)
        EXPECT_FALSE(fs::exists("/dev/shm/" + name)) << name << " left in /dev/shm";
    if (running(bridge))
        ::kill(bridge, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Hangs, BridgeLifetime,
                         ::testing::Values(HostEnd{"entry", true}, HostEnd{"open", true}, HostEnd{"entry", false}),
                         [](const auto& info) { return info.param.hang + (info.param.killed ? "Killed" : "Exits"); });

}  // namespace
