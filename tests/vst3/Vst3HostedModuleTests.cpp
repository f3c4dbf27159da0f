// VST 3 bundles inside the real module: chunks written by corvane-demo-circuit --plugin, loaded into
// corvane.so by corvane-host.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/host/AudioFiles.h"
#include "vst3/Vst3Rig.h"
#include "support/ProgramRun.h"

namespace {

using namespace corvane::test;
using corvane::host::readAudioFile;
namespace fs = std::filesystem;

// Seven of the eight tests here load this module; the instrument-in-instrument test builds the
// path of corvaneInstrument.so for itself.
const std::string kCorvane = std::string(CORVANE_DIST_DIR) + "/corvane.so";

// An empty vector, or a `from` at or past the end, gives 0, the same answer as real silence. So a
// test that expects 0 needs another check that audio was rendered at all.
float peak(const std::vector<float>& samples, std::size_t from = 0)
{
    float result = 0.0f;
    for (std::size_t i = from; i < samples.size(); ++i)
        result = std::max(result, std::abs(samples[i]));
    return result;
}

// Nothing is hosted in the test process: each test runs one program to write a chunk, others to
// load it, then reads the files they leave in `folder`. The exit status is checked before a file
// is read, because names such as out.wav or once.bin say nothing of which run wrote them.
class Vst3HostedModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's files.
        // Tests within one process reuse the path, which works because TearDown empties it.
        folder = fs::temp_directory_path() / ("corvane-vst3-hosted-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string file(const std::string& name) const { return (folder / name).string(); }

    // Returns the path even when the program failed: a fatal gtest assertion can't be used in a
    // function that returns a value. The failure is recorded here, and the caller goes on to load
    // whatever is there.
    std::string chunkWith(const std::string& plugin, const std::string& name)
    {
        const auto run = runProgram(CORVANE_DEMO_PROGRAM, "--plugin " + plugin + " " + file(name));
        EXPECT_EQ(run.status, 0) << run.output;
        // Looked for besides the exit status, since a run can end with 0 and still have logged a
        // failed load.
        EXPECT_EQ(run.output.find("Err "), std::string::npos) << "a module that loaded was logged as failed: " << run.output;
        return file(name);
    }

    fs::path folder;
};

TEST_F(Vst3HostedModule, theGainBundleHalvesTheSine)
{
    const auto chunk = chunkWith(testBundle("gain"), "gain.bin");
    const auto run = runProgram(CORVANE_HOST_PROGRAM, "process " + kCorvane + " --load " + chunk +
                                                          " --signal sine:440 --seconds 0.5 --out " + file("out.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto audio = readAudioFile(file("out.wav"));
    // Fatal, because indexing channels[1] below would be undefined with fewer than two channels.
    ASSERT_EQ(audio.channels.size(), 2u);
    // The host's sine has the peak 0.5 (see tools/host); the bundle's gain is 0.5.
    EXPECT_NEAR(peak(audio.channels[0], 4096), 0.25f, 0.01f);
    EXPECT_NEAR(peak(audio.channels[1], 4096), 0.25f, 0.01f);
}

TEST_F(Vst3HostedModule, aHostNoteSoundsThroughTheInstrument)
{
    const auto chunk = chunkWith(testBundle("synth"), "synth.bin");
    const std::string common = " --signal silence --seconds 0.3 --out ";
    auto run = runProgram(CORVANE_HOST_PROGRAM, "process " + kCorvane + " --load " + chunk + " --midi 90,45,7f@0" +
                                                    common + file("note.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    // The same chunk without the note is the control: its peak must be exactly 0, so the 0.5 of
    // the first run comes from the note and not from the instrument sounding by itself.
    run = runProgram(CORVANE_HOST_PROGRAM, "process " + kCorvane + " --load " + chunk + common + file("quiet.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto note = readAudioFile(file("note.wav"));
    const auto quiet = readAudioFile(file("quiet.wav"));
    ASSERT_EQ(note.channels.size(), 2u);
    EXPECT_NEAR(peak(note.channels[0]), 0.5f, 0.02f) << "the note does not sound at the instrument's volume";
    EXPECT_NEAR(peak(note.channels[1]), 0.5f, 0.02f);
    EXPECT_EQ(peak(quiet.channels[0]), 0.0f);
}

TEST_F(Vst3HostedModule, savedLoadedAndSavedAgainGivesTheSameTextAndState)
{
    // The element type is std::string, not the literals' const char*, so that `bundle + ".bin"`
    // concatenates.
    for (const std::string bundle : {"gain", "synth", "brokenNoController"}) {
        const auto chunk = chunkWith(testBundle(bundle), bundle + ".bin");
        auto run = runProgram(CORVANE_HOST_PROGRAM, "chunk " + kCorvane + " --load " + chunk + " --save " + file("once.bin"));
        ASSERT_EQ(run.status, 0) << run.output;
        run = runProgram(CORVANE_HOST_PROGRAM, "chunk " + kCorvane + " --load " + file("once.bin") + " --save " + file("twice.bin"));
        ASSERT_EQ(run.status, 0) << run.output;
        const auto once = readFile(file("once.bin"));
        // Comparing with the chunk as first written catches a change made by the first load and
        // save; comparing twice.bin with once.bin catches one that only shows on a second round.
        EXPECT_EQ(once, readFile(chunk)) << bundle;
        EXPECT_EQ(readFile(file("twice.bin")), once) << bundle;
    }
}

/// The first frame from `from` on whose sample stands out of silence.
std::size_t firstSound(const std::vector<float>& samples, std::size_t from = 0)
{
    // The threshold of 0.01 passes over tiny residue. When nothing stands out the result is the
    // length, which no caller takes for a valid start, so silence fails their checks.
    for (std::size_t i = from; i < samples.size(); ++i)
        if (std::abs(samples[i]) > 0.01f)
            return i;
    return samples.size();
}

TEST_F(Vst3HostedModule, theHostsTempoSetsATempoSyncedDelay)
{
    const auto chunk = chunkWith(testBundle("strict") + "@436F7276537472696374000000000003", "delay.bin");
    // Both times are four beats: at 150 BPM a beat is 0.4 s, giving 1.6 s, and at 120 BPM it is
    // 0.5 s, giving 2.0 s. Two tempos are needed to show that the delay follows the host and isn't
    // fixed. Both echoes fall inside the 2.5 s rendered.
    for (const auto& [tempo, seconds] : {std::pair<std::string, double>{"150", 1.6}, {"120", 2.0}}) {
        const auto run = runProgram(CORVANE_HOST_PROGRAM, "process " + kCorvane + " --load " + chunk + " --tempo " + tempo +
                                                              " --signal impulse --seconds 2.5 --out " + file("delay.wav"));
        ASSERT_EQ(run.status, 0) << run.output;
        const auto audio = readAudioFile(file("delay.wav"));
        ASSERT_EQ(audio.channels.size(), 2u);
        // The match is to the frame: 1.6 s is frame 70560 and 2.0 s is frame 88200, with 0.5 added
        // so the cast rounds instead of cutting off. The search starts at frame 0, so an undelayed
        // impulse in the output would fail it too.
        EXPECT_EQ(firstSound(audio.channels[0]), static_cast<std::size_t>(seconds * 44100.0 + 0.5)) << tempo << " BPM";
    }
}

TEST_F(Vst3HostedModule, anInstrumentBundleInsideTheInstrumentModuleSoundsForNotesInLaterBlocks)
{
    const std::string instrument = std::string(CORVANE_DIST_DIR) + "/corvaneInstrument.so";
    const auto chunk = chunkWith(testBundle("strict") + "@436F7276537472696374000000000001", "strict.bin");
    // 200 blocks of 512: notes at block 0, 40 and 120, each released 10 blocks later.
    std::string midi;
    // Event positions are frames from the start of the rendering, not offsets in a block: block 40
    // gives a note-on at 20480 and its release at block 50, frame 25600.
    for (const int block : {0, 40, 120})
        midi += " --midi 90,3c,64@" + std::to_string(block * 512) + " --midi 80,3c,00@" + std::to_string((block + 10) * 512);
    const auto run = runProgram(CORVANE_HOST_PROGRAM, "process " + instrument + " --load " + chunk + midi +
                                                          " --signal silence --seconds " + std::to_string(200 * 512 / 44100.0) +
                                                          " --out " + file("notes.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto audio = readAudioFile(file("notes.wav"));
    ASSERT_FALSE(audio.channels.empty());
    const auto& left = audio.channels[0];
    for (const int block : {0, 40, 120}) {
        const auto start = static_cast<std::size_t>(block * 512);
        // Each note has 2048 frames, four blocks, to be heard. A tail of the first note would also
        // satisfy this for the second, so the silence check below is needed to give it meaning.
        EXPECT_LT(firstSound(left, start), start + 2048) << "the note of block " << block << " does not sound";
    }
    // The first note is released at block 10. The span from block 25 to block 40 leaves it 15
    // blocks to die away and ends just before the second note starts.
    EXPECT_EQ(peak(std::vector<float>(left.begin() + 25 * 512, left.begin() + 40 * 512)), 0.0f) << "a released note sounds on";
}

TEST_F(Vst3HostedModule, aMiddlePluginRefusingItsStateLeavesTheOthersSoundingAndItsStateStored)
{
    // Three plug-ins in one chunk, with the refusing one in the middle, so a load that stopped at
    // the refusal would lose the last one, which makes the sound checked below.
    const auto chunk = [&] {
        const auto run = runProgram(CORVANE_DEMO_PROGRAM, "--plugin " + testBundle("gain") + " --plugin " +
                                                              testBundle("strictRefusesState") + "@436F7276537472696374000000000001" +
                                                              " --plugin " + testBundle("strict") + "@436F7276537472696374000000000001 " +
                                                              file("three.bin"));
        EXPECT_EQ(run.status, 0) << run.output;
        return file("three.bin");
    }();
    auto run = runProgram(CORVANE_HOST_PROGRAM, "process " + kCorvane + " --load " + chunk + " --midi 90,45,7f@0" +
                                                    " --signal silence --seconds 0.3 --save " + file("again.bin") + " --out " +
                                                    file("three.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("answer 0"), std::string::npos) << "the chunk was refused: " << run.output;
    const auto audio = readAudioFile(file("three.wav"));
    ASSERT_EQ(audio.channels.size(), 2u);
    EXPECT_NEAR(peak(audio.channels[0]), 0.5f, 0.02f) << "the last instrument does not sound";
    // Equality of the whole files covers the refused state as well: it has to be kept as stored
    // and written back byte for byte.
    EXPECT_EQ(readFile(file("again.bin")), readFile(chunk)) << "the refused node's stored state was not saved again";
}

/// The first frame at which two renderings differ; the length when they do not.
std::size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    // Only the common length is compared, so a longer rendering with the same beginning counts as
    // equal. Where lengths matter the caller checks them first.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (std::abs(a[i] - b[i]) > 1e-6f)
            return i;
    return std::min(a.size(), b.size());
}

TEST_F(Vst3HostedModule, theProcessorsPatchSurvivesItsControllersDefaultsInProcessAndBridged)
{
    // The patch bundle's processor holds Level 0.3, its controller starts at 1.0: the host's sine
    // (peak 0.5) comes out at 0.15, saved, loaded again and played, in process and in the bridge.
    const auto chunk = chunkWith(testBundle("patch"), "patch.bin");
    // The `env` prefix sets the variable for the host program alone and leaves this test's own
    // environment as it was. Its trailing space separates it from the program's path.
    for (const std::string& environment : {std::string(), "env CORVANE_BRIDGE_MODULES=" + testBundle("patch") + " "}) {
        SCOPED_TRACE(environment.empty() ? "in process" : "bridged");
        // The first pass plays the demo program's chunk and the second plays what the first saved,
        // so a patch lost on saving shows as a wrong peak in "again". Had the controller's 1.0
        // won, the peak would be 0.5.
        std::string loaded = chunk;
        for (const std::string pass : {"first", "again"}) {
            const auto run = runCommand(environment + CORVANE_HOST_PROGRAM + " process " + kCorvane + " --load " + loaded +
                                        " --signal sine:440 --seconds 0.5 --save " + file(pass + ".bin") + " --out " +
                                        file(pass + ".wav"));
            ASSERT_EQ(run.status, 0) << run.output;
            const auto audio = readAudioFile(file(pass + ".wav"));
            ASSERT_EQ(audio.channels.size(), 2u);
            EXPECT_NEAR(peak(audio.channels[0], 4096), 0.15f, 0.005f) << pass;
            loaded = file(pass + ".bin");
        }
        EXPECT_EQ(readFile(file("again.bin")), readFile(file("first.bin"))) << "a save after blocks changed the state";
    }
}

TEST_F(Vst3HostedModule, aPitchBendMovesTheMappedParameterFromItsFrame)
{
    const auto chunk = chunkWith(testBundle("patch"), "patch.bin");
    // A rendering without channels comes back as an empty vector, which the size and peak
    // assertions below turn into a failure.
    auto render = [&](const std::string& options, const std::string& name) {
        const auto run = runProgram(CORVANE_HOST_PROGRAM, "process " + kCorvane + " --load " + chunk + options +
                                                              " --seconds 0.2 --out " + file(name));
        EXPECT_EQ(run.status, 0) << run.output;
        const auto audio = readAudioFile(file(name));
        return audio.channels.empty() ? std::vector<float>() : audio.channels[0];
    };
    // The effect path: the bend's gain (1.5 at full bend) from frame 1000, inside the second block.
    const auto plain = render(" --signal sine:440", "plain.wav");
    const auto bent = render(" --signal sine:440 --midi e0,7f,7f@1000", "bent.wav");
    ASSERT_EQ(plain.size(), bent.size());
    ASSERT_GT(plain.size(), 2000u);
    // An exact frame is asked for: a bend applied from the start of its block would make the
    // renderings differ before 1000, and one held until the next block would do so after it.
    EXPECT_EQ(firstDifference(plain, bent), 1000u);
    EXPECT_NEAR(bent[1500], 1.5f * plain[1500], 1e-5f);
    // A note, and the same note bent two semitones up from frame 3000.
    const auto note = render(" --signal silence --midi 90,45,7f@0", "note.wav");
    const auto noteBent = render(" --signal silence --midi 90,45,7f@0 --midi e0,7f,7f@3000", "noteBent.wav");
    ASSERT_GT(peak(note), 0.2f) << "the note does not sound";
    const auto from = firstDifference(note, noteBent);
    EXPECT_GE(from, 3000u);
    // One frame of leeway: an oscillator that changes its step at frame 3000 can still give the
    // same sample there and differ only from 3001 on. If the bend had no effect, `from` would be
    // the length and fail here.
    EXPECT_LE(from, 3001u) << "a bend at frame 3000 changed the note from frame " << from;
}

}  // namespace
