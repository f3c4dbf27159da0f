#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "tools/host/HostedPlugin.h"

namespace {

namespace vst2 = platform::vst2;
using corvane::host::HostedPlugin;

struct Build {
    const char* name;
    std::int32_t outputs;
    bool instrument;
    std::int32_t uniqueId;
};

constexpr Build kBuilds[] = {
    {"corvane", 2, false, 0x5F6B656C},
    {"corvaneInstrument", 2, true, 0x5F6B656E},
    {"corvaneInstrument_2Out", 4, true, 0x5F6B6576},
    {"corvaneInstrument_4Out", 8, true, 0x5F6B6586},
    {"corvaneInstrument_8Out", 16, true, 0x5F6B65A6},
};

std::string modulePath(const std::string& name)
{
    return std::string(CORVANE_DIST_DIR) + "/" + name + ".so";
}

TEST(Modules, eachBuildShowsTheHostItsTraits)
{
    for (const auto& build : kBuilds) {
        SCOPED_TRACE(build.name);
        auto plugin = HostedPlugin::load(modulePath(build.name));
        EXPECT_EQ(plugin->uniqueId(), build.uniqueId);
        EXPECT_EQ(plugin->numInputs(), 2);
        EXPECT_EQ(plugin->numOutputs(), build.outputs);
        EXPECT_EQ(plugin->hasFlag(vst2::effFlagsIsSynth), build.instrument);
        EXPECT_EQ(plugin->numParameters(), 512);
        EXPECT_EQ(plugin->numPrograms(), 0);
        EXPECT_TRUE(plugin->hasFlag(vst2::effFlagsCanReplacing));
        EXPECT_TRUE(plugin->hasFlag(vst2::effFlagsProgramChunks));
        EXPECT_EQ(plugin->product(), "Corvane");
        EXPECT_EQ(plugin->vendorVersion(), 1072);
    }
}

TEST(Modules, everyHostParameterCanBeAutomatedAndNothingBeyond)
{
    // A DAW records automation only for parameters the effect says it can automate.
    auto plugin = HostedPlugin::load(modulePath("corvane"));
    plugin->open();
    for (std::int32_t i = 0; i < 512; ++i)
        ASSERT_EQ(plugin->dispatch(vst2::effCanBeAutomated, i), 1) << "parameter " << i;
    EXPECT_EQ(plugin->dispatch(vst2::effCanBeAutomated, 512), 0);
    EXPECT_EQ(plugin->dispatch(vst2::effCanBeAutomated, -1), 0);
}

/// The names of the dynamic symbol table of `path` that nm lists with `filter` (--defined-only,
/// --undefined-only), without their versions.
std::set<std::string> dynamicSymbols(const std::string& path, const std::string& filter)
{
    const std::string command = "nm -D " + filter + " '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::set<std::string> names;
    if (!pipe)
        return names;
    std::array<char, 512> line{};
    while (std::fgets(line.data(), line.size(), pipe.get()) != nullptr) {
        std::string text(line.data());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const auto blank = text.rfind(' ');
        if (blank != std::string::npos)
            names.insert(text.substr(blank + 1, text.find('@', blank) - blank - 1));
    }
    return names;
}

std::set<std::string> exportedSymbols(const std::string& path)
{
    return dynamicSymbols(path, "--defined-only");
}

TEST(Modules, exportOnlyTheTwoEntryPoints)
{
    for (const auto& build : kBuilds)
        EXPECT_EQ(exportedSymbols(modulePath(build.name)), (std::set<std::string>{"VSTPluginMain", "main"})) << build.name;
}

// A host may export Lua functions (or TinyXML's classes) of its own, of another version: the dynamic
// linker would bind any such name a module leaves open to them.
TEST(Modules, leaveNoLuaOrTinyXmlNameToTheDynamicLinker)
{
    for (const auto& build : kBuilds) {
        const auto undefined = dynamicSymbols(modulePath(build.name), "--undefined-only");
        EXPECT_TRUE(undefined.count("dlopen")) << build.name << ": the listing is empty, nm failed";
        for (const auto& name : undefined) {
            EXPECT_FALSE(name.starts_with("lua_") || name.starts_with("luaL_") || name.starts_with("luaopen_"))
                << build.name << " refers to " << name;
            EXPECT_EQ(name.find("TiXml"), std::string::npos) << build.name << " refers to " << name;
        }
    }
}

TEST(Modules, canDoAndPinPropertiesAsAHostSeesThem)
{
    auto plugin = HostedPlugin::load(modulePath("corvaneInstrument_4Out"));
    const std::pair<const char*, std::int32_t> canDo[] = {
        {"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1}, {"sendVstEvents", -1}, {"", -1}, {"offline", -1}};
    for (const auto& [text, answer] : canDo)
        EXPECT_EQ(plugin->canDo(text), answer) << text;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(plugin->inputProperties(i).value().flags, 3);
    EXPECT_FALSE(plugin->inputProperties(2).has_value());
    EXPECT_EQ(plugin->outputProperties(7).value().flags, 3);
    EXPECT_FALSE(plugin->outputProperties(8).has_value());
}

TEST(Modules, anEmptyEventBlockIsTakenAndAMissingOneRefused)
{
    auto plugin = HostedPlugin::load(modulePath("corvane"));
    plugin->open();
    EXPECT_EQ(plugin->sendMidi({}), 1);
    EXPECT_EQ(plugin->dispatch(vst2::effProcessEvents, 0, 0, nullptr), 0);
    EXPECT_EQ(plugin->sendMidi({{{0x90, 60, 100}, 0}}), 1);
}

TEST(Modules, everyBuildAsksTheHostForMidi)
{
    for (const auto& build : kBuilds) {
        auto plugin = HostedPlugin::load(modulePath(build.name));
        EXPECT_GE(plugin->callsOf(vst2::audioMasterWantMidi).size(), 1u) << build.name;
    }
}

void runBlocks(HostedPlugin& plugin, int blocks)
{
    std::vector<std::vector<float>> out(static_cast<std::size_t>(plugin.numOutputs()), std::vector<float>(64, 7.0f));
    std::vector<float> in(64, 0.25f);
    std::vector<float*> outputs;
    for (auto& channel : out)
        outputs.push_back(channel.data());
    float* inputs[2] = {in.data(), in.data()};
    for (int b = 0; b < blocks; ++b)
        plugin.process(inputs, outputs.data(), 64);
    for (const auto& channel : out)
        EXPECT_EQ(channel, std::vector<float>(64, 0.0f));  // no graph yet: silence, never stale buffers
}

TEST(Modules, twoBuildsAndTwoInstancesLiveInOneProcessAndAnswerIndependently)
{
    auto effectA = HostedPlugin::load(modulePath("corvane"));
    auto effectB = HostedPlugin::load(modulePath("corvane"));
    auto instrument = HostedPlugin::load(modulePath("corvaneInstrument_8Out"));
    for (auto* plugin : {effectA.get(), effectB.get(), instrument.get()}) {
        plugin->open();
        plugin->setSampleRate(48000);
        plugin->setBlockSize(64);
        plugin->setActive(true);
        plugin->clearCalls();
    }
    EXPECT_NE(&effectA->effect(), &effectB->effect());
    EXPECT_EQ(instrument->numOutputs(), 16);
    EXPECT_EQ(effectA->numOutputs(), 2);

    // Each instance reports its own parameter changes to its own host. An empty circuit reads no
    // time, so its blocks do not ask the host for it.
    runBlocks(*effectA, 3);
    runBlocks(*instrument, 2);
    effectA->setParameter(3, 0.5f);
    effectA->setParameter(4, 0.5f);
    instrument->setParameter(3, 0.25f);
    EXPECT_EQ(effectA->callsOf(vst2::audioMasterAutomate).size(), 2u);
    EXPECT_EQ(effectB->callsOf(vst2::audioMasterAutomate).size(), 0u);
    EXPECT_EQ(instrument->callsOf(vst2::audioMasterAutomate).size(), 1u);
    EXPECT_EQ(effectA->callsOf(vst2::audioMasterGetTime).size(), 0u);

    // Closing one instance leaves the other of the same module working.
    effectA.reset();
    runBlocks(*effectB, 1);
    effectB->setParameter(3, 0.5f);
    EXPECT_EQ(effectB->callsOf(vst2::audioMasterAutomate).size(), 1u);
    EXPECT_EQ(effectB->getParameter(3), 0.5f);
    EXPECT_EQ(effectB->uniqueId(), 0x5F6B656C);
}

vst2::VstIntPtr refusingHost(vst2::AEffect*, vst2::VstInt32, vst2::VstInt32, vst2::VstIntPtr, void*, float)
{
    return 0;
}

TEST(Modules, bothEntryPointsCreateAnEffectAndRefuseAHostWithoutVersion)
{
    void* library = dlopen(modulePath("corvane").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    for (const char* name : {"VSTPluginMain", "main"}) {
        auto entry = reinterpret_cast<vst2::PluginEntryProc>(dlsym(library, name));
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry(&refusingHost), nullptr) << name;
    }
    dlclose(library);

    // Through `main` a host gets the same effect as through VSTPluginMain.
    auto plugin = HostedPlugin::load(modulePath("corvaneInstrument"), "main");
    EXPECT_EQ(plugin->uniqueId(), 0x5F6B656E);
    EXPECT_EQ(plugin->numOutputs(), 2);
}

TEST(Modules, aStartUpFailureGivesTheHostNoEffect)
{
    // A module whose settings file is a regular file that cannot be read refuses to start: the
    // process's own memory from address 0, which fails every read, even one a superuser makes (a
    // folder or a FIFO in its place is no settings file at all: those start with the defaults).
    const auto folder = std::filesystem::temp_directory_path() / ("corvane-startup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink("/proc/self/mem", folder / "corvane.conf");
    std::filesystem::copy_file(modulePath("corvane"), folder / "corvane.so");
    try {
        HostedPlugin::load((folder / "corvane.so").string());
        ADD_FAILURE() << "an effect was created";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("gave no effect"), std::string::npos) << error.what();
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
