// Hosted plug-ins inside the real module: a chunk from corvane-demo-circuit --plugin loaded into
// corvane.so by corvane-host, compared with the plug-in run alone by the same host.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hosting/HostingRig.h"
#include "support/ProgramRun.h"
#include "tools/host/AudioFiles.h"

namespace {

using namespace corvane::test;
using corvane::host::AudioBuffer;
using corvane::host::readAudioFile;
namespace fs = std::filesystem;

const std::string kCorvane = std::string(CORVANE_DIST_DIR) + "/corvane.so";

// The largest absolute sample, or 0 for an empty channel. The tests need it because two silent
// files would also compare equal.
float peak(const std::vector<float>& samples)
{
    float result = 0.0f;
    for (float sample : samples)
        result = std::max(result, std::abs(sample));
    return result;
}

// Gives each test a folder for its chunks and audio files. The process id in the name keeps test
// programs running side by side apart; tests within one process reuse the name, which works
// because TearDown removes the folder with its contents.
class HostedModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("corvane-hosted-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string file(const std::string& name) const { return (folder / name).string(); }

    /// The chunk of input -> plug-ins -> output, written by the demo program.
    std::string chunkWith(const std::vector<std::string>& plugins, const std::string& name)
    {
        // The order of the list is the order of the options and so of the plug-ins in the circuit;
        // the file to write comes last.
        std::string arguments;
        for (const auto& plugin : plugins)
            arguments += "--plugin " + plugin + " ";
        const auto run = runProgram(CORVANE_DEMO_PROGRAM, arguments + file(name));
        // An ASSERT cannot stand in a function that returns a value, so after a failed run the
        // path is still returned and the test goes on with it.
        EXPECT_EQ(run.status, 0) << run.output;
        return file(name);
    }

    fs::path folder;
};

TEST_F(HostedModuleTest, threeBandEqInsideCorvaneSoundsExactlyAsItDoesAlone)
{
    if (!fs::exists(kThreeBandEq))
        GTEST_SKIP() << "dpf-plugins-vst is not installed";
    const auto chunk = chunkWith({kThreeBandEq}, "eq.bin");
    // Both runs use the same signal and length, so the only difference left is whether the plug-in
    // sits inside Corvane or directly in the host.
    auto run = runProgram(CORVANE_HOST_PROGRAM, "process " + kCorvane + " --load " + chunk +
                                                    " --signal noise --seconds 0.5 --out " + file("inside.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    run = runProgram(CORVANE_HOST_PROGRAM, "process " + kThreeBandEq + " --signal noise --seconds 0.5 --out " + file("alone.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto inside = readAudioFile(file("inside.wav"));
    const auto alone = readAudioFile(file("alone.wav"));
    ASSERT_EQ(inside.channels.size(), 2u);
    ASSERT_EQ(alone.channels.size(), 2u);
    // Checked before the comparison, which silence on both sides would pass as well.
    EXPECT_GT(peak(alone.channels[0]), 0.1f);
    // Compared without a tolerance: a delay of one sample or a slight change of gain on the way
    // through the circuit fails here.
    EXPECT_EQ(inside.channels[0], alone.channels[0]);
    EXPECT_EQ(inside.channels[1], alone.channels[1]);
}

TEST_F(HostedModuleTest, aHostNoteThroughKarsSoundsOnBothSides)
{
    if (!fs::exists(kKars))
        GTEST_SKIP() << "dpf-plugins-vst is not installed";
    const auto chunk = chunkWith({kKars}, "kars.bin");
    // The bytes are hexadecimal: a note-on for key 60 with velocity 100. Sharing the text keeps
    // the note, the silent input and the length equal in both runs, so what sounds comes from the
    // instrument.
    const std::string note = " --midi 90,3c,64@0 --signal silence --seconds 0.5 --out ";
    auto run = runProgram(CORVANE_HOST_PROGRAM, "process " + kCorvane + " --load " + chunk + note + file("inside.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    run = runProgram(CORVANE_HOST_PROGRAM, "process " + kKars + note + file("alone.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto inside = readAudioFile(file("inside.wav"));
    const auto alone = readAudioFile(file("alone.wav"));
    ASSERT_EQ(inside.channels.size(), 2u);
    // Only the first channel of the lone run is used below, so a mono file is enough here, while
    // Corvane's file must have two.
    ASSERT_GE(alone.channels.size(), 1u);
    EXPECT_GT(peak(alone.channels[0]), 0.01f);
    // The mono instrument's one channel comes out on both sides.
    EXPECT_EQ(inside.channels[0], alone.channels[0]);
    EXPECT_EQ(inside.channels[1], alone.channels[0]);
}

TEST_F(HostedModuleTest, savedLoadedAndSavedAgainGivesTheSameText)
{
    // The same plug-in twice, so the text has to keep two nodes with one location apart.
    const auto chunk = chunkWith({testPlugin("hostingTest"), testPlugin("hostingTest")}, "two.bin");
    auto run = runProgram(CORVANE_HOST_PROGRAM, "chunk " + kCorvane + " --load " + chunk + " --save " + file("once.bin"));
    ASSERT_EQ(run.status, 0) << run.output;
    run = runProgram(CORVANE_HOST_PROGRAM, "chunk " + kCorvane + " --load " + file("once.bin") + " --save " + file("twice.bin"));
    ASSERT_EQ(run.status, 0) << run.output;
    // The first comparison shows that the module writes what the demo program wrote, the second
    // that another round of loading and saving changes nothing more.
    EXPECT_EQ(readFile(file("once.bin")), readFile(chunk));
    EXPECT_EQ(readFile(file("twice.bin")), readFile(file("once.bin")));
}

TEST_F(HostedModuleTest, aHostedPluginsRequestReachesTheHostAsCorvanesOwn)
{
    const auto chunk = chunkWith({testPlugin("hostingTest")}, "ask.bin");
    const auto run = runProgram(CORVANE_HOST_PROGRAM, "process " + kCorvane + " --load " + chunk +
                                                          " --signal silence --seconds 0.05 --out " + file("x.wav") + " --calls");
    ASSERT_EQ(run.status, 0) << run.output;
    // The host finds the instance a call belongs to by the record it gave Corvane: a call with the
    // hosted plug-in's own record would not be listed.
    EXPECT_NE(run.output.find("audioMasterGetProductString"), std::string::npos) << run.output;
}

TEST_F(HostedModuleTest, theDemoProgramRefusesAPluginItCannotCreate)
{
    // The message is matched letter for letter below, so a change of its wording in the program
    // has to be made here too.
    const auto run = runProgram(CORVANE_DEMO_PROGRAM, "--plugin /nowhere/thing.txt " + file("bad.bin"));
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("unsupportet pluginformat"), std::string::npos) << run.output;
    // The option without its value must end in an error status as well.
    EXPECT_NE(runProgram(CORVANE_DEMO_PROGRAM, "--plugin").status, 0);
}

TEST_F(HostedModuleTest, aMiddlePluginThatCannotBeMadeOrRefusesItsStateIsSilentInProcessAndBridged)
{
    // gain -> X -> instrument; the instrument's note must sound and the next save must equal the
    // stored chunk, whatever became of X, in this process or in the bridge.
    const std::string synth = std::string(CORVANE_TEST_PLUGIN_DIR) + "/strict.vst3@436F7276537472696374000000000001";
    // Carries the same id after the @ as the instrument; only the bundle differs.
    const std::string refusing =
        std::string(CORVANE_TEST_PLUGIN_DIR) + "/strictRefusesState.vst3@436F7276537472696374000000000001";
    // The bridge list names the bundle alone, without the @ and the id that the plug-in's location
    // carries.
    const std::string refusingBundle = std::string(CORVANE_TEST_PLUGIN_DIR) + "/strictRefusesState.vst3";
    struct Case {
        std::string name;
        std::string middle;
        std::string bridged;  // CORVANE_BRIDGE_MODULES
        // Deletes the file at middle once the chunk exists. It is set only for copies in the
        // test's own folder, since the path is handed to fs::remove as it stands and the shared
        // test plug-ins must survive.
        bool removeBeforeLoading;
    };
    // A bridged case puts the module of its middle plug-in into the bridge list as well. The
    // crashing module appears only bridged, because a crash in its entry inside the host's own
    // process would end the run.
    const Case cases[] = {
        {"vst2 gone", file("gone.so"), "", true},
        {"vst2 not a plug-in", file("text.so"), "", false},
        {"vst3 refusing", refusing, "", false},
        {"bridged vst2 gone", file("gone.so"), file("gone.so"), true},
        {"bridged vst2 not a plug-in", file("text.so"), file("text.so"), false},
        {"bridged vst2 crashing in its entry", file("crash.so"), file("crash.so"), false},
        {"bridged vst3 refusing", refusing, refusingBundle, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts with three working copies, since the demo program refuses a plug-in it
        // cannot create. The round before has left altered files under these names, hence the
        // overwriting.
        fs::copy_file(testPlugin("hostingTest"), file("gone.so"), fs::copy_options::overwrite_existing);
        fs::copy_file(testPlugin("hostingTest"), file("text.so"), fs::copy_options::overwrite_existing);
        fs::copy_file(testPlugin("hostingTest"), file("crash.so"), fs::copy_options::overwrite_existing);
        const std::string env = "env CORVANE_BRIDGE_MODULES=" + c.bridged + " ";
        // The chunk only names the plug-ins: it is made in this process, the bridge comes in at loading.
        auto run = runCommand(std::string(CORVANE_DEMO_PROGRAM) + " --plugin " + std::string(CORVANE_TEST_PLUGIN_DIR) + "/gain.vst3 --plugin " +
                              c.middle + " --plugin " + synth + " " + file("three.bin"));
        // The plug-ins the chunk was made with become a file that is no module and one whose entry crashes.
        fs::remove(file("text.so"));
        std::ofstream(file("text.so")) << "not a module\n";
        fs::remove(file("crash.so"));
        fs::copy_file(CORVANE_CRASH_MODULE, file("crash.so"));
        // Still the demo program's result: the files were exchanged in between, but run is not
        // assigned again until the host starts.
        ASSERT_EQ(run.status, 0) << run.output;
        if (c.removeBeforeLoading)
            fs::remove(c.middle);
        // Plays key 69 at full velocity over a silent input, so a sound at the output has to come
        // from the instrument behind the middle plug-in. The same run also saves the circuit,
        // which shows what became of the node that could not be restored.
        run = runCommand(env + CORVANE_HOST_PROGRAM + " process " + kCorvane + " --load " + file("three.bin") +
                         " --midi 90,45,7f@0 --signal silence --seconds 0.3 --save " + file("again.bin") + " --out " +
                         file("three.wav"));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("answer 0"), std::string::npos) << "the circuit was refused: " << run.output;
        const auto audio = readAudioFile(file("three.wav"));
        ASSERT_EQ(audio.channels.size(), 2u);
        // The peak must lie between 0.48 and 0.52. Silence fails, and so does an instrument
        // sounding at a clearly different level.
        EXPECT_NEAR(peak(audio.channels[0]), 0.5f, 0.02f) << "the rest of the circuit does not sound";
        // Text for text the same, so the middle node's stored location and state must be written
        // back although no working plug-in stands behind them.
        EXPECT_EQ(readFile(file("again.bin")), readFile(file("three.bin"))) << "the stored node was not saved as it was";
    }
}

}  // namespace
