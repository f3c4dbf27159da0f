// The processing graph inside the real modules, driven by our own host library: latency and its
// report, slicing of long blocks, silence of an idle graph, host parameters and their automation
// reports, MIDI handed to the graph at the next block (the host's input buffers after a block:
// HostBufferTests).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "tools/host/AudioFiles.h"
#include "tools/host/HostedPlugin.h"
#include "tools/host/Renderer.h"

namespace {

namespace vst2 = platform::vst2;
using corvane::host::HostedPlugin;

const std::string kGraphProbe = std::string(CORVANE_TEST_PLUGIN_DIR) + "/graphProbe.so";
// Measured in samples. The rendered audio and the delay reported to the host are both checked
// against this one number, so neither can drift from the other unnoticed.
constexpr int kProbeLatency = 100;

std::string modulePath(const std::string& name)
{
    return std::string(CORVANE_DIST_DIR) + "/" + name + ".so";
}

// Gives the effect its rate and block size before switching it on, so that a test can process
// blocks as soon as it holds the plug-in. The caller owns the instance.
std::unique_ptr<HostedPlugin> started(const std::string& path, std::int32_t blockSize)
{
    auto plugin = HostedPlugin::load(path);
    plugin->open();
    plugin->setSampleRate(48000);
    plugin->setBlockSize(blockSize);
    plugin->setActive(true);
    return plugin;
}

// Polls a condition that another thread brings about. The condition is tested before the clock, so
// one that already holds returns at once; otherwise it is tried about every 5 ms, and false comes
// back once a check fails after the 3 seconds are over.
bool eventually(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Compares bit for bit, without a tolerance: with a delay of 100, samples 0 to 99 must be zero and
// sample 100 must equal input sample 0. Both buffers need at least two channels. A failed ASSERT
// leaves only this helper, so callers use it as their last step.
void expectDelayed(const corvane::host::AudioBuffer& in, const corvane::host::AudioBuffer& out, int delay)
{
    ASSERT_EQ(out.frames(), in.frames());
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < out.frames(); ++i) {
            // The comparison is signed, and the unsigned subtraction is reached only once i is at
            // least the delay, so the index cannot wrap below zero.
            const float expected = static_cast<int>(i) < delay ? 0.0f : in.channels[c][i - static_cast<std::size_t>(delay)];
            ASSERT_EQ(out.channels[c][i], expected) << "channel " << c << " sample " << i;
        }
}

TEST(GraphInHost, aSineComesOutWithTheAdaptersLatencyWhichTheHostIsTold)
{
    auto plugin = started(kGraphProbe, 256);
    // The notice comes from the timer worker; the recorded ioChanged orders the record's delay
    // before our read of it.
    ASSERT_TRUE(eventually([&] { return !plugin->callsOf(vst2::audioMasterIOChanged).empty(); }));
    EXPECT_EQ(plugin->initialDelay(), kProbeLatency);

    // 4096 samples make 16 full blocks, so the delayed samples also have to carry over correctly
    // from one block to the next.
    const auto sine = corvane::host::generateSignal("sine:440", 2, 4096, 48000);
    expectDelayed(sine, corvane::host::render(*plugin, sine, 256), kProbeLatency);
}

TEST(GraphInHost, aBlockLongerThanAnnouncedIsProcessedInSlices)
{
    auto plugin = started(kGraphProbe, 64);
    const auto sine = corvane::host::generateSignal("sine:1000", 2, 3000, 48000);
    // The effect was told 64 but gets blocks of 1000. Since 1000 is 15 * 64 + 40, the length is no
    // multiple of the announced one, and a sample lost or repeated at a seam breaks the exact
    // comparison.
    expectDelayed(sine, corvane::host::render(*plugin, sine, 1000), kProbeLatency);
}

TEST(GraphInHost, anIdleGraphSilencesEveryOutput)
{
    auto plugin = started(modulePath("corvaneInstrument_8Out"), 64);
    // Filled with 7 so that a channel the effect does not write fails the test. The inputs are not
    // zero either, so sound passed through would show as well.
    std::vector<std::vector<float>> out(16, std::vector<float>(64, 7.0f));
    std::vector<float> left(64, 0.25f);
    std::vector<float> right(64, -0.25f);
    std::vector<float*> outputs;
    for (auto& channel : out)
        outputs.push_back(channel.data());
    float* inputs[2] = {left.data(), right.data()};
    plugin->process(inputs, outputs.data(), 64);
    for (const auto& channel : out)
        EXPECT_EQ(channel, std::vector<float>(64, 0.0f));
}

TEST(GraphInHost, aHostParameterChangeComesBackAsOneAutomationReport)
{
    auto plugin = started(modulePath("corvane"), 64);
    // Names count from 1 while indices count from 0, so 511 is the last valid index.
    EXPECT_EQ(plugin->parameterName(3), "host par. 4");
    EXPECT_EQ(plugin->parameterName(511), "host par. 512");
    plugin->clearCalls();
    plugin->setParameter(3, 0.5f);
    const auto reports = plugin->callsOf(vst2::audioMasterAutomate);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].index, 3);
    EXPECT_EQ(reports[0].opt, 0.5f);
    EXPECT_EQ(plugin->callsOf(vst2::audioMasterBeginEdit).size(), 1u);
    EXPECT_EQ(plugin->callsOf(vst2::audioMasterEndEdit).size(), 1u);
    EXPECT_EQ(plugin->getParameter(3), 0.5f);

    plugin->clearCalls();
    // Index 512 is one past the end: it stores nothing and reports nothing. The NaN for parameter
    // 4 reads back as 0.
    plugin->setParameter(512, 0.5f);
    plugin->setParameter(4, std::nanf(""));
    EXPECT_EQ(plugin->getParameter(512), 0.0f);
    EXPECT_EQ(plugin->getParameter(4), 0.0f);
    EXPECT_EQ(plugin->parameterName(512), "");
    EXPECT_EQ(plugin->callsOf(vst2::audioMasterAutomate).size(), 1u);  // parameter 4 only
}

