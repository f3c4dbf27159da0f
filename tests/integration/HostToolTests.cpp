/*
 * Drives plug-in modules through the host library and then through the command-line programs, and
 * judges both by what a user could observe. The library tests call the effect directly and compare
 * samples, parameters and recorded host calls. The program tests start a process for each run and
 * look at its exit status, its printed text and the files it leaves. Files in a temporary folder
 * link the runs: a chunk or a WAV written by one becomes the input of the next. Expected levels
 * follow from the sine's amplitude of 0.5 multiplied by the gains in force.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "support/ProgramRun.h"
#include "tools/demo/DemoCircuit.h"
#include "tools/host/AudioFiles.h"
#include "tools/host/HostedPlugin.h"
#include "tools/host/Renderer.h"

namespace {

namespace vst2 = platform::vst2;
using namespace corvane::host;

const std::string kProbe = std::string(CORVANE_TEST_PLUGIN_DIR) + "/probe.so";
// Optional: the MIDI test looks for this file first and skips the part that needs it.
const std::string kKars = "/usr/lib/vst/Kars-vst.so";  // a Debian synth from dpf-plugins-vst

// The rate matches the 44100 at which the tests using this helper generate their signals, and 256
// is the block size they render with.
std::unique_ptr<HostedPlugin> started(const std::string& path)
{
    auto plugin = HostedPlugin::load(path);
    plugin->open();
    plugin->setSampleRate(44100);
    plugin->setBlockSize(256);
    plugin->setActive(true);
    return plugin;
}

// Takes the largest absolute sample over all channels, and 0 for a buffer without samples. A
// result of exactly 0 therefore stands for silence only if the buffer has frames.
double peak(const AudioBuffer& audio)
{
    double value = 0;
    for (const auto& channel : audio.channels)
        for (float sample : channel)
            value = std::max(value, static_cast<double>(std::fabs(sample)));
    return value;
}

// Owns a folder for one test and deletes it with its contents on leaving the scope, also when an
// ASSERT returns early. The process id keeps test processes running side by side apart. Within one
// process the path is the same each time, so two of these must not be alive at once: the first to
// go would delete the other's files.
class TempFolder {
public:
    TempFolder() : m_path(std::filesystem::temp_directory_path() / ("corvane-host-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    // Only joins the path and creates nothing, which is why tests can also use it to name a file
    // that does not exist.
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

TEST(HostedPlugin, loadingSomethingThatIsNoEffectSaysWhy)
{
    EXPECT_THROW(HostedPlugin::load("/nonexistent/module.so"), std::runtime_error);
    try {
        HostedPlugin::load(kProbe, "noSuchEntry");
        // FAIL records the failure and returns from the test; it throws nothing here that the
        // handler below could take for the expected error.
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("noSuchEntry"), std::string::npos);
    }
}

TEST(HostedPlugin, renderRunsBlocksAndTheLastShortOne)
{
    auto plugin = started(kProbe);
    plugin->setParameter(0, 0.25f);  // gain 0.5
    const auto input = generateSignal("sine:1000", 2, 1000, 44100);
    // 1000 frames are three blocks of 256 and a last one of 232. The position checked at the end
    // must be 1000, not the 1024 that four full blocks would give.
    const auto output = render(*plugin, input, 256);
    ASSERT_EQ(output.channels.size(), 2u);
    ASSERT_EQ(output.frames(), 1000u);
    for (std::size_t i = 0; i < 1000; ++i)
        ASSERT_FLOAT_EQ(output.channels[1][i], 0.5f * input.channels[1][i]) << i;
    EXPECT_EQ(plugin->timeInfo().samplePos, 1000);
}

TEST(HostedPlugin, midiReachesTheEffectInTheBlockItFallsInto)
{
    auto plugin = started(kProbe);
    plugin->clearCalls();
    const auto input = generateSignal("silence", 2, 1024, 44100);
    // Frame 600 lies in the third block, which covers 512 to 767, at offset 88. The probe shows
    // the note number as parameter 1, here 64 / 127, and the single automation report shows that
    // the note arrived once.
    render(*plugin, input, 256, {{{0x90, 64, 100}, 600}});
    EXPECT_FLOAT_EQ(plugin->getParameter(1), 64.0f / 127.0f);
    const auto automation = plugin->callsOf(vst2::audioMasterAutomate);
    ASSERT_EQ(automation.size(), 1u);
    EXPECT_EQ(automation[0].index, 1);

    // A foreign synth makes sound only after a note.
    if (!std::filesystem::exists(kKars))
        GTEST_SKIP() << kKars << " is not installed";
    auto kars = started(kKars);
    // The silent render has to come first: it uses the same instance, and a note already played
    // could still be sounding.
    EXPECT_EQ(peak(render(*kars, input, 256)), 0.0);
    EXPECT_GT(peak(render(*kars, input, 256, {{{0x90, 60, 127}, 0}})), 0.01);
}

TEST(HostedPlugin, parametersAndChunksRoundTrip)
{
    auto plugin = started(kProbe);
    EXPECT_EQ(plugin->parameterName(0), "Gain");
    plugin->setParameter(0, 0.75f);
    EXPECT_FLOAT_EQ(plugin->getParameter(0), 0.75f);
    // The display shows the gain, twice the parameter: 0.75 reads as 1.50. The chunk below holds
    // the parameter value itself.
    EXPECT_EQ(plugin->parameterDisplay(0), "1.50");
    const auto chunk = plugin->getChunk();
    EXPECT_EQ(std::string(chunk.begin(), chunk.end()), "gain=0.75;note=0");

    // A second instance that was never given the value, so 0.75 can only come out of the chunk.
    // This probe answers 1 to a chunk it accepts.
    auto other = started(kProbe);
    EXPECT_EQ(other->setChunk(chunk), 1);
    EXPECT_FLOAT_EQ(other->getParameter(0), 0.75f);
}

TEST(HostedPlugin, wavFilesRoundTripThroughLibsndfile)
{
    TempFolder folder;
    // The channels are compared for exact equality after reading, so the file format has to keep
    // each sample unchanged, with no rounding to a coarser one.
    const auto written = generateSignal("noise", 3, 500, 48000);
    writeWavFile(folder.file("noise.wav"), written);
    const auto read = readAudioFile(folder.file("noise.wav"));
    EXPECT_EQ(read.sampleRate, 48000);
    EXPECT_EQ(read.channels, written.channels);
    EXPECT_THROW(readAudioFile(folder.file("missing.wav")), std::runtime_error);
    // An unknown signal name is a wrong argument and has its own exception type, unlike the file
    // that cannot be read.
    EXPECT_THROW(generateSignal("square:100", 1, 10, 44100), std::invalid_argument);
}

// ---- the command-line program ------------------------------------------------------------------

using corvane::test::runProgram;
using Run = corvane::test::ProgramRun;

Run runHost(const std::string& arguments)
{
    return runProgram(CORVANE_HOST_PROGRAM, arguments);
}

TEST(HostProgram, infoShowsWhatAHostSees)
{
    const auto run = runHost("info " + std::string(CORVANE_DIST_DIR) + "/corvaneInstrument_2Out.so --calls");
    ASSERT_EQ(run.status, 0) << run.output;
    // Each fragment may appear anywhere in the output. Those ending in a line break also pin the
    // end of the number, so that "outputs: 4" does not match 40. Outputs count from 0, so with
    // four of them output 3 is the last and output 4 has no properties.
    for (const char* line : {"uniqueId: 0x5F6B6576", "inputs: 2\n", "outputs: 4\n", "instrument: yes", "parameters: 512",
                             "programs: 0\n", "replacing: yes", "programsAreChunks: yes", "product: \"Corvane\"",
                             "vendorVersion: 1072", "canDo \"receiveVstMidiEvent\": 1", "output 3: flags 3",
                             "output 4: none", "host call: audioMasterWantMidi"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

TEST(HostProgram, processWritesTheEffectsOutputAndChunksGoThroughFiles)
{
    TempFolder folder;
    auto run = runHost("process " + kProbe + " --param 0=0.25 --signal sine:440 --seconds 0.5 --out " + folder.file("out.wav") +
                       " --save " + folder.file("state.bin"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto out = readAudioFile(folder.file("out.wav"));
    // Half a second at 44100 Hz is 22050 frames. Parameter 0.25 means a gain of 0.5, which brings
    // the sine's amplitude of 0.5 down to 0.25.
    EXPECT_EQ(out.frames(), 22050u);
    EXPECT_NEAR(peak(out), 0.25, 0.001);

    // The saved state brings the gain back; the file input goes through it.
    run = runHost("process " + kProbe + " --load " + folder.file("state.bin") + " --in " + folder.file("out.wav") +
                  " --out " + folder.file("again.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    // The file already peaks at 0.25, and the restored gain of 0.5 halves it again to 0.125.
    EXPECT_NEAR(peak(readAudioFile(folder.file("again.wav"))), 0.125, 0.001);

    // Automation given with a chunk applies after the chunk, as a host restoring a project does.
    run = runHost("process " + kProbe + " --load " + folder.file("state.bin") + " --param 0=0.5 --signal sine:440 --seconds 0.5 --out " +
                  folder.file("automated.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    // Parameter 0.5 is a gain of 1, so the sine keeps its 0.5. Had the chunk been applied last,
    // its gain of 0.5 would have left a peak of 0.25.
    EXPECT_NEAR(peak(readAudioFile(folder.file("automated.wav"))), 0.5, 0.001);

    run = runHost("process " + kProbe + " --signal wobble --out " + folder.file("x.wav"));
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("unknown signal"), std::string::npos);
}

TEST(HostProgram, theCorvaneModuleRendersSilenceForNow)
{
    TempFolder folder;
    const auto run = runHost("process " + std::string(CORVANE_DIST_DIR) + "/corvane.so --signal sine:440 --seconds 0.2 --out " +
                             folder.file("corvane.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto out = readAudioFile(folder.file("corvane.wav"));
    EXPECT_EQ(out.channels.size(), 2u);
    EXPECT_EQ(peak(out), 0.0);
    EXPECT_NE(run.output.find("the circuit is empty"), std::string::npos) << run.output;

    // A loaded circuit that sounds is not called empty, nor is another module that is silent.
    auto demo = runProgram(CORVANE_DEMO_PROGRAM, folder.file("demo.bin"));
    ASSERT_EQ(demo.status, 0) << demo.output;
    for (const auto& arguments : {std::string(CORVANE_DIST_DIR) + "/corvane.so --load " + folder.file("demo.bin"),
                                  kProbe + " --param 0=0"}) {
        // Both cases overwrite the same WAV file, since only the exit status and the printed text
        // count here.
        const auto other = runHost("process " + arguments + " --seconds 0.2 --out " + folder.file("other.wav"));
        ASSERT_EQ(other.status, 0) << other.output;
        EXPECT_EQ(other.output.find("empty"), std::string::npos) << other.output;
    }
}

TEST(HostProgram, askedForHelpItPrintsTheUsageAndSucceeds)
{
    // Help has to work as an option, as a command of its own and after a command that still lacks
    // its module. The editor command answers with its own usage.
    const struct {
        const char* arguments;
        const char* usage;
    } asked[] = {
        {"--help", "usage: corvane-host COMMAND MODULE"},
        {"-h", "usage: corvane-host COMMAND MODULE"},
        {"help", "usage: corvane-host COMMAND MODULE"},
        {"process --help", "usage: corvane-host COMMAND MODULE"},
        {"editor --help", "usage: corvane-host editor MODULE"},
    };
    for (const auto& c : asked) {
        const auto run = runHost(c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments << ": " << run.output;
        EXPECT_NE(run.output.find(c.usage), std::string::npos) << c.arguments << ": " << run.output;
        // A complaint about a missing module would mean that the arguments were checked before the
        // request for help was noticed.
        EXPECT_EQ(run.output.find("missing"), std::string::npos) << c.arguments << ": " << run.output;
    }
    // Without a command it is still a mistake.
    const auto none = runHost("");
    EXPECT_EQ(none.status, 2) << none.output;
    EXPECT_NE(none.output.find("missing command or module"), std::string::npos) << none.output;
}

// What tools/demo.sh runs: the demo program's chunk loaded into the module weighs the sine by
// the circuit's gains.
TEST(HostProgram, theDemoCircuitsChunkMakesTheModuleSound)
{
    using corvane::demo::kDemoPan;
    using corvane::demo::kDemoVolume;
    TempFolder folder;
    auto run = runProgram(CORVANE_DEMO_PROGRAM, folder.file("demo.bin"));
    ASSERT_EQ(run.status, 0) << run.output;
    // The module answers a loaded chunk with its size in bytes, so the file's size is the number
    // to expect in the output. The line break in the search below keeps a longer number with the
    // same first digits from matching.
    const auto size = std::filesystem::file_size(folder.file("demo.bin"));
    run = runHost("process " + std::string(CORVANE_DIST_DIR) + "/corvane.so --load " + folder.file("demo.bin") +
                  " --signal sine:440 --seconds 0.2 --out " + folder.file("demo.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("answer " + std::to_string(size) + "\n"), std::string::npos) << run.output;
    const auto out = readAudioFile(folder.file("demo.wav"));
    ASSERT_EQ(out.channels.size(), 2u);
    // The sine's amplitude is 0.5; a sample lands within 0.1 % of its crest.
    EXPECT_NEAR(peak({out.sampleRate, {out.channels[0]}}), 0.5 * kDemoVolume * (1.0 - kDemoPan), 1e-3);
    // Pan divides the level linearly: the left channel gets 1 - pan and the right one pan. With a
    // volume of 0.8 and a pan of 0.25, for example, the peaks would be 0.3 and 0.1.
    EXPECT_NEAR(peak({out.sampleRate, {out.channels[1]}}), 0.5 * kDemoVolume * kDemoPan, 1e-3);
}

}  // namespace

namespace {

// A plug-in the demo tool could not load: the chunk still holds its node (as a saved project would),
// the tool names it with its reason and ends with 1; a good one beside it changes nothing of that.
TEST(HostProgram, theDemoToolEndsWithAFailureForANodeWithoutItsPlugin)
{
    TempFolder folder;
    // The path points at the shared object inside the bundle instead of the .vst3 folder, and the
    // tool's message has to tell the user to give the bundle.
    const std::string bare = std::string(CORVANE_TEST_PLUGIN_DIR) + "/gain.vst3/Contents/x86_64-linux/gain.so";
    const struct {
        std::string plugins;
        int status;
        std::string says;
    } cases[] = {
        {"--plugin " + kProbe, 0, "wrote state chunk"},
        {"--plugin " + bare, 1, bare + ": is a VST 3 module (no VSTPluginMain); add its .vst3 bundle"},
        {"--plugin " + kProbe + " --plugin " + folder.file("missing.so"), 1, "could not load " + folder.file("missing.so")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugins);
        // Removes the chunk of the previous case. Otherwise a run that wrote nothing would pass
        // the checks below with the old file; without one, file_size throws.
        std::filesystem::remove(folder.file("chain.bin"));
        const auto run = runProgram(CORVANE_DEMO_PROGRAM, c.plugins + " " + folder.file("chain.bin"));
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        // Compares two truths: the text must appear when the expected status is 1 and must be
        // absent when it is 0.
        EXPECT_EQ(run.output.find("a node failed") != std::string::npos, c.status != 0) << run.output;
        // The chunk loads into the module either way.
        const auto size = std::filesystem::file_size(folder.file("chain.bin"));
        const auto host = runHost("chunk " + std::string(CORVANE_DIST_DIR) + "/corvane.so --load " + folder.file("chain.bin"));
        EXPECT_NE(host.output.find("answer " + std::to_string(size) + "\n"), std::string::npos) << host.output;
    }
}

}  // namespace
