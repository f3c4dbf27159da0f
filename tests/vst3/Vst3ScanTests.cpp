// The plug-in collection's folder scan over VST 3 bundles: each bundle folder is one plug-in,
// probed through the hosted plug-in node.
#include <gtest/gtest.h>

#include "collection/CollectionFixture.h"
#include "support/FakeHostInfo.h"
#include "vst3/Vst3Rig.h"

namespace corvane::test {
namespace {

class Vst3Scan : public CollectionTest {
};

TEST_F(Vst3Scan, bundlesAreProbedAsOnePluginEach)
{
    const auto folder = m_base / "plugins";
    fs::create_directories(folder);
    for (const std::string bundle : {"gain", "synth", "twoClasses", "noAudioClass"})
        fs::copy(testBundle(bundle), folder / (bundle + ".vst3"), fs::copy_options::recursive);
    com::Settings::instance().addPluginFolder(folder.string());
    collection().update(std::make_shared<FakeHostInfo>());

    const auto gain = collection().getPlugin((folder / "gain.vst3").string());
    EXPECT_EQ(gain.access, 1);
    EXPECT_EQ(gain.name, "Corvane Test Gain");
    EXPECT_EQ(gain.plugin_type, 2);
    EXPECT_EQ(gain.uidX, "436F727647616E3150726F6300000001");
    const auto synth = collection().getPlugin((folder / "synth.vst3").string());
    EXPECT_EQ(synth.access, 1);
    EXPECT_EQ(synth.is_synth, 1);
    EXPECT_EQ(collection().getPlugin((folder / "twoClasses.vst3").string()).access, 1);  // a module of several
    EXPECT_EQ(collection().getPlugin((folder / "noAudioClass.vst3").string()).access, 2);
    EXPECT_EQ(rows("SELECT * FROM plugins;").size(), 4u) << "a bundle's inner folders were entered";
}

}  // namespace
}  // namespace corvane::test
