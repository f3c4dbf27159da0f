// A folder scan lists scripts as script plug-ins, named by their gpConfig.
#include <gtest/gtest.h>

#include "collection/CollectionFixture.h"
#include "processing/hosting/PluginFormat.h"
#include "scriptplugin/ScriptRig.h"

namespace {

using namespace corvane::test;

class ScriptScanTest : public CollectionTest {};

TEST_F(ScriptScanTest, aScanListsScriptsOfTheirKindUnderTheirOwnNames)
{
    const auto plugins = m_base / "plugins";
    fs::create_directories(plugins);
    std::ofstream(plugins / "tone.lua") << stereoScript("function lcProcess(n) end", "tone maker");
    std::ofstream(plugins / "notes.lua") << "-- not a script plug-in\n";
    com::Settings::instance().addPluginFolder(plugins.string());
    collection().update(std::make_shared<FakeHostInfo>(44100.0f, 512));

    const auto tone = collection().getPlugin((plugins / "tone.lua").string());
    EXPECT_EQ(tone.access, 1);
    EXPECT_EQ(tone.name, "tone maker");
    EXPECT_EQ(tone.plugin_type, kel::processing::kFormatLua);
    const auto notes = collection().getPlugin((plugins / "notes.lua").string());
    EXPECT_EQ(notes.access, 2) << "a script that does not declare itself a script plug-in";
}

}  // namespace
