// i386 modules from this x86-64 process: the factory sends them to Corvane.bridge32 (one process for
// all of them, beside Corvane.bridge), where they sound as their x86-64 build does; the scan stores
// them as bridged; without the program the error names it. Where the i386 sub-build was left out,
// the tests that need its programs skip with the reason configure gave.

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>
#include <thread>

#include "bridge/BridgeTestSupport.h"
#include "processing/hosting/APluginImpl.h"
#include "processing/hosting/ModuleFiles.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "processing/interprocess/PluginSession.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/BridgedPlugin.h"
#include "processing/pluginTypes/PluginFactory.h"
#include "support/FakeHostInfo.h"
#include "support/ProgramRun.h"
#include "support/SessionRegions.h"
#include "tools/host/AudioFiles.h"

namespace {

namespace fs = std::filesystem;
using corvane::test::waitFor;
using kel::processing::APluginImpl;
using kel::processing::BridgedPlugin;
using kel::processing::PluginFactory;
using kel::processing::interprocess::BridgeKind;
using kel::processing::interprocess::BridgeSessionManager;

const std::string kPlugins = CORVANE_TEST_PLUGIN_DIR;
const std::string kPlugins32 = CORVANE_I386_TEST_PLUGIN_DIR;
const std::string kEq = "/usr/lib/vst/3BandEQ-vst.so";
constexpr int kBlock = 512;

BridgeSessionManager& manager() { return BridgeSessionManager::Instance(); }

/// The program file a process runs.
std::string programOf(int pid)
{
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

void endBridge(BridgeKind kind)
{
    const int pid = manager().getBridgePid(kind);
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        EXPECT_TRUE(waitFor([kind] { return manager().getBridgePid(kind) == 0; })) << "bridge " << pid << " not reaped";
    }
}

/// Runs `blocks` blocks of `frames` of a 440 Hz sine through a 2-in/2-out plug-in; both outputs, one
/// after the other, block by block.
std::vector<float> run(APluginImpl& plugin, int blocks, int frames)
{
    const auto n = static_cast<std::size_t>(frames);
    std::vector<float> left(n), right(n), outL(n), outR(n), all;
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < frames; ++i) {
            left[std::size_t(i)] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * float(b * frames + i) / 48000.0f);
            right[std::size_t(i)] = -0.25f * left[std::size_t(i)];
        }
        float* in[2] = {left.data(), right.data()};
        float* out[2] = {outL.data(), outR.data()};
        plugin.process(in, out, frames);
        all.insert(all.end(), outL.begin(), outL.end());
        all.insert(all.end(), outR.begin(), outR.end());
    }
    return all;
}

void start(APluginImpl& plugin)
{
    plugin.open();
    plugin.setAudioConfig();
    plugin.getNumInputs();
    plugin.getNumOutputs();
    plugin.resume();
}

/// The starting and stopping of both bridges around every test; the i386 programs' own tests skip
/// where they were not built.
class Bridge32 : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_shared<corvane::test::FakeHostInfo>(48000.0f, kBlock);
        regionsBefore = corvane::test::sessionRegions();
        manager().setProgramPath(CORVANE_BRIDGE_PROGRAM, BridgeKind::kNative);
        manager().setProgramPath(CORVANE_BRIDGE32_PROGRAM, BridgeKind::kI386);
    }
    void TearDown() override
    {
        endBridge(BridgeKind::kI386);
        endBridge(BridgeKind::kNative);
        ::unsetenv("CORVANE_BRIDGE_MODULES");
        manager().setProgramPath({}, BridgeKind::kNative);
        manager().setProgramPath({}, BridgeKind::kI386);
        corvane::test::RegionsLeft left(regionsBefore);
        EXPECT_TRUE(waitFor([&left] { return left.gone(); })) << "regions left in /dev/shm: " << left.names();
    }
    static bool skipWithoutBridge32()
    {
        return CORVANE_BRIDGE32_BUILT == 0;
    }
    std::shared_ptr<APluginImpl> make(const std::string& location, PluginFactory::ParameterList& parameters)
    {
        return PluginFactory::instance().create(host, &parameters, location, 0);
    }

    std::shared_ptr<corvane::test::FakeHostInfo> host;
    std::set<std::string> regionsBefore;
};

