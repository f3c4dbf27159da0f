// What a hosted plug-in sees of its set-up inside corvane.so, in this process and in the bridge: a
// host that sets the state chunk before its sample rate and block size (as DAWs do) must give the
// plug-in neither a rate nor a block size of 0, and both paths call the plug-in in the same order.
// hostingLogger.so logs its set-up calls and aborts its process on a rate or block size of 0.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using corvane::test::linesOf;

const std::string kCorvane = std::string(CORVANE_DIST_DIR) + "/corvane.so";
const std::string kLogger = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingLogger.so";

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

class SetUpOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("corvane-order-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // The plug-in's state is in the chunk: the module gives it to the plug-in with setChunk.
        const auto run = corvane::test::runCommand(std::string(CORVANE_DEMO_PROGRAM) + " --plugin " + kLogger + " " + chunk());
        ASSERT_EQ(run.status, 0) << run.output;
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string chunk() const { return (folder / "logger.bin").string(); }

    /// The set-up calls the plug-in logged while corvane-host loaded the chunk first, then set 48000
    /// Hz and 256 frames; bridged or in this process.
    std::vector<std::string> setUpCalls(bool bridged)
    {
        const auto log = folder / (bridged ? "bridged.log" : "inside.log");
        fs::remove(log);
        const auto run = corvane::test::runCommand(
            "env CORVANE_TEST_OPCODE_LOG=" + log.string() + (bridged ? " CORVANE_BRIDGE_MODULES=" + kLogger : "") + " " +
            CORVANE_HOST_PROGRAM + " chunk " + kCorvane + " --load " + chunk() + " --load-first --rate 48000 --block 256");
        EXPECT_EQ(run.status, 0) << run.output;  // the plug-in aborts the host (or its bridge) on a 0
        // A bridge ends a moment after its host: its plug-in's last calls may still be under way.
        if (bridged) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (corvane::test::readFile(log.string()).find("close") == std::string::npos &&
                   std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return linesOf(corvane::test::readFile(log.string()));
    }

    fs::path folder;
};

TEST_F(SetUpOrder, aPluginLoadedBeforeTheHostsRateGetsTheDefaultsThenTheHostsValues)
{
    for (const bool bridged : {false, true}) {
        SCOPED_TRACE(bridged ? "bridged" : "in process");
        const auto calls = setUpCalls(bridged);
        // The values each setting took, in order (a value given again is the same value).
        auto taken = [&calls](const std::string& setting) {
            std::vector<std::string> values;
            for (const auto& call : calls)
                if (call.rfind(setting + " ", 0) == 0 && (values.empty() || values.back() != call))
                    values.push_back(call);
            return joined(values);
        };
        EXPECT_EQ(taken("rate"), "rate 44100\nrate 48000\n") << joined(calls);
        EXPECT_EQ(taken("block"), "block 512\nblock 256\n") << joined(calls);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "close") << joined(calls);
    }
}

TEST_F(SetUpOrder, aBridgedPluginIsCalledInTheOrderOfOneInThisProcess)
{
    const auto inside = setUpCalls(false);
    const auto bridged = setUpCalls(true);
    ASSERT_FALSE(inside.empty());
    EXPECT_EQ(joined(bridged), joined(inside));
    // One suspend and one resume around each change, never two of a kind in a row.
    for (std::size_t i = 1; i < bridged.size(); ++i) {
        if (bridged[i] == "suspend" || bridged[i] == "resume") {
            EXPECT_NE(bridged[i], bridged[i - 1]) << "call " << i << " of\n" << joined(bridged);
        }
    }
}

}  // namespace
