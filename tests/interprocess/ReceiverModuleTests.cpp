// The remote channel receiver inside corvane.so, loaded by our own host, playing a sender that runs
// as a process of its own. The state chunk comes from corvane-demo-circuit --receiver.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "interprocess/InterprocessSupport.h"
#include "interprocess/Ramp.h"
#include "tools/host/HostedPlugin.h"

namespace {

namespace ip = kel::processing::interprocess;
using corvane::host::HostedPlugin;
using corvane::test::ChildProcess;
using corvane::test::RegionNames;
using namespace std::chrono_literals;

// The host's block size and the sender's default; at 44100 Hz one block lasts about 11.6 ms.
constexpr int kBlock = 512;

class ReceiverModuleTest : public ::testing::Test {
protected:
    ~ReceiverModuleTest() override { std::filesystem::remove(chunkFile); }

    // Each call uses the same channel and stream names, so a second sender takes the place of the
    // first. Waits up to 10 seconds, readLine's default, for "ready".
    std::unique_ptr<ChildProcess> startSender(int block = kBlock)
    {
        auto sender = std::make_unique<ChildProcess>(
            std::vector<std::string>{CORVANE_TEST_SENDER, channel, streamName, std::to_string(block), "2"});
        EXPECT_EQ(sender->readLine(), "ready");
        return sender;
    }
    // kill waits for the process only on SIGKILL, so the exit is awaited here. The caller's
    // pointer is null afterwards.
    static void stopSender(std::unique_ptr<ChildProcess>& sender)
    {
        sender->kill(SIGTERM);  // it unpublishes its channel and leaves
        EXPECT_TRUE(sender->waitForExit(5s));
        sender.reset();
    }
    void writeChunk()
    {
        ChildProcess demo({CORVANE_DEMO_PROGRAM, "--receiver", channel, chunkFile});
        ASSERT_TRUE(demo.waitForExit(20s));
        // This is the raw waitpid status: 0 means a normal exit with code 0, and death by a signal
        // also fails. A failed ASSERT leaves only this helper, and the test goes on.
        ASSERT_EQ(demo.exitStatus(), 0);
    }
    std::unique_ptr<HostedPlugin> loadModule()
    {
        auto plugin = HostedPlugin::load(std::string(CORVANE_DIST_DIR) + "/corvane.so");
        plugin->open();
        plugin->setSampleRate(44100);
        plugin->setBlockSize(kBlock);
        plugin->setActive(true);
        std::ifstream in(chunkFile, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<std::uint8_t> chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(plugin->setChunk(chunk), static_cast<std::intptr_t>(chunk.size()));
        return plugin;
    }
    /// One block at the sender's pace; the left output.
    std::vector<float> render(HostedPlugin& plugin)
    {
        // 512 * 1000000 / 44100 gives 11609 µs. The sleep is a minimum, so the host can fall
        // behind the sender.
        std::this_thread::sleep_for(std::chrono::microseconds(kBlock * 1000000 / corvane::test::kRampRate));
        std::vector<float> in(kBlock, 0.0f), left(kBlock), right(kBlock);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data(), right.data()};
        plugin.process(inputs, outputs, kBlock);
        // isRampBlock compares against this, so it must be given the block rendered last.
        lastRight = right;
        return left;
    }
    /// A whole block of the sender's ramp on the left, its negative on the right.
    bool isRampBlock(const std::vector<float>& left) const
    {
        const float step = 1.0f / 4096.0f;
        for (std::size_t i = 1; i < left.size(); ++i) {
            // After 4095/4096 the next step reaches 1.0 and the ramp restarts at 0. Silence fails
            // at i = 1, where 1/4096 is expected.
            const float expected = left[i - 1] + step >= 1.0f ? 0.0f : left[i - 1] + step;
            if (std::fabs(left[i] - expected) > 1e-6f || lastRight[i] != -left[i])
                return false;
        }
        return std::fabs(left[0]) + std::fabs(left[1]) > 0.0f;
    }
    static bool isSilent(const std::vector<float>& block)
    {
        for (float sample : block)
            if (sample != 0.0f)
                return false;
        return true;
    }
    // Renders in real time, so 3 s allows about 258 blocks. The deadline is checked between
    // blocks, and the block that satisfies `done` is consumed.
    template <class Done>
    bool renderUntil(HostedPlugin& plugin, Done done, std::chrono::milliseconds wait)
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < deadline)
            if (done(render(plugin)))
                return true;
        return false;
    }

    RegionNames names;
    std::string channel = "test-ch-" + ip::createUniqueName();
    // `names` has to be declared above this, as the initializer uses it.
    std::string streamName = names.make("corvane-stream-");
    std::string chunkFile = (std::filesystem::temp_directory_path() / ("corvane-receiver-" + ip::createUniqueName())).string();
    std::vector<float> lastRight;
};

TEST_F(ReceiverModuleTest, playsTheSenderOneBlockLateAndFollowsItAwayAndBack)
{
    auto sender = startSender();
    writeChunk();
    auto plugin = loadModule();
    ASSERT_TRUE(renderUntil(*plugin, [&](const auto& block) { return isRampBlock(block); }, 3s));
    // Block after block the ramp goes on where it left off.
    int continued = 0;
    std::vector<float> previous = render(*plugin);
    for (int i = 0; i < 20; ++i) {
        const auto block = render(*plugin);
        ASSERT_TRUE(isRampBlock(block)) << i;
        const float next = std::fmod(previous.back() + 1.0f / 4096.0f, 1.0f);
        // Continuity is counted, not asserted for each block: two unsynchronised processes may
        // skip or repeat a block, so 10 of 20 are enough.
        continued += std::fabs(block[0] - next) < 1e-6f ? 1 : 0;
        previous = block;
    }
    EXPECT_GE(continued, 10);

    stopSender(sender);
    EXPECT_TRUE(renderUntil(*plugin, [&](const auto& block) { return isSilent(block); }, 4s));
    // The plug-in stays loaded with its state, so it has to find the new sender by itself.
    sender = startSender();
    EXPECT_TRUE(renderUntil(*plugin, [&](const auto& block) { return isRampBlock(block); }, 6s));
    stopSender(sender);
}

TEST_F(ReceiverModuleTest, aSenderOfAnotherBlockSizeGivesSilence)
{
    auto sender = startSender(256);
    writeChunk();
    auto plugin = loadModule();
    // The host asks for 512 samples and the sender publishes 256; about 0.35 s of blocks must all
    // be exactly zero.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(isSilent(render(*plugin))) << i;
    stopSender(sender);
}

TEST_F(ReceiverModuleTest, aStateLoadedBeforeTheSenderStartsConnectsWhenItAppears)
{
    auto sender = startSender();
    writeChunk();
    // This sender ran only while the chunk was written; the module is loaded with nobody sending.
    stopSender(sender);
    auto plugin = loadModule();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(isSilent(render(*plugin)));
    // Same channel and stream names as before, so the loaded state still fits this sender.
    sender = startSender();
    EXPECT_TRUE(renderUntil(*plugin, [&](const auto& block) { return isRampBlock(block); }, 6s));
    stopSender(sender);
}

}  // namespace
