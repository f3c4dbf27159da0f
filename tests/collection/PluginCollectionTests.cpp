/*
 * Runs the plug-in collection on a real SQLite file: creating and upgrading its tables, replacing
 * a damaged file, waiting for locks, looking up folders and plug-ins, keeping the history and
 * finding moved files. The database tests act through collection() and check the outcome with SQL,
 * either on an open connection or through sqliteShell, which is given the file's path. A test that
 * compares the file's bytes or replaces it calls release() first; the next collection() opens the
 * file anew. Tests built on FilledCollection share one set of rows and rely on their ids.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "CollectionFixture.h"
#include "processing/model/ObjectAddress.h"
#include "vardun/com/threads/TimedLock.h"

namespace corvane::test {
namespace {

using processing::PluginInfo;
using vardun::cpsqlite::DataBaseQueryFailed;

// Searched for word for word in the .schema output, so spacing counts, down to the two spaces
// before ON DELETE CASCADE. SQLite keeps the text of a CREATE TABLE statement as it was written,
// so a reworded statement fails the search even if it makes the same table.
const char* const kCreateTexts[] = {
    "CREATE TABLE folders ( id INTEGER PRIMARY KEY AUTOINCREMENT, parentFolderID INTEGER UNSIGNED NULL,name VARCHAR(45) NOT NULL, "
    "location TEXT NOT NULL, scanstamp INTEGER UNSIGNED NULL, visible BOOLEAN NOT NULL DEFAULT 1, doNotDelete BOOLEAN NOT NULL DEFAULT 0,"
    "FOREIGN KEY(parentFolderID) REFERENCES folders(id) ON UPDATE CASCADE  ON DELETE CASCADE, UNIQUE ( location ) );",
    "CREATE TABLE plugins ( id INTEGER PRIMARY KEY AUTOINCREMENT, location TEXT NOT NULL, uid INTEGER NOT NULL, uidX TEXT, "
    "plugin_type INTEGER NOT NULL DEFAULT 0, is_synth INTEGER NOT NULL DEFAULT 0, folderID INTEGER UNSIGNED NULL,name VARCHAR(50) NOT NULL, "
    "access INTEGER DEFAULT 0, timestamp INTEGER NOT NULL DEFAULT 0, scanstamp INTEGER NOT NULL DEFAULT 0, doNotDelete BOOLEAN NOT NULL DEFAULT 0,"
    "FOREIGN KEY(folderID) REFERENCES folders(id) ON UPDATE CASCADE  ON DELETE CASCADE,UNIQUE ( location ) );",
    "CREATE TABLE currentscan ( scanstamp INTEGER UNSIGNED NULL);",
    "CREATE TABLE history ( id INTEGER PRIMARY KEY AUTOINCREMENT, plugId INTEGER NOT NULL, timestamp INTEGER NOT NULL, "
    "FOREIGN KEY(plugId) REFERENCES plugins(id) ON UPDATE CASCADE  ON DELETE CASCADE);",
};

// Binary mode keeps every byte, so two results can be compared exactly. A file that cannot be
// opened reads as an empty string.
std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Matches on a part of the name, so whatever stands before and after the marker does not matter.
std::vector<fs::path> damagedCopies(const fs::path& folder)
{
    std::vector<fs::path> found;
    // Looks at the folder itself, not below it, and in no fixed order; callers check the count
    // before they take an element.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find("_plugin_db_dump.damaged-") != std::string::npos)
            found.push_back(entry.path());
    return found;
}

TEST_F(CollectionTest, FirstStartCreatesTheFourTablesAndTheRootRow)
{
    collection();
    release();
    const auto schema = sqliteShell(dbPath(), ".schema");
    for (const char* text : kCreateTexts)
        EXPECT_NE(schema.find(text), std::string::npos) << text << "\n--- in ---\n" << schema;
    // quote() prints SQL NULL as the word NULL; without it the shell would print nothing, which
    // looks the same as an empty string.
    EXPECT_EQ(sqliteShell(dbPath(), "SELECT id, quote(parentFolderID), name, location FROM folders;"), "1|NULL|root|/\n");
    // Counts cannot be negative, so the sum is 0 only when all three tables are empty.
    EXPECT_EQ(sqliteShell(dbPath(), "SELECT (SELECT COUNT(*) FROM plugins) + (SELECT COUNT(*) FROM history) + (SELECT COUNT(*) FROM currentscan);"), "0\n");
    // A second open keeps the one root row.
    collection();
    EXPECT_EQ(rows("SELECT * FROM folders;").size(), 1u);
}

// The hand-made tables lack uidX in plugins, doNotDelete in both plugins and folders, and the
// foreign keys. Opening the file must add the columns without touching the two folders and the
// plug-in already stored.
TEST_F(CollectionTest, AnOldSchemaGainsItsColumnsAndKeepsItsRows)
{
    // The file has to exist before the first collection() call, because that call opens and
    // upgrades it.
    sqliteShell(dbPath(),
                "CREATE TABLE folders (id INTEGER PRIMARY KEY AUTOINCREMENT, parentFolderID INTEGER UNSIGNED NULL, name VARCHAR(45) NOT NULL, "
                "location TEXT NOT NULL, scanstamp INTEGER UNSIGNED NULL, visible BOOLEAN NOT NULL DEFAULT 1, UNIQUE (location));"
                "CREATE TABLE plugins (id INTEGER PRIMARY KEY AUTOINCREMENT, location TEXT NOT NULL, uid INTEGER NOT NULL, "
                "plugin_type INTEGER NOT NULL DEFAULT 0, is_synth INTEGER NOT NULL DEFAULT 0, folderID INTEGER UNSIGNED NULL, "
                "name VARCHAR(50) NOT NULL, access INTEGER DEFAULT 0, timestamp INTEGER NOT NULL DEFAULT 0, scanstamp INTEGER NOT NULL DEFAULT 0, UNIQUE (location));"
                "CREATE TABLE currentscan (scanstamp INTEGER UNSIGNED NULL);"
                "CREATE TABLE history (id INTEGER PRIMARY KEY AUTOINCREMENT, plugId INTEGER NOT NULL, timestamp INTEGER NOT NULL);"
                "INSERT INTO folders (name, parentFolderID, location) VALUES ('root', NULL, '/');"
                "INSERT INTO folders (name, parentFolderID, location, scanstamp) VALUES ('vst', 1, '/vst', 5);"
                "INSERT INTO plugins (location, uid, plugin_type, folderID, name, access, timestamp) VALUES ('/vst/a.so', 0, 1, 2, 'A', 1, 77);"
                "INSERT INTO currentscan VALUES (5);");
    const auto info = collection().getPlugin("/vst/a.so");
    EXPECT_EQ(info.name, "A");
    EXPECT_EQ(info.timestamp, 77);
    // This row was stored without a uidX. The record then carries the four-letter text NULL, not
    // an empty string.
    EXPECT_EQ(info.uidX, "NULL");
    // Rows older than the column must read 0, the default that the current create text gives.
    EXPECT_EQ(rows("SELECT doNotDelete FROM folders WHERE id = 2;").at(0)->get("doNotDelete"), "0");
    EXPECT_EQ(rows("SELECT doNotDelete FROM plugins;").at(0)->get("doNotDelete"), "0");
    EXPECT_EQ(rows("SELECT * FROM folders;").size(), 2u);
    // A file that only lacks columns is upgraded in place. A copy here would mean it had been
    // taken for damaged and replaced.
    EXPECT_TRUE(damagedCopies(m_base).empty());
}

// In each case the collection must start afresh with the root row alone, leave one copy with
// exactly the old bytes, and ask the user nothing.
TEST_F(CollectionTest, ADamagedFileIsKeptAsideAndReplaced)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    // Three degrees of damage: no database at all, a sound database with foreign contents, and a
    // database that has pages but fails its check.
    const Case cases[] = {
        {"random bytes",
         [](const fs::path& file) {
             // The fixed seed gives the same bytes on every run, so a failure can be repeated.
             std::mt19937 random(7);
             std::ofstream out(file, std::ios::binary);
             for (int i = 0; i < 8192; ++i)
                 out.put(static_cast<char>(random()));
         }},
        {"a database without the tables", [](const fs::path& file) { sqliteShell(file, "CREATE TABLE other (a); INSERT INTO other VALUES (1);"); }},
        {"a database whose quick check fails",
         [](const fs::path& file) {
             // The recursive query counts from 1 to 2000 and stores 100 hex digits per row, about
             // 200 KB, so the file reaches well past the bytes overwritten below.
             sqliteShell(file, "CREATE TABLE t (a); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                               "INSERT INTO t SELECT hex(randomblob(50)) FROM n; CREATE INDEX ti ON t (a);");
             // Opening for both reading and writing keeps the contents; opening for writing alone
             // would empty the file.
             std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
             // With pages of 4096 bytes this is offset 20490, ten bytes into the sixth page. The
             // 3000 bytes end at 23490, before the page does at 24576, so one page is hit.
             bytes.seekp(4096 * 5 + 10);  // inside a page of the index
             bytes << std::string(3000, '\xff');
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies from the case before must go, or the count of one below would not hold.
        for (const auto& copy : damagedCopies(m_base))
            fs::remove(copy);
        // A missing file is no error here, which the first round needs. Later rounds must remove
        // the fresh database, or the shell commands would add to it.
        fs::remove(dbPath());
        c.make(dbPath());
        // Read before collection(), which puts a new file in this place.
        const auto before = readAll(dbPath());
        collection();
        EXPECT_EQ(rows("SELECT * FROM folders;").size(), 1u);
        release();
        const auto copies = damagedCopies(m_base);
        // Must stop the test on failure, since front() of an empty vector is undefined.
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(readAll(copies.front()), before);
        EXPECT_TRUE(m_dialogs->requests().empty());
    }
}

TEST_F(CollectionTest, AFileLockedByAnotherProcessIsLeftAsItWas)
{
    // The 12 is a marker: reading it back at the end shows that the same file is still in use.
    collection().getDataBase()->getExecuter()->exec("INSERT INTO currentscan (scanstamp) VALUES (12);");
    release();
    // A file of an older build, in rollback-journal mode: the other process's exclusive lock keeps
    // even readers out beyond the (shortened) busy wait.
    ASSERT_EQ(sqliteShell(dbPath(), "PRAGMA journal_mode=DELETE;"), "delete\n");
    vardun::com::LockWaits::setTestDivisor(100);  // 30 s become 300 ms
    // The divisor is shared by the whole process. The destructor restores it on every way out,
    // including a failed ASSERT, so later tests wait at full length.
    struct RestoreWaits {
        ~RestoreWaits() { vardun::com::LockWaits::setTestDivisor(1); }
    } restore;
    const auto before = readAll(dbPath());
    {
        // Held to the end of this block; the checks after it need the file free again.
        ForeignLock lock(dbPath());
        // Wait (bounded) until the other process holds the lock.
        bool held = false;
        for (int i = 0; i < 100 && !held; ++i) {
            // In rollback-journal mode an exclusive lock refuses readers too, so a plain SELECT is
            // enough to notice it.
            held = sqliteShell(dbPath(), "SELECT COUNT(*) FROM sqlite_master;").find("locked") != std::string::npos;
            if (!held)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(held) << "sqlite3 did not take the lock within 5 s";
        EXPECT_THROW(com::PluginCollection::instance(), vardun::cpsqlite::DataBaseException);
    }
    const auto boxes = m_dialogs->requests();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error.");
    EXPECT_EQ(boxes[0].kind, 2);
    EXPECT_EQ(boxes[0].text,
              "Could not create/access the databasefile in your Corvane folder. Please check write protection or try to run host as administrator.");
    // Locked is not damaged: the bytes stay the same and no copy is set aside.
    EXPECT_EQ(readAll(dbPath()), before);
    EXPECT_TRUE(damagedCopies(m_base).empty());
    // The failed attempt must not stick: with the lock gone, the next call opens the file
    // normally.
    EXPECT_EQ(collection().getDataBase()->getExecuter() != nullptr, true);
    EXPECT_EQ(rows("SELECT scanstamp FROM currentscan;").at(0)->get("scanstamp"), "12");
}

TEST_F(CollectionTest, TheCollectionKeepsAWriteAheadLogAndWaitsForAnotherProcesssWrite)
{
    collection().getDataBase()->getExecuter()->exec("INSERT INTO currentscan (scanstamp) VALUES (12);");
    EXPECT_EQ(sqliteShell(dbPath(), "PRAGMA journal_mode;"), "wal\n");
    // Held by pointer so that the second thread can end the lock in the middle of the test.
    auto lock = std::make_unique<ForeignLock>(dbPath());
    bool held = false;
    for (int i = 0; i < 100 && !held; ++i) {
        // BEGIN IMMEDIATE asks for the write lock and so fails while the other process has it;
        // ROLLBACK gives it back if the attempt succeeds. A SELECT would prove nothing, because
        // readers are not held up in write-ahead mode.
        held = sqliteShell(dbPath(), "BEGIN IMMEDIATE; ROLLBACK;").find("locked") !=
               std::string::npos;
        if (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(held) << "sqlite3 did not take the write lock within 5 s";
    // Reading goes on beside the other process's write; our own write waits for its commit.
    EXPECT_EQ(rows("SELECT scanstamp FROM currentscan;").size(), 1u);
    // The release needs its own thread, since this one is blocked inside the UPDATE until the lock
    // is gone.
    std::thread releaser([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lock.reset();
    });
    // The busy wait runs at full length here. Divided by 100, as in the test before, it would last
    // 300 ms, no longer than the lock is held.
    EXPECT_NO_THROW(collection().getDataBase()->getExecuter()->exec("UPDATE currentscan SET scanstamp = 13;"));
    // The thread uses lock by reference, so it has to end before lock goes out of scope.
    releaser.join();
    EXPECT_EQ(sqliteShell(dbPath(), "SELECT scanstamp FROM currentscan;"), "13\n");
}

TEST_F(CollectionTest, FirstUseFromTwoThreadsMakesOneCollection)
{
    // Ten rounds, because the two first uses need not overlap in a single one. Each pointer is
    // written by one thread and read only after both joins, so no lock is needed.
    for (int round = 0; round < 10; ++round) {
        std::shared_ptr<com::PluginCollection> a, b;
        std::thread one([&a] { a = com::PluginCollection::instance(); });
        std::thread two([&b] { b = com::PluginCollection::instance(); });
        one.join();
        two.join();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a, b);
    }
    EXPECT_EQ(sqliteShell(dbPath(), "SELECT COUNT(*) FROM folders;"), "1\n");
}

// Adds one visible folder, a hidden folder inside it and four plug-ins to the fresh database. The
// plug-ins get the ids 1 to 4 in the order of insertion; tests use 1 for the EQ and 2 for Kars.
class FilledCollection : public CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        // A folder row with an id past 32 bits, as a long-lived database reaches.
        sql()->exec("INSERT INTO folders (id, name, parentFolderID, location, scanstamp) VALUES (4294967297, 'vst', 1, '/vst', 1);"
                    "INSERT INTO folders (name, parentFolderID, location, scanstamp, visible) VALUES ('hidden', 4294967297, '/vst/hidden', 1, 0);"
                    "INSERT INTO plugins (location, uid, uidX, plugin_type, is_synth, folderID, name, access, timestamp) VALUES "
                    "('/vst/3BandEQ-vst.so', 0, '1144210769', 1, 0, 4294967297, '3 Band EQ', 1, 100),"
                    "('/vst/Kars-vst.so', 0, '1147757426', 1, 1, 4294967297, 'Kars', 1, 200),"
                    "('/vst/broken.so', 0, NULL, 0, 0, 4294967297, 'broken', 2, 300),"
                    "('/vst/fast.so', 0, NULL, 0, 0, 4294967297, 'fast.so', 0, 0);");
    }
};

TEST_F(FilledCollection, LookupsAndCounts)
{
    auto& plugins = collection();
    const auto eq = plugins.getPlugin("/vst/3BandEQ-vst.so");
    EXPECT_EQ(eq.name, "3 Band EQ");
    EXPECT_EQ(eq.uidX, "1144210769");
    EXPECT_EQ(eq.plugin_type, 1);
    EXPECT_EQ(eq.timestamp, 100);
    EXPECT_EQ(eq.access, 1);
    EXPECT_EQ(eq.id, 1);
    EXPECT_EQ(plugins.getPlugin("/vst/Kars-vst.so").is_synth, 1);
    EXPECT_TRUE(plugins.getPlugin("/vst/none.so").location.empty());

    // The trailing slash is ignored, since the row is stored as /vst. The id is 2^32 + 1, whose
    // low 32 bits are 1, the root's id, so a cut to 32 bits would find the wrong folder.
    EXPECT_EQ(plugins.getFolderByLocation("/vst/").id, 4294967297);
    EXPECT_EQ(plugins.getFolderByLocation("/vst").name, "vst");
    // An id of 0 means not found; an empty path is refused with an exception instead.
    EXPECT_EQ(plugins.getFolderByLocation("/nowhere").id, 0);
    EXPECT_THROW(plugins.getFolderByLocation(""), std::out_of_range);
    EXPECT_EQ(plugins.getFolder(4294967297).name, "vst");
    EXPECT_EQ(plugins.getFolder(1).name, "root");  // not the low half of the other id
    EXPECT_EQ(plugins.getFolder(99).id, 0);

    com::PluginCollection::FolderList folders;
    plugins.getFolders(1, folders);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders.front().id, 4294967297);
    // The list still holds the entry from the call before, so getFolders adds to what it is given:
    // clearing it first would leave 0 entries, and listing the hidden child would make 2.
    plugins.getFolders(4294967297, folders);
    EXPECT_EQ(folders.size(), 1u);  // the hidden child is not listed

    com::PluginCollection::PluginList list;
    plugins.getPlugins(4294967297, list, false);
    EXPECT_EQ(list.size(), 3u);
    list.clear();
    plugins.getPlugins(4294967297, list, true);
    EXPECT_EQ(list.size(), 4u);

    // Follows the access column: 1 counts as succeeded (the EQ and Kars), 2 as failed (broken.so)
    // and 0 as skipped (fast.so).
    EXPECT_EQ(plugins.getSucceededCount(), 2);
    EXPECT_EQ(plugins.getFailedCount(), 1);
    EXPECT_EQ(plugins.getSkippedCount(), 1);
}

TEST_F(FilledCollection, AValueThatIsNoNumberReadsAsTheDefault)
{
    // SQLite stores text in an INTEGER column as it is when it does not look like a number, so
    // such a row can exist.
    sql()->exec("UPDATE plugins SET timestamp = 'soon', access = NULL WHERE location = '/vst/Kars-vst.so';");
    const auto kars = collection().getPlugin("/vst/Kars-vst.so");
    EXPECT_EQ(kars.timestamp, 0);
    EXPECT_EQ(kars.access, 0);
    EXPECT_EQ(kars.name, "Kars");
}

// Every configured folder needs a row below the root, and with none configured the root must have
// no children. An additional child does no harm otherwise: /vst is still there when the first TRUE
// is expected.
TEST_F(FilledCollection, UpToDateFollowsTheConfiguredFolders)
{
    auto& settings = com::Settings::instance();
    EXPECT_FALSE(collection().isUpToDate());  // the root has a child, none configured
    fs::create_directories(m_base / "a");
    settings.addPluginFolder((m_base / "a").string());
    EXPECT_FALSE(collection().isUpToDate());
    sql()->exec("INSERT INTO folders (name, parentFolderID, location) VALUES ('a', 1, ?);",
                {std::make_shared<vardun::cpsqlite::TextParameter>(1, (m_base / "a").string())});
    EXPECT_TRUE(collection().isUpToDate());
    settings.removePluginFolder((m_base / "a").string());
    sql()->exec("DELETE FROM folders WHERE id != 1;");
    EXPECT_TRUE(collection().isUpToDate());
}

TEST_F(FilledCollection, HistoryNewestFirstAndMostUsed)
{
    auto& plugins = collection();
    std::int64_t clock = 1394039000;  // 2014-Mar-05 17:03:20 UTC
    // Captured by reference, so changing the variable moves the collection's time.
    plugins.setClock([&clock] { return clock; });
    const auto eq = plugins.getPlugin("/vst/3BandEQ-vst.so");
    const auto kars = plugins.getPlugin("/vst/Kars-vst.so");
    plugins.addToHistory(eq);
    clock += 60;
    plugins.addToHistory(kars);
    // The 3723 seconds are 1 h, 2 min and 3 s.
    clock = 4102444800 + 3723;  // past 2038: 2100-Jan-01 01:02:03
    plugins.addToHistory(eq);
    PluginInfo ghost;
    ghost.id = 999;
    // No plug-in has the id 999, so the entry is refused and must not show up in the lists below.
    EXPECT_THROW(plugins.addToHistory(ghost), DataBaseQueryFailed);

    com::PluginCollection::PluginList used;
    com::PluginCollection::Labels labels;
    plugins.getRecentlyUsed(used, labels);
    // One entry for each use, so the EQ appears twice; the list of most used has one entry for
    // each plug-in, with the number of uses as its label.
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ((std::vector<std::string>(labels.begin(), labels.end())),
              (std::vector<std::string>{"[2100-Jan-01 01:02:03]", "[2014-Mar-05 17:04:20]", "[2014-Mar-05 17:03:20]"}));
    EXPECT_EQ(used.front().name, "3 Band EQ");
    EXPECT_EQ(used.front().timestamp, 100);  // the record keeps the file's time

    used.clear();
    labels.clear();
    plugins.getMostUsed(used, labels);
    ASSERT_EQ(used.size(), 2u);
    EXPECT_EQ(used.front().name, "3 Band EQ");
    EXPECT_EQ(labels.front(), "[2]");
    EXPECT_EQ(labels.back(), "[1]");

    // A history time no date can show skips its own entry only.
    sql()->exec("INSERT INTO history (plugId, timestamp) VALUES (2, 9000000000000000000), (2, -9000000000000000000);");
    used.clear();
    labels.clear();
    plugins.getRecentlyUsed(used, labels);
    // Both odd entries are left out of the records and of the labels, so the two lists still match
    // by position.
    EXPECT_EQ(used.size(), 3u);
    EXPECT_EQ(labels.size(), 3u);
    used.clear();
    labels.clear();
    plugins.getMostUsed(used, labels);

    labels.push_back("odd");
    // The lists now differ in length, with 2 records and 3 labels, so positions no longer match.
    // Both calls must leave them as they are.
    plugins.getMostUsed(used, labels);
    plugins.getRecentlyUsed(used, labels);
    EXPECT_EQ(used.size(), 2u);
    EXPECT_EQ(labels.size(), 3u);
}

TEST_F(FilledCollection, DeletingAFolderTakesItsChildrenPluginsAndHistory)
{
    collection().addToHistory(collection().getPlugin("/vst/Kars-vst.so"));
    // The delete runs from the folder to its child folder and plug-ins, and from Kars to its
    // history entry. SQLite follows these cascades only on a connection that has foreign keys
    // switched on.
    sql()->exec("DELETE FROM folders WHERE id = 4294967297;");
    EXPECT_EQ(rows("SELECT * FROM folders;").size(), 1u);
    EXPECT_TRUE(rows("SELECT * FROM plugins;").empty());
    EXPECT_TRUE(rows("SELECT * FROM history;").empty());
}

TEST_F(FilledCollection, ResolvePluginFindsMovedFiles)
{
    auto& plugins = collection();
    // resolvePlugin also changes the record it is given, so each case states both the result and
    // what is left in the argument.
    struct Case {
        const char* what;
        PluginInfo given;
        std::string resolved;  // empty: not found
        std::string leftInGiven;
    };
    auto info = [](std::string location, std::string name, std::string uidX, int type, int synth) {
        PluginInfo i;
        i.location = std::move(location);
        i.name = std::move(name);
        i.uidX = std::move(uidX);
        i.plugin_type = type;
        i.is_synth = synth;
        return i;
    };
    // The part from @ on is put back after a hit: /old/3BandEQ-vst.so@12 becomes
    // /vst/3BandEQ-vst.so@12. After a miss it is gone from the argument: /old/none.so@1 becomes
    // /old/none.so. Name or id text may find the row, but type and synth flag have to agree as
    // well.
    const Case cases[] = {
        {"same place", info("/vst/3BandEQ-vst.so@12", "", "", 0, 0), "/vst/3BandEQ-vst.so@12", "/vst/3BandEQ-vst.so@12"},
        {"moved, by name", info("/old/3BandEQ-vst.so@12", "3 Band EQ", "1144210769", 1, 0), "/vst/3BandEQ-vst.so@12", "/vst/3BandEQ-vst.so@12"},
        {"moved, by id text", info("/old/K.so", "Renamed", "1147757426", 1, 1), "/vst/Kars-vst.so", "/vst/Kars-vst.so"},
        {"moved, synth flag differs", info("/old/K.so@3", "Kars", "1147757426", 1, 0), "", "/old/K.so"},
        {"moved, type differs", info("/old/K.so", "Kars", "1147757426", 2, 1), "", "/old/K.so"},
        {"unknown", info("/old/none.so@1", "None", "5", 1, 0), "", "/old/none.so"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, because the cases are const and the call writes to its argument.
        auto given = c.given;
        const auto resolved = plugins.resolvePlugin(given);
        EXPECT_EQ(resolved.location, c.resolved);
        EXPECT_EQ(given.location, c.leftInGiven);
    }
    // Called directly, the search also fills in the stored row's id and time.
    auto moved = info("/old/3BandEQ-vst.so", "3 Band EQ", "1144210769", 1, 0);
    ASSERT_TRUE(plugins.findMovedPlugin(moved));
    EXPECT_EQ(moved.id, 1);
    EXPECT_EQ(moved.timestamp, 100);
}

TEST(CollectionAddress, GroupFollowsThePluginType)
{
    // Types without a group of their own, here 0 and 9, fall back to unknown-plugin.
    const std::pair<int, const char*> cases[] = {{1, "vst2x"}, {2, "vst3x"}, {3, "dx"}, {4, "au"}, {5, "lua"}, {0, "unknown-plugin"}, {9, "unknown-plugin"}};
    for (const auto& [type, group] : cases) {
        PluginInfo info;
        info.plugin_type = type;
        info.location = "/usr/lib/vst/3BandEQ-vst.so@1";
        // The @1 belongs to the location and must come back whole as the address's argument.
        const kel::processing::ObjectAddress address(com::toObjectAddress(info));
        EXPECT_EQ(address.domain, "processing");
        EXPECT_EQ(address.group, group);
        EXPECT_EQ(address.type, "Plugin");
        EXPECT_EQ(address.argument, info.location);
    }
    PluginInfo vst;
    vst.plugin_type = 1;
    vst.location = "/p/a.so";
    // rfind with position 0 tests only the start of the text.
    EXPECT_EQ(com::toObjectAddress(vst).rfind("kel.processing.vst2x.Plugin(", 0), 0u);
    EXPECT_EQ(com::stripTrailingSlash("/a/"), "/a");
    EXPECT_EQ(com::stripTrailingSlash("/a"), "/a");
}

}  // namespace
}  // namespace corvane::test