#define SKIP_WITHOUT_BRIDGE32()                                                        \
    do {                                                                               \
        if (skipWithoutBridge32())                                                     \
            GTEST_SKIP() << "Corvane.bridge32 left out: " << CORVANE_BRIDGE32_REASON; \
    } while (false)

TEST_F(Bridge32, anI386EffectRunsInOneBridge32ProcessAndSoundsAsItsX8664Build)
{
    SKIP_WITHOUT_BRIDGE32();
    const std::string effect32 = kPlugins32 + "/hostingTest.so";
    ASSERT_EQ(processing::moduleArchitectureOf(effect32), processing::ModuleArchitecture::kI386);
    PluginFactory::ParameterList directParameters, bridgedParameters, secondParameters;
    auto direct = make(kPlugins + "/hostingTest.so", directParameters);
    auto bridged = make(effect32, bridgedParameters);
    ASSERT_FALSE(direct->isBridged());
    ASSERT_TRUE(bridged->isBridged());

    // The i386 program runs it, and only that program was started.
    const int pid = manager().getBridgePid(BridgeKind::kI386);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(fs::path(programOf(pid)).filename(), "Corvane.bridge32");
    EXPECT_EQ(processing::moduleArchitectureOf(programOf(pid)), processing::ModuleArchitecture::kI386);
    EXPECT_EQ(manager().getBridgePid(BridgeKind::kNative), 0);

    // What the plug-in says of itself comes from the bridge.
    const auto info = bridged->getPluginInfo();
    EXPECT_EQ(info.name, "Hosting Test");
    EXPECT_EQ(info.vendor, "Corvane Tests");
    EXPECT_EQ(info.plugin_type, 1);
    EXPECT_EQ(info.is_synth, 0);

    start(*direct);
    start(*bridged);
    ASSERT_EQ(bridged->getNumOutputs(), 2);
    ASSERT_GE(bridgedParameters.size(), 2u);
    // A gain that is no power of two, so that the samples differ from the input's in every bit.
    directParameters[0]->setValue(0.7f);
    bridgedParameters[0]->setValue(0.7f);
    for (const int frames : {64, kBlock}) {
        const auto expected = run(*direct, 6, frames);
        const auto got = run(*bridged, 6, frames);
        EXPECT_EQ(got, expected) << frames << " frames: " << bridged->getErrorText();
    }

    // A second i386 plug-in shares that process.
    auto second = make(effect32, secondParameters);
    EXPECT_EQ(manager().getBridgePid(BridgeKind::kI386), pid);
    second.reset();
    bridged->suspend();
    bridged->close();
    direct->close();
}

TEST_F(Bridge32, bothBridgesRunAtOnceAndEndEachOnItsOwn)
{
    SKIP_WITHOUT_BRIDGE32();
    if (!fs::exists(kEq))
        GTEST_SKIP() << "dpf-plugins-vst not installed";
    // The test hook sends the equalizer to the native bridge; the i386 effect goes by its file.
    ::setenv("CORVANE_BRIDGE_MODULES", kEq.c_str(), 1);
    PluginFactory::ParameterList eqParameters, effectParameters;
    auto eq = make(kEq, eqParameters);
    auto effect = make(kPlugins32 + "/hostingTest.so", effectParameters);
    start(*eq);
    start(*effect);
    const int native = manager().getBridgePid(BridgeKind::kNative);
    const int i386 = manager().getBridgePid(BridgeKind::kI386);
    ASSERT_GT(native, 0);
    ASSERT_GT(i386, 0);
    EXPECT_EQ(fs::path(programOf(native)).filename(), "Corvane.bridge");
    EXPECT_EQ(fs::path(programOf(i386)).filename(), "Corvane.bridge32");
    const auto eqBefore = run(*eq, 2, kBlock);
    const auto effectOut = run(*effect, 2, kBlock);
    EXPECT_GT(*std::max_element(eqBefore.begin(), eqBefore.end()), 0.01f);
    EXPECT_GT(*std::max_element(effectOut.begin(), effectOut.end()), 0.01f);

    // The i386 bridge dies: its plug-in falls silent and names the end; the equalizer plays on.
    ::kill(i386, SIGKILL);
    ASSERT_TRUE(waitFor([] { return manager().getBridgePid(BridgeKind::kI386) == 0; })) << "the end was not seen";
    EXPECT_EQ(manager().getBridgePid(BridgeKind::kNative), native);
    const auto silent = run(*effect, 1, kBlock);
    EXPECT_EQ(*std::max_element(silent.begin(), silent.end()), 0.0f);
    EXPECT_EQ(effect->getErrorText(), "bridge program ended: signal 9");
    const auto eqAfter = run(*eq, 2, kBlock);
    EXPECT_GT(*std::max_element(eqAfter.begin(), eqAfter.end()), 0.01f);
    EXPECT_TRUE(eq->getErrorText().empty()) << eq->getErrorText();
    effect.reset();
    eq->suspend();
    eq->close();
}

