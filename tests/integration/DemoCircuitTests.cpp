// The circuits the demo tool builds, loaded into the real module as the demo's bench and host runs
// load them: the host knobs of a session circuit still drive their parameters there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/StateRig.h"
#include "support/ScriptedDialogs.h"
#include "tools/demo/DemoCircuit.h"
#include "tools/host/HostedPlugin.h"

namespace {

using corvane::host::HostedPlugin;
using namespace corvane::test;

TEST(DemoCircuit, theHostKnobsOfASessionCircuitDriveTheirParametersInTheModule)
{
    // Written before any module is loaded: Boost's type registry is shared by this process and the
    // module, and a module that unloads takes entries of the types both registered with it.
    std::string chunk;
    {
        ScriptedDialogs::Scope dialogs;
        FakeHost host;
        auto local = makeStatePlug();
        corvane::demo::buildSessionCircuit(*local, {{"internal.Volume", "internal.Pan"}, 0, "Volume", 1, "Pan"});
        chunk = chunkOf(*local);
    }
    auto module = HostedPlugin::load(std::string(CORVANE_DIST_DIR) + "/corvane.so");
    module->open();
    module->setSampleRate(48000);
    module->setBlockSize(256);
    ASSERT_EQ(module->setChunk({chunk.begin(), chunk.end()}), static_cast<std::intptr_t>(chunk.size()));
    module->setActive(true);
    module->setParameter(0, 0.25f);
    module->setParameter(1, 1.0f);
    std::vector<float> inLeft(256), inRight(256), outLeft(256), outRight(256);
    // Past the fades of both processors (5 ms each).
    for (int b = 0; b < 8; ++b) {
        inLeft.assign(256, 0.5f);
        inRight.assign(256, 0.5f);
        float* inputs[2] = {inLeft.data(), inRight.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        module->process(inputs, outputs, 256);
    }
    // Volume at 0.25 and the pan all to the right: the knobs reached both.
    EXPECT_EQ(outLeft, std::vector<float>(256, 0.0f));
    EXPECT_EQ(outRight, std::vector<float>(256, 0.5f * 0.25f));
}

}  // namespace

#include <filesystem>
#include <fstream>

#include "processing/collection/CrashJournal.h"
#include "support/ProgramRun.h"
#include "tools/host/AudioFiles.h"

namespace {

// A project holding a module that crashes in its entry, played by our host as a user would: the first
// load ends the host (in process, as any such plug-in does), every later load opens with the node
// silent and named in the log, and the rest of the circuit plays.
TEST(DemoCircuit, aProjectWhoseModuleEndedTheHostOpensAtTheNextLoadsAndTheRestPlays)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("corvane-crashing-project-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string module = (folder / "crashing.so").string();
    fs::copy_file(std::string(CORVANE_TEST_PLUGIN_DIR) + "/probe.so", module, fs::copy_options::overwrite_existing);
    std::string chunk;
    {
        ScriptedDialogs::Scope dialogs;
        auto local = makeStatePlug();
        auto controller = local->getModelController();
        auto plugin = controller->createProcessor("kel.processing.vst2x.Plugin('" + module + "')", false);
        controller->connectNodes(controller->getEntry(0), plugin->getInput(0));
        controller->connectNodes(plugin->getOutput(0), controller->getExit(0));
        addVolumeBeside(*local, 0.3f);
        chunk = chunkOf(*local);
    }
    std::ofstream((folder / "project.bin").string(), std::ios::binary) << chunk;
    fs::copy_file(std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostileCrash.so", module, fs::copy_options::overwrite_existing);
    const std::string dist = CORVANE_DIST_DIR;
    const com::CrashJournal journal(dist + "/" + com::CrashJournal::kFileName);
    struct Cleanup {
        const com::CrashJournal& journal;
        std::string module;
        fs::path folder;
        ~Cleanup()
        {
            journal.clear(module);
            fs::remove_all(folder);
        }
    } cleanup{journal, module, folder};
    const auto play = [&](const std::string& out) {
        return corvane::test::runProgram(CORVANE_HOST_PROGRAM, "process " + dist + "/corvane.so --load " + (folder / "project.bin").string() +
                                                                   " --signal sine:440 --seconds 0.2 --out " + (folder / out).string());
    };

    const auto first = play("first.wav");
    EXPECT_NE(first.status, 0) << first.output;
    EXPECT_EQ(first.output.find("processed"), std::string::npos) << "the crashing module did not end the host: " << first.output;
    EXPECT_EQ(journal.whyKeptOut(module), com::CrashJournal::kEndedWhileLoading);

    for (const char* out : {"second.wav", "third.wav"}) {
        SCOPED_TRACE(out);
        const auto run = play(out);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("answer " + std::to_string(chunk.size())), std::string::npos) << run.output;
        const auto sound = corvane::host::readAudioFile((folder / out).string());
        double peak = 0;
        for (float sample : sound.channels.at(0))
            peak = std::max(peak, double(std::abs(sample)));
        EXPECT_NEAR(peak, 0.5 * 0.3, 2e-3) << "the Volume beside the silent node plays";
    }
    std::ifstream log(dist + "/corvane.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(std::string("not loaded: ") + com::CrashJournal::kEndedWhileLoading + "; it stays out of process until a rescan "
                        "finds it sound (" + module + ")"),
              std::string::npos);
}

}  // namespace
