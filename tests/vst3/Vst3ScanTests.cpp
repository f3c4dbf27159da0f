// The plug-in collection's folder scan over VST 3 bundles: each bundle folder is one plug-in (a row
// per audio class where it holds several), probed through the hosted plug-in node.
#include <gtest/gtest.h>

#include "collection/CollectionFixture.h"
#include "support/ProgramRun.h"
#include "support/FakeHostInfo.h"
#include "vst3/Vst3Rig.h"

namespace corvane::test {
namespace {

class Vst3Scan : public CollectionTest {
};

TEST_F(Vst3Scan, bundlesAreProbedAsOnePluginEachAndModulesOfSeveralClassesAsARowPerClass)
{
    const auto folder = m_base / "plugins";
    fs::create_directories(folder);
    // A bundle is a folder, so it is copied recursively. The copies go into a folder made for this
    // test, which fixes what the scan can find and makes the row counts below exact.
    for (const std::string bundle : {"gain", "synth", "twoClasses", "brokenNoAudioClass", "strict"})
        fs::copy(testBundle(bundle), folder / (bundle + ".vst3"), fs::copy_options::recursive);
    com::Settings::instance().addPluginFolder(folder.string());
    collection().update(std::make_shared<FakeHostInfo>());

    // A bundle with one audio class is looked up by its bare path, without a class id.
    const auto gain = collection().getPlugin((folder / "gain.vst3").string());
    EXPECT_EQ(gain.access, 1);
    EXPECT_EQ(gain.name, "Corvane Test Gain");
    EXPECT_EQ(gain.plugin_type, 2);
    EXPECT_EQ(gain.uidX, "436F727647616E3150726F6300000001");
    const auto synth = collection().getPlugin((folder / "synth.vst3").string());
    EXPECT_EQ(synth.access, 1);
    EXPECT_EQ(synth.is_synth, 1);
    // A bundle without an audio class still gets a row, with access 2 where the usable ones have
    // 1.
    EXPECT_EQ(collection().getPlugin((folder / "brokenNoAudioClass.vst3").string()).access, 2);

    // A module of several audio classes: a row per class, named by it, none for the module alone.
    const auto two = (folder / "twoClasses.vst3").string();
    EXPECT_TRUE(collection().getPlugin(two).location.empty());
    // The location of a class row is the bundle's path, an @ and the class id, and the id is
    // repeated in uidX.
    const auto gainB = collection().getPlugin(two + "@436F727647616E3150726F6300000002");
    EXPECT_EQ(gainB.access, 1);
    EXPECT_EQ(gainB.name, "Corvane Test Gain B");
    EXPECT_EQ(gainB.uidX, "436F727647616E3150726F6300000002");
    const auto strict = (folder / "strict.vst3").string();
    const auto instrument = collection().getPlugin(strict + "@436F7276537472696374000000000001");
    const auto delay = collection().getPlugin(strict + "@436F7276537472696374000000000003");
    EXPECT_EQ(instrument.name, "Corvane Strict Synth");
    EXPECT_EQ(instrument.is_synth, 1) << "an Instrument subcategory";
    EXPECT_EQ(delay.name, "Corvane Tempo Delay");
    EXPECT_EQ(delay.is_synth, 0);
    EXPECT_EQ(delay.uidX, "436F7276537472696374000000000003");
    // Seven is one row each for gain, synth and brokenNoAudioClass, two for twoClasses and two for
    // strict.
    EXPECT_EQ(rows("SELECT * FROM plugins;").size(), 7u) << "a bundle's inner folders were entered";

    // A second scan keeps the class rows as they are, without adding any.
    collection().update(std::make_shared<FakeHostInfo>());
    EXPECT_EQ(rows("SELECT * FROM plugins;").size(), 7u);
    EXPECT_EQ(collection().getPlugin(strict + "@436F7276537472696374000000000001").is_synth, 1);
}

TEST_F(Vst3Scan, theScanProgramWritesARowPerClassOfATwoClassBundle)
{
    const auto base = makeTempFolder("vst3scan");
    const auto folder = base / "plugins";
    fs::create_directories(folder);
    fs::copy(testBundle("strict"), folder / "strict.vst3", fs::copy_options::recursive);
    // The scan program gets the folder for its database as --base and the folder to scan as its
    // plain argument.
    const auto run = runProgram(CORVANE_SCAN_PROGRAM, "--base " + base.string() + " " + folder.string());
    ASSERT_EQ(run.status, 0) << run.output;
    const auto strict = (folder / "strict.vst3").string();
    // The shell prints a line per row with a bar between the columns. The order by location puts
    // the class ending in 1 before the one ending in 3, so the text can be compared whole.
    EXPECT_EQ(sqliteShell(base / "corvane_plugin_db_dump", "SELECT location, uidX, is_synth FROM plugins ORDER BY location;"),
              strict + "@436F7276537472696374000000000001|436F7276537472696374000000000001|1\n" + strict +
                  "@436F7276537472696374000000000003|436F7276537472696374000000000003|0\n");
    fs::remove_all(base);
}

}  // namespace
}  // namespace corvane::test