TEST_F(Bridge32, parametersAndStateKeepTheirStoredFloatsAcrossTheI386Bridge)
{
    SKIP_WITHOUT_BRIDGE32();
    const std::string effect32 = kPlugins32 + "/hostingTest.so";
    PluginFactory::ParameterList parameters, restoredParameters;
    auto bridged = make(effect32, parameters);
    start(*bridged);
    ASSERT_GE(parameters.size(), 2u);
    // Neither value is exact in binary: read back with more precision than a float, they would differ.
    parameters[0]->setValue(0.3f);
    parameters[1]->setValue(0.1f);
    auto* session = static_cast<BridgedPlugin&>(*bridged).getSession().get();
    auto readBack = [](kel::processing::interprocess::PluginSessionClient& from, int index) {
        auto fresh = processing::parameter::Parameter::create(index);
        fresh->setMinimum(-2147483648.0f);
        fresh->setMaximum(2147483648.0f);
        from.updateParameter(*fresh, index);
        return fresh->getValue();
    };
    EXPECT_EQ(readBack(*session, 0), 0.3f);
    EXPECT_EQ(readBack(*session, 1), 0.1f);

    const auto state = bridged->getState();
    ASSERT_GT(state.size, 0);
    const std::string saved(static_cast<const char*>(state.data), std::size_t(state.size));
    EXPECT_EQ(saved, "p0=0.3;p1=0.1");

    auto restored = make(effect32, restoredParameters);
    start(*restored);
    restored->setState(int(saved.size()), saved.data());
    auto* restoredSession = static_cast<BridgedPlugin&>(*restored).getSession().get();
    EXPECT_EQ(readBack(*restoredSession, 0), 0.3f);
    EXPECT_EQ(readBack(*restoredSession, 1), 0.1f);
    const auto again = restored->getState();
    EXPECT_EQ(std::string(static_cast<const char*>(again.data), std::size_t(again.size)), saved);
    restored->close();
    bridged->close();
}

TEST_F(Bridge32, anI386OnlyVst3BundleRunsInBridge32)
{
    SKIP_WITHOUT_BRIDGE32();
    const std::string bundle32 = kPlugins32 + "/gain.vst3";
    ASSERT_TRUE(fs::exists(bundle32 + "/Contents/i386-linux/gain.so"));
    PluginFactory::ParameterList directParameters, bridgedParameters;
    auto direct = make(kPlugins + "/gain.vst3", directParameters);
    auto bridged = make(bundle32, bridgedParameters);
    ASSERT_FALSE(direct->isBridged());
    ASSERT_TRUE(bridged->isBridged());
    EXPECT_GT(manager().getBridgePid(BridgeKind::kI386), 0);
    EXPECT_EQ(manager().getBridgePid(BridgeKind::kNative), 0);
    EXPECT_EQ(bridged->getPluginInfo().plugin_type, 2);
    start(*direct);
    start(*bridged);
    const auto expected = run(*direct, 4, kBlock);
    EXPECT_GT(*std::max_element(expected.begin(), expected.end()), 0.01f);
    EXPECT_EQ(run(*bridged, 4, kBlock), expected) << bridged->getErrorText();
    bridged->close();
    direct->close();
}

