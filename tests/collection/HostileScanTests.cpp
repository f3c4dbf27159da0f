// One scan of a folder where good plug-ins sit beside modules and scripts that crash, abort, exit,
// hang, return no effect, carry a bad magic number or are no module at all: the scanning process
// lives, every good one is listed, every bad one failed with its reason, and a hanging one holds
// the scan no longer than the time limit.
#include <gmock/gmock.h>

#include <chrono>
#include <map>

#include "CollectionFixture.h"
#include "processing/collection/IsolatedProbe.h"
#include "support/FakeHostInfo.h"
#include "vardun/com/threads/TimedLock.h"

namespace corvane::test {
namespace {

using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

const fs::path kVstFolder = "/usr/lib/vst";
const fs::path kTestPlugins = CORVANE_TEST_PLUGIN_DIR;

/// A script plug-in named `name` that runs `body` as it loads.
std::string script(const std::string& name, const std::string& body)
{
    return "gpConfig = {type = 'kel_lua_plugin', name = '" + name + "', numInChannels = 2, numOutChannels = 2}\n" + body + "\n";
}

class HostileScanTest : public CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        // A time limit of 5 s: longer than a script's 2 s start-up budget, which must come first.
        vardun::com::LockWaits::setTestDivisor(2);
        m_plugins = m_base / "plugins";
        fs::create_directories(m_plugins);
        com::Settings::instance().addPluginFolder(m_plugins.string());
        auto& c = collection();
        c.com::events::EventSender<com::OnLoadFile>::addEventListener(
            [this](void*, const com::OnLoadFile& e) { m_started[e.file] = Clock::now(); });
        c.com::events::EventSender<com::OnFileLoaded>::addEventListener([this](void*, const com::OnFileLoaded& e) {
            m_took[e.file] = Clock::now() - m_started[e.file];
            m_reasons[e.file] = e.reason;
        });
        c.com::events::EventSender<com::ScanComplete>::addEventListener([this](void*, const com::ScanComplete&) { m_complete = true; });
    }
    void TearDown() override
    {
        vardun::com::LockWaits::setTestDivisor(1);
        CollectionTest::TearDown();
    }

    std::string copy(const fs::path& from, const std::string& name)
    {
        fs::copy_file(from, m_plugins / name);
        return (m_plugins / name).string();
    }
    std::string write(const std::string& name, const std::string& text)
    {
        std::ofstream(m_plugins / name) << text;
        return (m_plugins / name).string();
    }

    fs::path m_plugins;
    std::map<std::string, Clock::time_point> m_started;
    std::map<std::string, Clock::duration> m_took;
    std::map<std::string, std::string> m_reasons;
    bool m_complete = false;
};

TEST_F(HostileScanTest, everyGoodPluginIsListedAndEveryBadOneFailedWithItsReason)
{
    const std::map<std::string, std::string> good = {
        {copy(kVstFolder / "3BandEQ-vst.so", "3BandEQ-vst.so"), "3 Band EQ"},
        {copy(kVstFolder / "Kars-vst.so", "Kars-vst.so"), "Kars"},
        {copy(kTestPlugins / "hostingShell.so", "hostingShell.so"), "hostingShell"},
        {write("tone.lua", script("tone maker", "function lcProcess(n) end")), "tone maker"},
    };
    const std::string limit = "no answer within 5 s";
    const std::map<std::string, std::string> bad = {
        {copy(kTestPlugins / "hostileCrash.so", "crash.so"), "the scan helper died of signal 11 (Segmentation fault)"},
        {copy(kTestPlugins / "hostileAbort.so", "abort.so"), "the scan helper died of signal 6 (Aborted)"},
        {copy(kTestPlugins / "hostileExit.so", "exit.so"), "the scan helper ended with status 3 before it answered"},
        {copy(kTestPlugins / "hostileHang.so", "hang.so"), limit},
        {copy(kTestPlugins / "hostileNull.so", "null.so"), "could not load"},
        {copy(kTestPlugins / "hostingNoMagic.so", "noMagic.so"), "could not load"},
        {write("text.so", "not a module\n"), "could not load"},
        {write("loop.lua", script("looping", "while true do end")), "script exceeded its time budget of 2000 ms"},
        {write("unhooked.lua", script("unhooked", "debug.sethook() while true do end")), "debug.sethook is not available"},
        // A command ends with the start's budget: the script fails before the scan's limit.
        {write("sleeping.lua", script("sleeping", "os.execute('sleep 60')")), "script exceeded its time budget of 2000 ms"},
    };
    const auto started = Clock::now();
    collection().update(std::make_shared<FakeHostInfo>());
    const auto took = Clock::now() - started;

    EXPECT_TRUE(m_complete);
    for (const auto& [file, name] : good) {
        const auto info = collection().getPlugin(file);
        EXPECT_EQ(info.access, 1) << file << ": " << m_reasons[file];
        EXPECT_EQ(info.name, name) << file;
        EXPECT_EQ(m_reasons[file], "") << file;
    }
    for (const auto& [file, reason] : bad) {
        EXPECT_EQ(collection().getPlugin(file).access, 2) << file;
        EXPECT_THAT(m_reasons[file], HasSubstr(reason)) << file;
        EXPECT_LT(m_took[file], std::chrono::seconds(7)) << file << " held the scan";
    }
    EXPECT_EQ(collection().getSucceededCount(), static_cast<int>(good.size()));
    EXPECT_EQ(collection().getFailedCount(), static_cast<int>(bad.size()));
    // Three files meet the limit; the rest take a helper's start each.
    EXPECT_LT(took, std::chrono::seconds(3 * 5 + 10));
}

}  // namespace
}  // namespace corvane::test
