/*
 * Scans a small plug-in tree on disk and checks the stored rows, the events sent and the start
 * log. SetUp builds the tree and installs a counting probe and listeners; scan() then calls
 * update(), and these fill the m_ vectors and maps that the tests compare with the database. Some
 * tests go beyond this process or thread: one kills a forked scanning child, one answers a
 * question on the window thread, and the last two run corvane-scan as a program. When another
 * process is to scan, release() comes first, so that it works on its own connection.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <utime.h>

#include <atomic>
#include <iterator>
#include <map>

#include "CollectionFixture.h"
#include "platform/vst2/Vst2.h"
#include "processing/collection/CrashJournal.h"
#include "processing/collection/ScanVisitor.h"
#include "support/FakeHostInfo.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace corvane::test {
namespace {

using processing::PluginInfo;

// The tests need 3BandEQ-vst.so and Kars-vst.so installed here; copy_file throws when one is
// missing, and the test fails in SetUp.
const fs::path kVstFolder = "/usr/lib/vst";

// The product's probe (the hosted plug-in node's), counted.
void countedProbe(std::vector<std::string>* probed, const std::shared_ptr<kel::processing::IHostInfo>& host, PluginInfo& info)
{
    // Noted before the probe runs, so a module whose probe throws is counted too. A null list
    // switches the counting off, not the probing.
    if (probed)
        probed->push_back(info.location);
    com::PluginCollection::defaultProbe(host, info);
}

const fs::path kTestPlugins = CORVANE_TEST_PLUGIN_DIR;

void setWriteTime(const fs::path& file, std::int64_t seconds)
{
    // The first value is the access time, the second the modification time, both in whole seconds.
    struct utimbuf times {static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
    ::utime(file.c_str(), &times);
}

// The tree holds eight entries that a scan takes up: three that load (3BandEQ, Kars, hostingShell)
// and five that fail (broken.so, hostingNoMagic.so, hostingThrowing.so, script.lua and the empty
// bundle Gain.vst3). The counts of 8, 3 and 5 in the tests rest on this, so a file added here
// changes them.
class ScanTest : public CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        m_plugins = m_base / "plugins";
        fs::create_directories(m_plugins / "failing" / "deeper");
        fs::create_directories(m_plugins / "empty");
        // A bundle is a folder but gets a row in plugins like a file. This one has no module
        // inside, so its probe fails.
        fs::create_directories(m_plugins / "Gain.vst3" / "Contents" / "x86_64-linux");
        fs::copy_file(kVstFolder / "3BandEQ-vst.so", m_plugins / "3BandEQ-vst.so");
        fs::copy_file(kVstFolder / "Kars-vst.so", m_plugins / "Kars-vst.so");
        std::ofstream(m_plugins / "failing" / "deeper" / "broken.so") << "not a module";
        fs::copy_file(kTestPlugins / "hostingNoMagic.so", m_plugins / "failing" / "hostingNoMagic.so");
        fs::copy_file(kTestPlugins / "hostingThrowing.so", m_plugins / "failing" / "deeper" / "hostingThrowing.so");
        fs::copy_file(kTestPlugins / "hostingShell.so", m_plugins / "hostingShell.so");
        std::ofstream(m_plugins / "script.lua") << "-- a script\n";
        std::ofstream(m_plugins / "readme.txt") << "not a plug-in";
        std::ofstream(m_plugins / "UPPER.SO") << "not entered";
        com::Settings::instance().addPluginFolder(m_plugins.string());
        // Set on the current collection object. After release() a test that counts probes has to
        // set it again, and to call listen() again as well.
        collection().setProbe([this](const auto& host, PluginInfo& info) { countedProbe(&m_probed, host, info); });
        listen();
    }

    void listen()
    {
        auto& c = collection();
        // The collection has one EventSender base for each event type, so the call must name the
        // base it means.
        c.com::events::EventSender<com::OnLoadFile>::addEventListener([this](void*, const com::OnLoadFile& e) { m_loading.push_back(e.file); });
        c.com::events::EventSender<com::OnFileLoaded>::addEventListener(
            [this](void*, const com::OnFileLoaded& e) { m_loaded[e.file] = e.info; });
        // Both ways to end go into one list, so comparing it shows how a scan ended and also that
        // it ended exactly once.
        c.com::events::EventSender<com::ScanComplete>::addEventListener([this](void*, const com::ScanComplete&) { m_ends.push_back("complete"); });
        c.com::events::EventSender<com::ScanInterrupted>::addEventListener(
            [this](void*, const com::ScanInterrupted& e) { m_ends.push_back(e.reason); });
    }

    // Clears only the probes and the endings. m_loading and m_loaded keep growing over several
    // scans of one test.
    void scan()
    {
        m_probed.clear();
        m_ends.clear();
        collection().update(m_host);
    }
    std::string at(const std::string& relative) const { return (m_plugins / relative).string(); }
    // The column name is pasted into the statement because SQL cannot bind a name. Locations are
    // unique in the table, so no row overwrites another in the map.
    std::map<std::string, std::string> column(const std::string& name)
    {
        std::map<std::string, std::string> values;
        for (const auto& row : rows("SELECT location, " + name + " FROM plugins;"))
            values[row->get("location")] = row->get(name);
        return values;
    }
    // Gives "none" when the folder has no row, which keeps a missing folder apart from a hidden
    // one, "0".
    std::string visibleOf(const std::string& location)
    {
        vardun::cpsqlite::DataBase::Rows found;
        vardun::cpsqlite::Parameters p{std::make_shared<vardun::cpsqlite::TextParameter>(1, location)};
        sql()->query("SELECT visible FROM folders WHERE location = ?;", p, found);
        return found.empty() ? "none" : found.front()->get("visible");
    }

    fs::path m_plugins;
    std::shared_ptr<FakeHostInfo> m_host = std::make_shared<FakeHostInfo>();
    // In the order of probing. A file that is entered or kept without a probe still sends
    // OnLoadFile, so it shows up in m_loading but not here.
    std::vector<std::string> m_probed;
    std::vector<std::string> m_loading;
    std::map<std::string, PluginInfo> m_loaded;
    std::vector<std::string> m_ends;
};

TEST_F(ScanTest, ANormalScanProbesAndStoresEveryPluginFile)
{
    std::string logAtBroken;
    // The log has to be copied during the scan, because it is deleted when the scan completes.
    collection().com::events::EventSender<com::OnFileLoaded>::addEventListener([&](void*, const com::OnFileLoaded& e) {
        if (e.file == at("failing/deeper/broken.so"))
        {
            std::ifstream log(logPath());
            logAtBroken.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
        }
    });
    scan();
    EXPECT_EQ(m_ends, (std::vector<std::string>{"complete"}));
    const auto eq = collection().getPlugin(at("3BandEQ-vst.so"));
    EXPECT_EQ(eq.access, 1);
    EXPECT_EQ(eq.name, "3 Band EQ");
    EXPECT_EQ(eq.uidX, "1144210769");
    EXPECT_EQ(eq.plugin_type, 1);
    // The file clock has its own epoch, so the time is converted to the system clock first;
    // dividing by one second then cuts it to whole seconds.
    EXPECT_EQ(eq.timestamp, static_cast<std::int64_t>(fs::file_time_type::clock::to_sys(fs::last_write_time(at("3BandEQ-vst.so"))).time_since_epoch() / std::chrono::seconds(1)));
    const auto kars = collection().getPlugin(at("Kars-vst.so"));
    EXPECT_EQ(kars.access, 1);
    EXPECT_EQ(kars.name, "Kars");
    EXPECT_EQ(kars.is_synth, 1);
    const auto shell = collection().getPlugin(at("hostingShell.so"));
    EXPECT_EQ(shell.access, 1);
    EXPECT_EQ(shell.name, "hostingShell");
    for (const char* failed : {"failing/deeper/broken.so", "failing/hostingNoMagic.so", "failing/deeper/hostingThrowing.so", "script.lua", "Gain.vst3"}) {
        const auto info = collection().getPlugin(at(failed));
        EXPECT_EQ(info.access, 2) << failed;
        // A failed module has no name of its own to offer, so the file name without its suffix is
        // stored: broken.so becomes broken.
        EXPECT_EQ(info.name, fs::path(failed).stem().string()) << failed;
        // The time is stored for failures too.
        EXPECT_NE(info.timestamp, 0) << failed;
    }
    EXPECT_NE(logAtBroken.find("plugin init log:\n"), std::string::npos);
    // The path is written on a line of its own before the probe and once more with a leading
    // question mark after the failure. The newline in front ties the match to the start of a line.
    EXPECT_NE(logAtBroken.find("\n" + at("failing/deeper/broken.so") + "\n?" + at("failing/deeper/broken.so") + "\n"), std::string::npos) << logAtBroken;
    EXPECT_FALSE(fs::exists(logPath()));
    EXPECT_EQ(rows("SELECT * FROM plugins;").size(), 8u);  // readme.txt and UPPER.SO are not entered
    EXPECT_EQ(m_loading.size(), 8u);
    EXPECT_EQ(m_loaded.at(at("Kars-vst.so")).name, "Kars");
    EXPECT_EQ(collection().getSucceededCount(), 3);
    EXPECT_EQ(collection().getFailedCount(), 5);
    EXPECT_EQ(collection().getSkippedCount(), 0);
    // Every folder hangs below its parent's row; the configured one below the root.
    EXPECT_EQ(rows("SELECT parentFolderID FROM folders WHERE location = '" + m_plugins.string() + "';").at(0)->get("parentFolderID"), "1");
    const auto deeper = collection().getFolderByLocation(at("failing/deeper"));
    const auto failing = collection().getFolderByLocation(at("failing"));
    // Compared by id: the deeper folder must hang below failing, not directly below the configured
    // folder.
    EXPECT_EQ(rows("SELECT parentFolderID FROM folders WHERE id = " + std::to_string(deeper.id) + ";").at(0)->getInt64("parentFolderID"), failing.id);
    EXPECT_TRUE(collection().isUpToDate());
}

TEST_F(ScanTest, ARescanProbesOnlyChangedFilesThatDidNotFail)
{
    scan();
    const auto firstStamp = collection().getScanStamp();
    const auto names = column("name");
    const auto times = column("timestamp");
    scan();
    // Neither time nor contents changed, so the stored results stand, for the failed files as
    // well.
    EXPECT_TRUE(m_probed.empty());
    EXPECT_GT(collection().getScanStamp(), firstStamp);  // two scans in one second still differ
    EXPECT_EQ(column("name"), names);
    EXPECT_EQ(column("timestamp"), times);
    // Files that are not probed are still stamped with the new scan, which marks them as met.
    for (const auto& [location, stamp] : column("scanstamp"))
        EXPECT_EQ(stamp, std::to_string(collection().getScanStamp())) << location;

    // Both times now lie before the stored ones, since the files were copied just now. A different
    // time is enough for a new probe; it need not be later.
    setWriteTime(at("Kars-vst.so"), 1'000'000'000);
    setWriteTime(at("failing/deeper/broken.so"), 1'000'000'000);
    scan();
    // broken.so changed as well but failed before, so it is left alone.
    EXPECT_EQ(m_probed, (std::vector<std::string>{at("Kars-vst.so")}));
    EXPECT_EQ(collection().getPlugin(at("Kars-vst.so")).timestamp, 1'000'000'000);
    EXPECT_EQ(collection().getPlugin(at("Kars-vst.so")).access, 1);
}

TEST_F(ScanTest, ABundleIsStampedWithItsModulesTime)
{
    const fs::path module = m_plugins / "Gain.vst3" / "Contents" / "x86_64-linux" / "Gain.so";
    std::ofstream(module) << "not a module";
    // Two different times, so the stored one tells which was read: the module's, not that of the
    // bundle's folder.
    setWriteTime(module, 1'000'000'000);
    setWriteTime(m_plugins / "Gain.vst3", 1'100'000'000);
    scan();
    EXPECT_EQ(collection().getPlugin(at("Gain.vst3")).timestamp, 1'000'000'000);
}

TEST_F(ScanTest, StampsPast2038KeepEveryFolderRow)
{
    // 2^31 + 100 is 2147483748, more than a signed 32-bit number can hold (2147483647).
    std::int64_t clock = (std::int64_t{1} << 31) + 100;
    collection().setClock([&clock] { return clock; });
    scan();
    const auto folders = rows("SELECT * FROM folders;").size();
    EXPECT_EQ(folders, 5u);  // root, plugins, failing, deeper, empty
    // One second later, so the second scan has a stamp of its own and must find the first scan's
    // rows again by numbers past 32 bits.
    clock += 1;
    scan();
    EXPECT_EQ(m_ends, (std::vector<std::string>{"complete"}));
    EXPECT_EQ(rows("SELECT * FROM folders;").size(), folders);
    EXPECT_EQ(rows("SELECT * FROM plugins;").size(), 8u);
    EXPECT_EQ(rows("SELECT scanstamp FROM currentscan;").at(0)->getInt64("scanstamp"), clock);
    // A folder without any file is stamped too, or it would look like one that is gone.
    EXPECT_EQ(rows("SELECT scanstamp FROM folders WHERE location = '" + at("empty") + "';").at(0)->getInt64("scanstamp"), clock);
}

TEST_F(ScanTest, AFastScanEntersFilesWithoutProbing)
{
    com::Settings::instance().setBool("fastScan", true);
    scan();
    EXPECT_TRUE(m_probed.empty());
    const auto eq = collection().getPlugin(at("3BandEQ-vst.so"));
    EXPECT_EQ(eq.access, 0);
    // The full file name, suffix included, marks a file that was only entered; a failed probe
    // would have stored the name without its suffix.
    EXPECT_EQ(eq.name, "3BandEQ-vst.so");
    EXPECT_EQ(eq.timestamp, 0);
    EXPECT_EQ(collection().getSkippedCount(), 8);
    // The next normal scan finds other times and probes them all.
    com::Settings::instance().setBool("fastScan", false);
    scan();
    EXPECT_EQ(m_probed.size(), 8u);
    EXPECT_EQ(collection().getPlugin(at("3BandEQ-vst.so")).name, "3 Band EQ");
}

TEST_F(ScanTest, AFailingFastScanRollsBack)
{
    com::Settings::instance().setBool("fastScan", true);
    int seen = 0;
    // Throws at the third file, after two have been dealt with, so there is something to roll
    // back.
    collection().com::events::EventSender<com::OnLoadFile>::addEventListener([&seen](void*, const com::OnLoadFile&) {
        if (++seen == 3)
            throw std::runtime_error("listener fails");
    });
    scan();
    // Compared letter for letter, so the spelling here has to match the text that is sent.
    EXPECT_EQ(m_ends, (std::vector<std::string>{"Unkown Exception"}));
    EXPECT_TRUE(rows("SELECT * FROM plugins;").empty());
    EXPECT_TRUE(fs::exists(logPath()));  // the start log stays after an interrupted scan
    // No transaction is left open: a new one starts, and another process can write.
    EXPECT_NO_THROW(sql()->exec("BEGIN TRANSACTION; COMMIT TRANSACTION;"));
    // One row was already in the table and one is inserted here, which makes 2.
    EXPECT_EQ(sqliteShell(dbPath(), "INSERT INTO currentscan VALUES (1); SELECT COUNT(*) FROM currentscan;"), "2\n");
}

TEST_F(ScanTest, ScanErrorsEndWithTheirReason)
{
    // A database error: the plug-in table vanishes under the scan.
    collection().com::events::EventSender<com::OnLoadFile>::addEventListener(
        [this](void*, const com::OnLoadFile&) { sql()->exec("DROP TABLE IF EXISTS history; DROP TABLE IF EXISTS plugins;"); });
    scan();
    EXPECT_EQ(m_ends, (std::vector<std::string>{"Database Exception"}));
    EXPECT_TRUE(fs::exists(logPath()));
}

TEST_F(ScanTest, AStoppedScanKeepsTheRowsItDidNotReach)
{
    scan();
    const auto firstStamp = std::to_string(collection().getScanStamp());
    std::size_t loads = 0;
    bool cleaned = false;
    // Counts over both of the following scans but asks for the stop only at the first file.
    collection().com::events::EventSender<com::OnLoadFile>::addEventListener([&](void*, const com::OnLoadFile&) {
        if (++loads == 1)
            collection().requestStop();
    });
    collection().com::events::EventSender<com::CleaningUpDataBase>::addEventListener(
        [&cleaned](void*, const com::CleaningUpDataBase&) { cleaned = true; });
    scan();
    EXPECT_EQ(loads, 1u);
    // The seven rows not reached still carry the old stamp, just like rows of files that are gone,
    // so cleaning up after a stopped scan could not tell them apart.
    EXPECT_FALSE(cleaned);
    EXPECT_EQ(m_ends, (std::vector<std::string>{"complete"}));
    const auto stamps = column("scanstamp");
    EXPECT_EQ(stamps.size(), 8u);
    // The file in hand when the stop came was finished and has the new stamp; the other seven of
    // eight keep the first one.
    EXPECT_EQ(std::count_if(stamps.begin(), stamps.end(), [&](const auto& entry) { return entry.second == firstStamp; }), 7);
    // The next scan runs through again.
    scan();
    // One from the stopped scan and eight from this one: the request to stop must not last into
    // the next scan.
    EXPECT_EQ(loads, 9u);
    EXPECT_TRUE(cleaned);
}

TEST_F(ScanTest, NoHostInformationEndsTheScan)
{
    m_host.reset();
    scan();
    EXPECT_EQ(m_ends, (std::vector<std::string>{"Unkown Exception"}));
    // The flag has to fall on this way out too, because update() returns at once while a scan is
    // running.
    EXPECT_FALSE(collection().isScanning());
}

TEST_F(ScanTest, ASecondScanReturnsAtOnce)
{
    bool scanningSeen = false;
    std::size_t endsInside = 0;
    collection().com::events::EventSender<com::OnLoadFile>::addEventListener([&](void*, const com::OnLoadFile&) {
        // The listener runs for each file; the attempts below are made at the first one only.
        if (scanningSeen)
            return;
        scanningSeen = collection().isScanning();
        // The scan must notice that it is already running even on its own thread, where waiting
        // for itself would never end.
        collection().update(m_host);  // from the scanning thread itself (a listener)
        std::thread other([this] { collection().update(m_host); });
        // Joined inside the listener: if the second update() waited for the running scan instead
        // of returning, neither would end.
        other.join();
        // Still 0, since a refused update() reports no ending. The outer scan then adds the only
        // one.
        endsInside = m_ends.size();
    });
    scan();
    EXPECT_TRUE(scanningSeen);
    EXPECT_EQ(endsInside, 0u);
    EXPECT_EQ(m_ends.size(), 1u);
    EXPECT_FALSE(collection().isScanning());
}

TEST_F(ScanTest, FoldersWithoutLoadablePluginsAreHidden)
{
    scan();
    // A folder counts as empty when nothing in it loads: failing holds only modules that fail,
    // directly or in deeper, and so is hidden with it.
    EXPECT_EQ(visibleOf(at("failing/deeper")), "0");
    EXPECT_EQ(visibleOf(at("failing")), "0");  // emptied parent
    EXPECT_EQ(visibleOf(at("empty")), "0");
    EXPECT_EQ(visibleOf(m_plugins.string()), "1");
    EXPECT_EQ(visibleOf("/"), "1");
    // A loadable plug-in makes the chain visible again.
    fs::copy_file(kVstFolder / "3BandEQ-vst.so", m_plugins / "failing" / "deeper" / "eq.so");
    scan();
    EXPECT_EQ(visibleOf(at("failing/deeper")), "1");
    EXPECT_EQ(visibleOf(at("failing")), "1");

    // A folder taken out of the settings loses its rows; with none configured only the root stays.
    com::Settings::instance().removePluginFolder(m_plugins.string());
    scan();
    // Removing the configured folder takes its subfolders and their plug-ins along.
    EXPECT_EQ(rows("SELECT * FROM folders;").size(), 1u);
    EXPECT_TRUE(rows("SELECT * FROM plugins;").empty());
    EXPECT_TRUE(collection().isUpToDate());
}

TEST_F(ScanTest, LinkedFoldersAreScannedOnceUnderTheLinksPath)
{
    const auto package = m_base / "package";
    fs::create_directories(package);
    fs::copy_file(kVstFolder / "Kars-vst.so", package / "Kars2.so");
    fs::create_directory_symlink(package, m_plugins / "linked");
    // The link leads from inside the package back to the scanned folder, so following it without a
    // check would go round through linked/back/linked and never end.
    fs::create_directory_symlink(m_plugins, package / "back");  // a loop
    fs::create_symlink(kVstFolder / "3BandEQ-vst.so", m_plugins / "eqlink.so");
    scan();
    EXPECT_EQ(m_ends, (std::vector<std::string>{"complete"}));
    EXPECT_EQ(collection().getPlugin(at("linked/Kars2.so")).name, "Kars");
    EXPECT_EQ(collection().getPlugin(at("eqlink.so")).name, "3 Band EQ");
    // The eight of the fixture, Kars2.so and eqlink.so. Entering the loop would add the same files
    // again under linked/back.
    EXPECT_EQ(rows("SELECT * FROM plugins;").size(), 10u);
}

TEST_F(ScanTest, AScanMarksAModuleThatEndsItsHelperAndLetsInOneItFindsSound)
{
    // The EQ was marked by a host that ended while loading it (its row stays as found before); the
    // crasher is new. A scan probes the marked one again although it did not change.
    scan();
    const com::CrashJournal journal = com::CrashJournal::ofCollection();
    // Marked without changing the file, so only the mark can be the reason for the new probe
    // below.
    journal.mark(at("3BandEQ-vst.so"), com::CrashJournal::kEndedWhileLoading);
    fs::copy_file(kTestPlugins / "hostileCrash.so", m_plugins / "crash.so");
    scan();
    EXPECT_EQ(std::count(m_probed.begin(), m_probed.end(), at("3BandEQ-vst.so")), 1);
    // An empty text means the module is not kept out: the successful probe has lifted the mark.
    EXPECT_EQ(journal.whyKeptOut(at("3BandEQ-vst.so")), "");
    EXPECT_EQ(collection().getPlugin(at("3BandEQ-vst.so")).access, 1);
    EXPECT_NE(journal.whyKeptOut(at("crash.so")).find("died of signal 11"), std::string::npos) << journal.whyKeptOut(at("crash.so"));
    // An ordinary failure marks nothing; an unmarked unchanged module is not probed again.
    EXPECT_EQ(journal.keptOut(), (std::set<std::string>{at("crash.so")}));
    scan();
    EXPECT_EQ(std::count(m_probed.begin(), m_probed.end(), at("3BandEQ-vst.so")), 0);
    // Unlike an ordinary failure, which is not probed again, a marked module gets another probe in
    // each scan, even unchanged.
    EXPECT_EQ(std::count(m_probed.begin(), m_probed.end(), at("crash.so")), 1);
}

TEST_F(ScanTest, SkipDecisionsInTheStartLogSurvive)
{
    // Two runs in one log: the first decided to skip Kars, the second ends in a line of blanks.
    // The scan must read past the second to find the decision.
    std::ofstream(logPath()) << "plugin init log:\n?" << at("Kars-vst.so") << "\n\nplugin init log:\n  \n";
    scan();
    EXPECT_TRUE(m_dialogs->requests().empty());  // the last line names no file: nothing asked
    EXPECT_EQ(collection().getPlugin(at("Kars-vst.so")).access, 2);
    EXPECT_EQ(std::count(m_probed.begin(), m_probed.end(), at("Kars-vst.so")), 0);
    // The list holds the plain path, without the question mark of the log.
    EXPECT_EQ(collection().getSkipList(), (std::list<std::string>{at("Kars-vst.so")}));
}

/// The processes whose command line names `file` (a scan helper probing it).
std::vector<pid_t> processesNaming(const std::string& file)
{
    std::vector<pid_t> found;
    std::error_code error;
    // The error code keeps a /proc that cannot be opened from throwing; the loop is then empty.
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only the entries made up of digits are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // The arguments are separated by zero bytes, which std::string keeps and find() passes
        // over. A process that has ended meanwhile gives an empty text and is not counted.
        std::ifstream in(entry.path() / "cmdline");
        const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Asking for --scan as well leaves out other processes that merely have the path among
        // their arguments.
        if (line.find(file) != std::string::npos && line.find("--scan") != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

TEST_F(ScanTest, TheStartLogNamesTheFileWhoseProbeTheScanningProcessDidNotSurvive)
{
    // A scanning process killed while its helper waits for a hanging module: the start log ends
    // with the module, the helper ends with the process, and the next scan offers to skip it.
    const auto hanging = at("hang.so");
    fs::copy_file(kTestPlugins / "hostileHang.so", hanging);
    release();  // the child opens its own connection
    // Gives the last line that is not empty, or an empty text while there is no log yet.
    auto lastLogLine = [this] {
        std::ifstream log(logPath());
        std::string line, last;
        while (std::getline(log, line))
            if (!line.empty())
                last = line;
        return last;
    };
    const pid_t child = ::fork();
    // The child must leave through _exit on every path. Returning or throwing would run the rest
    // of the test and the fixture's clean-up a second time, on the parent's files.
    if (child == 0) {
        try {
            com::Settings::instance().init(m_base.string());
            com::PluginCollection::instance()->update(std::make_shared<FakeHostInfo>());
        } catch (...) {
        }
        ::_exit(0);
    }
    bool probing = false;
    for (int i = 0; i < 400 && !probing; ++i) {
        // Both must hold before the kill: the log names the module and a helper is at work on it.
        // Up to 400 waits of 25 ms give the child 10 s.
        probing = lastLogLine() == hanging && !processesNaming(hanging).empty();
        if (!probing)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ::kill(child, SIGKILL);
    // The child is killed and collected before the ASSERT, so a failed one leaves no scanning
    // process behind.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(probing) << "the child's helper never probed the hanging module";
    bool helperGone = false;
    // Nobody kills the helper here; it has to notice by itself, within 200 waits of 25 ms, that
    // the scanning process is gone.
    for (int i = 0; i < 200 && !helperGone; ++i) {
        helperGone = processesNaming(hanging).empty();
        if (!helperGone)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(helperGone) << "the helper outlived the scanning process by 5 s";
    // The path stands without a question mark as the last entry, which is what makes the next scan
    // ask.
    EXPECT_EQ(lastLogLine(), hanging);

    // Has to be queued before the scan, which asks its question in the middle of update().
    m_dialogs->answer("1");
    // The new collection object made after release() has neither the counting probe nor the
    // listeners.
    collection().setProbe([this](const auto& host, PluginInfo& info) { countedProbe(&m_probed, host, info); });
    listen();
    scan();
    const auto boxes = m_dialogs->requests();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Attention!");
    EXPECT_EQ(boxes[0].text, "The last try to access on " + hanging + " failed!\n Do you want to skip this file?");
    // The yes puts the file down as failed without loading it again, so this scan gets past the
    // hanging module.
    EXPECT_EQ(std::count(m_probed.begin(), m_probed.end(), hanging), 0);
    EXPECT_EQ(collection().getPlugin(hanging).access, 2);
    EXPECT_EQ(m_ends, (std::vector<std::string>{"complete"}));
}

}  // namespace
}  // namespace corvane::test

namespace corvane::test {
namespace {

// Records the thread each box is shown on and answers yes.
class ThreadRecordingDialogs : public ScriptedDialogs {
public:
    int messageBox(const std::string& caption, const std::string& text, int kind) override
    {
        // Taken down before the call is passed on. The answer is queued on the spot, so a box
        // finds one whenever it comes.
        shownOn = std::this_thread::get_id();
        ScriptedDialogs::answer("1");
        return ScriptedDialogs::messageBox(caption, text, kind);
    }
    // Atomic because the box may be shown on another thread than the one that reads this. The
    // initial value stands for no thread, so a box that was never shown cannot pass the
    // comparison.
    std::atomic<std::thread::id> shownOn{};
};

TEST_F(ScanTest, TheCrashQuestionIsAskedOnTheWindowThread)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    auto dialogs = std::make_shared<ThreadRecordingDialogs>();
    // Kept so that the shared backend can be put back once the scan has ended.
    const auto previous = vardun::com::setDialogBackend(dialogs);
    // The last entry has no question mark, so the scan will ask about Kars.
    std::ofstream(logPath()) << "plugin init log:\n" << at("Kars-vst.so") << "\n";
    auto* toolkit = vardun::tavik::components::WindowToolkit::getDefaultToolkit();
    toolkit->startTimerPump();  // this thread is the window thread
    collection().setAsker(com::PluginCollection::windowThreadAsker());
    std::atomic<bool> done{false};
    // The scan runs beside the window thread, as its question has to cross over from one to the
    // other.
    std::thread scanning([&] {
        scan();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The window thread must keep pumping until the scan is done. Joining straight away would
    // leave the scan waiting for an answer and this thread waiting for the scan.
    while (!done && std::chrono::steady_clock::now() < deadline) {
        toolkit->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(done) << "the scan did not end within 10 s";
    scanning.join();
    vardun::com::setDialogBackend(previous);
    EXPECT_EQ(dialogs->shownOn.load(), std::this_thread::get_id());
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].caption, "Attention!");
    EXPECT_EQ(collection().getPlugin(at("Kars-vst.so")).access, 2);
    EXPECT_TRUE(std::find(m_probed.begin(), m_probed.end(), at("Kars-vst.so")) == m_probed.end());
}

}  // namespace
}  // namespace corvane::test

namespace corvane::test {
namespace {

// status is the raw value from waitpid: check it with WIFEXITED before taking the exit code out
// with WEXITSTATUS.
struct ToolRun {
    int status = -1;  // the wait status
    std::string output;  // standard output and error
};

// Runs corvane-scan with `arguments` in a child without a display, waiting at most 30 s.
ToolRun runScanTool(const std::vector<std::string>& arguments, const fs::path& outputFile)
{
    std::vector<std::string> words{CORVANE_SCAN_TOOL};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(out, 2);
        // The pointers lead into the strings of words, which must not change before execv; the
        // list has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        ::unsetenv("DISPLAY");
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Only the parent gets here. The child either becomes the tool or leaves with 127, which no
    // caller expects.
    ToolRun run;
    bool ended = false;
    for (int i = 0; i < 600 && !ended; ++i) {
        // With WNOHANG, waitpid returns 0 while the child is running and its id once it has ended.
        // 600 waits of 50 ms make the 30 s.
        ended = ::waitpid(child, &run.status, WNOHANG) == child;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A killed tool is still collected; its status then reports a signal, so the callers'
    // WIFEXITED check fails too.
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &run.status, 0);
        ADD_FAILURE() << "corvane-scan did not end within 30 s";
    }
    std::ifstream in(outputFile);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

TEST_F(ScanTest, TheScanToolRefusesAMissingOrRelativeFolder)
{
    release();
    // The first path is absolute but does not exist. The second is relative and is refused for
    // that reason, with its own message.
    const struct {
        std::string folder;
        std::string message;
    } cases[] = {
        {(m_base / "missing").string(), (m_base / "missing").string() + ": no such folder"},
        {"plugins", "plugins: not an absolute folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const auto run = runScanTool({"--base", m_base.string(), c.folder}, m_base / "tool.out");
        ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
        EXPECT_EQ(WEXITSTATUS(run.status), 2);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The word belongs to the closing summary, so its absence shows that no scan was run.
        EXPECT_EQ(run.output.find("succeeded"), std::string::npos) << run.output;
    }
}

TEST_F(ScanTest, TheScanToolListsACrashingModuleAsFailedAndSkipsOneTheStartLogNames)
{
    release();
    // Lies beside the fixture's plug-in tree, so the tool's counts cover just the two modules
    // copied here.
    const auto folder = m_base / "crashing";
    fs::create_directories(folder);
    const auto crasher = (folder / "crash.so").string();
    const auto eq = (folder / "3BandEQ-vst.so").string();
    fs::copy_file(CORVANE_CRASH_MODULE, crasher);
    fs::copy_file(kVstFolder / "3BandEQ-vst.so", eq);
    const std::vector<std::string> arguments{"--base", m_base.string(), "--bridges", CORVANE_DIST_DIR, folder.string()};

    const auto first = runScanTool(arguments, m_base / "first.out");
    // The tool itself must end normally: the crash stays inside the helper process that loads the
    // module.
    ASSERT_TRUE(WIFEXITED(first.status)) << "the crashing module ended the scan: " << first.output;
    EXPECT_EQ(WEXITSTATUS(first.status), 0) << first.output;
    EXPECT_NE(first.output.find("succeeded 1 failed 1 skipped 0"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("failed " + crasher + ": the scan helper died of signal 11 (Segmentation fault)"), std::string::npos)
        << first.output;

    // A start log left by a scan that did not come back from a module: without a display nobody
    // is asked, and the module is skipped.
    std::ofstream(logPath()) << "plugin init log:\n" << eq << "\n";
    // Without the old database the EQ's good result from the first run is gone, and the counts
    // below come from the second run alone.
    fs::remove(dbPath());
    const auto second = runScanTool(arguments, m_base / "second.out");
    ASSERT_TRUE(WIFEXITED(second.status)) << second.output;
    EXPECT_EQ(WEXITSTATUS(second.status), 0) << second.output;
    EXPECT_NE(second.output.find("The last try to access on " + eq + " failed!"), std::string::npos) << second.output;
    // The EQ fails through the skip list and the crasher through its crash, so nothing is left to
    // succeed.
    EXPECT_NE(second.output.find("succeeded 0 failed 2 skipped 0"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("failed " + eq + ": on the skip list"), std::string::npos) << second.output;
    // Read through a collection in this process, which opens the database the tool has written in
    // the same base folder.
    EXPECT_EQ(collection().getPlugin(eq).access, 2);
    EXPECT_TRUE(m_dialogs->requests().empty());
}

}  // namespace
}  // namespace corvane::test