TEST_F(Bridge32, scanningStoresAnI386EffectAsBridgedWithItsOwnName)
{
    SKIP_WITHOUT_BRIDGE32();
    const fs::path folder = fs::temp_directory_path() / ("corvane-scan32-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "plugins");
    fs::create_directories(folder / "base");
    fs::copy_file(kPlugins32 + "/hostingTest.so", folder / "plugins" / "old.so");
    const auto scan = corvane::test::runCommand(std::string(CORVANE_SCAN_PROGRAM) + " --base " + (folder / "base").string() +
                                                " --bridges " + fs::path(CORVANE_BRIDGE32_PROGRAM).parent_path().string() +
                                                " " + (folder / "plugins").string());
    ASSERT_EQ(scan.status, 0) << scan.output;
    EXPECT_NE(scan.output.find("succeeded 1 failed 0"), std::string::npos) << scan.output;

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((folder / "base" / "corvane_plugin_db_dump").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT location, name, plugin_type, is_synth, access FROM plugins", -1, &rows, nullptr),
              SQLITE_OK);
    std::vector<std::tuple<std::string, std::string, int, int, int>> found;
    while (sqlite3_step(rows) == SQLITE_ROW)
        found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)),
                           reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)), sqlite3_column_int(rows, 2),
                           sqlite3_column_int(rows, 3), sqlite3_column_int(rows, 4));
    sqlite3_finalize(rows);
    sqlite3_close(db);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(std::get<0>(found[0]), (folder / "plugins" / "old.so").string());
    EXPECT_EQ(std::get<1>(found[0]), "Hosting Test");
    EXPECT_EQ(std::get<2>(found[0]), 1);
    EXPECT_EQ(std::get<3>(found[0]), 0);
    EXPECT_EQ(std::get<4>(found[0]), 1) << "stored as failed";
    fs::remove_all(folder);
}