TEST(GraphInHost, setParameterFromTwoThreadsLosesNoValue)
{
    auto plugin = started(modulePath("corvane"), 64);
    plugin->clearCalls();
    constexpr int kRounds = 200;
    // The two writers get separate ranges, 0 to 49 and 50 to 99, so the final values do not depend
    // on how the threads interleave: the last round writes 200 / 200, exactly 1.
    auto writer = [&](int first) {
        for (int round = 1; round <= kRounds; ++round)
            for (int i = first; i < first + 50; ++i)
                plugin->setParameter(i, static_cast<float>(round) / kRounds);
    };
    std::thread a(writer, 0);
    std::thread b(writer, 50);
    a.join();
    b.join();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(plugin->getParameter(i), 1.0f) << i;
    // Two threads, 50 parameters and 200 rounds make 20000 reports; changes merged or dropped on
    // the way would lower the count.
    EXPECT_EQ(plugin->callsOf(vst2::audioMasterAutomate).size(), static_cast<std::size_t>(2 * 50 * kRounds));
}

TEST(GraphInHost, hostMidiReachesTheGraphAtTheNextBlock)
{
    auto plugin = started(kGraphProbe, 64);
    plugin->clearCalls();
    plugin->sendMidi({{{0x90, 60, 100}, 0}, {{0x80, 60, 0}, 10}, {{0xB0, 7, 90}, 20}});
    EXPECT_TRUE(plugin->callsOf(vst2::audioMasterAutomate).empty());  // nothing before the block
    std::vector<float> silence(64, 0.0f);
    std::vector<float> l(64), r(64);
    float* inputs[2] = {silence.data(), silence.data()};
    float* outputs[2] = {l.data(), r.data()};
    plugin->process(inputs, outputs, 64);
    const auto reports = plugin->callsOf(vst2::audioMasterAutomate);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].index, 9);
    EXPECT_FLOAT_EQ(reports[0].opt, 0.03f);
    // The recorded calls are not cleared in between, so a count that stays at 1 means this block
    // added no report.
    plugin->process(inputs, outputs, 64);  // the events were handed on once
    EXPECT_EQ(plugin->callsOf(vst2::audioMasterAutomate).size(), 1u);
}

}  // namespace
