// The moved plug-in through the real module: a chunk saved with a plug-in at its old place loads
// into corvane.so, whose collection (the database in the module folder) knows the new place. The
// module runs from a folder of the test's own, so its settings and database are nobody else's.

#include <gtest/gtest.h>

#include "CollectionFixture.h"
#include "MovedCircuit.h"
#include "support/FakeHostInfo.h"
#include "support/ModuleFolder.h"
#include "tools/host/HostedPlugin.h"

namespace corvane::test {
namespace {

std::vector<float> renderModule(corvane::host::HostedPlugin& plugin, int blocks)
{
    std::vector<float> inLeft(256), inRight(256), outLeft(256), outRight(256);
    for (int b = 0; b < blocks; ++b) {
        inLeft.assign(256, 0.5f);
        inRight.assign(256, 0.5f);
        float* inputs[2] = {inLeft.data(), inRight.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        plugin.process(inputs, outputs, 256);
    }
    return outLeft;
}

TEST(MovedPluginModule, AChunkWhosePluginMovedPlaysInTheModule)
{
    ScriptedDialogs::Scope dialogs;
    ScanHelpers helpers;
    FakeHost host;
    const auto folder = makeTempFolder("moved");
    const auto oldLocation = (folder / "old" / "eq.so").string();
    const auto newLocation = (folder / "new" / "eq.so").string();
    fs::create_directories(folder / "old");
    fs::create_directories(folder / "new");
    fs::copy_file("/usr/lib/vst/3BandEQ-vst.so", oldLocation);

    // Written before the module is loaded: the module and this process share Boost's type registry.
    std::string chunk;
    {
        auto original = makeStatePlug();
        buildPluginCircuit(*original, oldLocation, 0.2f);
        chunk = chunkOf(*original);
    }
    fs::rename(oldLocation, newLocation);

    const auto modulePath = makeModuleFolder(folder / "install", CORVANE_DIST_DIR);
    auto& settings = com::Settings::instance();
    const std::string previousBase = settings.getBaseFolder();
    settings.init((folder / "install").string());
    for (const auto& configured : settings.getPluginFolders())
        settings.removePluginFolder(configured);
    settings.addPluginFolder((folder / "new").string());
    settings.setBool("fastScan", false);
    com::PluginCollection::instance()->update(std::make_shared<FakeHostInfo>());

    auto local = makeStatePlug();
    ASSERT_GT(load(*local, chunk), 0);
    const auto expected = render(*local, 8, 0.5f);
    EXPECT_NE(expected.back(), 0.0f);

    auto module = corvane::host::HostedPlugin::load(modulePath.string());
    module->open();
    module->setSampleRate(48000);
    module->setBlockSize(256);
    module->setActive(true);
    ASSERT_EQ(module->setChunk({chunk.begin(), chunk.end()}), static_cast<std::intptr_t>(chunk.size()));
    EXPECT_EQ(renderModule(*module, 8), expected);
    const auto saved = module->getChunk();
    EXPECT_NE(std::string(saved.begin(), saved.end()).find(newLocation), std::string::npos);
    module.reset();
    if (!previousBase.empty())
        settings.init(previousBase);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace corvane::test
