// A circuit stored with a plug-in whose file has since moved: the collection finds the file again
// when the state is read, through the plug-in object's own chunk path.

#include <gtest/gtest.h>

#include "CollectionFixture.h"
#include "MovedCircuit.h"
#include "support/FakeHostInfo.h"

namespace corvane::test {
namespace {

class MovedPlugin : public CollectionTest {
protected:
    FakeHost m_host;
};

TEST_F(MovedPlugin, AChunkWhosePluginMovedLoadsAndPlays)
{
    const auto oldFolder = m_base / "old";
    const auto newFolder = m_base / "new" / "deeper";
    fs::create_directories(oldFolder);
    fs::create_directories(newFolder);
    const auto oldLocation = (oldFolder / "eq.so").string();
    const auto newLocation = (newFolder / "eq-moved.so").string();
    fs::copy_file("/usr/lib/vst/3BandEQ-vst.so", oldLocation);

    std::string chunk;
    std::vector<float> sound;
    {
        auto original = makeStatePlug();
        buildPluginCircuit(*original, oldLocation, 0.2f);  // the low band's gain
        sound = render(*original, 8, 0.5f);
        chunk = chunkOf(*original);
    }
    fs::rename(oldLocation, newLocation);

    // The file is found again once a scan has met it in its new place (by name and id text).
    com::Settings::instance().addPluginFolder((m_base / "new").string());
    collection().update(std::make_shared<FakeHostInfo>());
    ASSERT_EQ(collection().getPlugin(newLocation).name, "3 Band EQ");

    auto copy = makeStatePlug();
    ASSERT_GT(load(*copy, chunk), 0);
    const auto node = pluginsOf(*copy).at(0);
    EXPECT_EQ(node->getPluginInfo().location, newLocation);
    EXPECT_TRUE(node->isProcessingEnabled());
    EXPECT_FLOAT_EQ(node->getParameter(0)->getValue(), 0.2f);
    // The plug-in's filters settle from the restored values: the steady output is the saved one.
    const auto played = render(*copy, 8, 0.5f);
    ASSERT_EQ(played.size(), sound.size());
    EXPECT_NE(sound.back(), 0.0f);
    EXPECT_NEAR(played.back(), sound.back(), 1e-4f);

    // createPlugin makes a node from a stored record the same way.
    processing::PluginInfo stored;
    stored.location = oldLocation;
    stored.name = "3 Band EQ";
    stored.uidX = "1144210769";
    stored.plugin_type = 1;
    auto made = collection().createPlugin(std::make_shared<FakeHostInfo>(), stored);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getPluginInfo().location, newLocation);
    processing::PluginInfo unknown;
    unknown.location = (m_base / "none.so").string();
    EXPECT_EQ(collection().createPlugin(std::make_shared<FakeHostInfo>(), unknown), nullptr);
}

}  // namespace
}  // namespace corvane::test
