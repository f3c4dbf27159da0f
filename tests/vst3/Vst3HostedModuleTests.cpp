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

const std::string kCorvane = std::string(CORVANE_DIST_DIR) + "/corvane.so";

float peak(const std::vector<float>& samples, std::size_t from = 0)
{
    float result = 0.0f;
    for (std::size_t i = from; i < samples.size(); ++i)
        result = std::max(result, std::abs(samples[i]));
    return result;
}

class Vst3HostedModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("corvane-vst3-hosted-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string file(const std::string& name) const { return (folder / name).string(); }

    std::string chunkWith(const std::string& plugin, const std::string& name)
    {
        const auto run = runProgram(CORVANE_DEMO_PROGRAM, "--plugin " + plugin + " " + file(name));
        EXPECT_EQ(run.status, 0) << run.output;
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
    for (const std::string bundle : {"gain", "synth", "brokenNoController"}) {
        const auto chunk = chunkWith(testBundle(bundle), bundle + ".bin");
        auto run = runProgram(CORVANE_HOST_PROGRAM, "chunk " + kCorvane + " --load " + chunk + " --save " + file("once.bin"));
        ASSERT_EQ(run.status, 0) << run.output;
        run = runProgram(CORVANE_HOST_PROGRAM, "chunk " + kCorvane + " --load " + file("once.bin") + " --save " + file("twice.bin"));
        ASSERT_EQ(run.status, 0) << run.output;
        const auto once = readFile(file("once.bin"));
        EXPECT_EQ(once, readFile(chunk)) << bundle;
        EXPECT_EQ(readFile(file("twice.bin")), once) << bundle;
    }
}

}  // namespace