TEST_F(Bridge32, anI386EffectInACircuitChunkSoundsAsItsX8664BuildInsideCorvaneSo)
{
    SKIP_WITHOUT_BRIDGE32();
    // One chunk, one location: first the x86-64 build lies there (in process), then the i386 one
    // (corvane.so sends it to the Corvane.bridge32 beside itself).
    const fs::path folder = fs::temp_directory_path() / ("corvane-chunk32-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto file = [&folder](const std::string& name) { return (folder / name).string(); };
    const std::string effect = file("effect.so");
    fs::copy_file(kPlugins + "/hostingTest.so", effect);
    auto made = corvane::test::runCommand(std::string(CORVANE_DEMO_PROGRAM) + " --plugin " + effect + " " + file("c.bin"));
    ASSERT_EQ(made.status, 0) << made.output;
    const std::string corvane = std::string(CORVANE_DIST_DIR) + "/corvane.so";
    const std::string render = std::string(CORVANE_HOST_PROGRAM) + " process " + corvane + " --load " + file("c.bin") +
                               " --signal noise --seconds 0.5 --out ";
    auto run = corvane::test::runCommand(render + file("native.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto native = corvane::host::readAudioFile(file("native.wav"));
    ASSERT_EQ(native.channels.size(), 2u);

    fs::copy_file(kPlugins32 + "/hostingTest.so", effect, fs::copy_options::overwrite_existing);
    // A bridge that misses a block's period gives that block silent by design, which a machine busy
    // with other work causes now and then: a result unlike the expected one is rendered again.
    corvane::host::AudioBuffer bridged;
    for (int attempt = 0; attempt < 3 && bridged.channels != native.channels; ++attempt) {
        run = corvane::test::runCommand(render + file("i386.wav"));
        ASSERT_EQ(run.status, 0) << run.output;
        bridged = corvane::host::readAudioFile(file("i386.wav"));
    }
    ASSERT_EQ(bridged.channels.size(), 2u);
    EXPECT_EQ(bridged.channels[0], native.channels[0]);
    EXPECT_EQ(bridged.channels[1], native.channels[1]);

    // The state the x86-64 build wrote comes back unchanged from the i386 one, twice.
    run = corvane::test::runCommand(std::string(CORVANE_HOST_PROGRAM) + " chunk " + corvane + " --load " + file("c.bin") +
                                    " --save " + file("once.bin"));
    ASSERT_EQ(run.status, 0) << run.output;
    run = corvane::test::runCommand(std::string(CORVANE_HOST_PROGRAM) + " chunk " + corvane + " --load " +
                                    file("once.bin") + " --save " + file("twice.bin"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytes(file("once.bin")), bytes(file("c.bin")));
    EXPECT_EQ(bytes(file("twice.bin")), bytes(file("once.bin")));
    fs::remove_all(folder);
    // The host's bridges see it gone within a second and remove their regions (checked on tear-down).
    corvane::test::RegionsLeft left(regionsBefore);
    EXPECT_TRUE(waitFor([&left] { return left.gone(); }, std::chrono::seconds(5)))
        << "regions left in /dev/shm: " << left.names();
}

// Needs no i386 build: an i386 ELF header is enough for the factory's choice.
TEST_F(Bridge32, withoutBridge32TheErrorNamesTheMissingProgramAndNothingStarts)
{
    const fs::path folder = fs::temp_directory_path() / ("corvane-nobridge32-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string header(64, '\0');
    header.replace(0, 4, "\x7f" "ELF");
    header[4] = 1;   // 32-bit
    header[5] = 1;   // little-endian
    header[18] = 3;  // i386
    const std::string module = (folder / "old.so").string();
    std::ofstream(module, std::ios::binary) << header;

    const std::string missing = (folder / "Corvane.bridge32").string();
    manager().setProgramPath(missing, BridgeKind::kI386);
    PluginFactory::ParameterList parameters;
    for (int format : {0, 1}) {
        try {
            PluginFactory::instance().create(host, &parameters, module, format);
            ADD_FAILURE() << "format " << format << " made a plug-in";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), missing + " not found.");
        }
    }
    EXPECT_EQ(manager().getBridgePid(BridgeKind::kI386), 0);
    EXPECT_EQ(manager().getBridgePid(BridgeKind::kNative), 0);
    // The module folder's program is the default.
    manager().setProgramPath({}, BridgeKind::kI386);
    EXPECT_EQ(fs::path(manager().getProgramPath(BridgeKind::kI386)).filename(), "Corvane.bridge32");
    EXPECT_EQ(fs::path(manager().getProgramPath(BridgeKind::kNative)).filename(), "Corvane.bridge");
    fs::remove_all(folder);
}

// A program that loads the core from the build's library folder (this test, the tools) finds both
// bridges where the build installs them, beside the modules.
TEST_F(Bridge32, programsOutsideTheModuleFolderFindTheBridgesBesideTheModules)
{
    SKIP_WITHOUT_BRIDGE32();
    manager().setProgramPath({}, BridgeKind::kNative);
    manager().setProgramPath({}, BridgeKind::kI386);
    const fs::path dist = fs::path(CORVANE_BRIDGE32_PROGRAM).parent_path();
    EXPECT_TRUE(fs::equivalent(manager().getProgramPath(BridgeKind::kI386), dist / "Corvane.bridge32"));
    EXPECT_TRUE(fs::equivalent(manager().getProgramPath(BridgeKind::kNative), dist / "Corvane.bridge"));
    // The demo tool builds a circuit around an i386 plug-in: its bridge starts from there.
    const auto chunk = (fs::temp_directory_path() / ("corvane-i386-" + std::to_string(::getpid()) + ".bin")).string();
    const auto run = corvane::test::runCommand(std::string(CORVANE_DEMO_PROGRAM) + " --plugin " + kPlugins32 +
                                               "/hostingTest.so " + chunk);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("not found"), std::string::npos) << run.output;
    EXPECT_GT(fs::file_size(chunk), 0u);
    fs::remove(chunk);
}

}  // namespace
