/*
 * Checks a table of named entries that several managers share through one shared memory region,
 * within this process and with peer processes. The fixture's join attaches a manager to the
 * region, while RawTable maps the same memory beside it to read or falsify what the manager does
 * not show. The attach count decides the region's life: the last manager to leave removes it. A
 * table whose owners died is recognised by an old heartbeat or a lock that is never released, and
 * the next manager to join takes it over.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interprocess/InterprocessSupport.h"
#include "processing/interprocess/SessionManager.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/threads/TimedLock.h"

namespace {

namespace ip = kel::processing::interprocess;
using corvane::test::messageOf;
using corvane::test::ChildProcess;
using corvane::test::RegionNames;
using ip::SessionManager;
using namespace std::chrono_literals;

/// The table region as its layout, for what the manager does not show.
struct RawTable : corvane::test::RawRegion {
    // Mapping the region this way does not count as joining: with one manager and one RawTable the
    // attach count stays 1.
    explicit RawTable(const std::string& name)
        : RawRegion(name), layout(reinterpret_cast<SessionManager::Layout*>(base))
    {
    }
    std::int32_t attached() const { return ip::loadWord(&layout->attachCount); }
    SessionManager::Layout* layout;
};

class SessionManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<SessionManager> join()
    {
        auto manager = std::make_unique<SessionManager>();
        manager->initManager(name);
        return manager;
    }
    RegionNames names;
    // Must stay below names, which its initialiser uses; members are initialised in the order of
    // their declaration.
    std::string name = names.make("corvane-table-");
};

TEST_F(SessionManagerTest, theFirstManagerMakesAnEmptyTableAndTheLastRemovesIt)
{
    {
        auto manager = join();
        EXPECT_EQ(std::filesystem::file_size(ip::regionPath(name)), 44800u);
        RawTable raw(name);
        EXPECT_EQ(raw.attached(), 1);
        EXPECT_EQ(manager->getNumSessions(), 0);
        // One second of tolerance, as the clock may tick between the stamp and this look.
        EXPECT_LE(std::abs(ip::currentStamp() - raw.layout->heartbeat), 1);
        // Managers are counted, not processes: a second one in the same process raises the count
        // to 2.
        auto second = join();
        EXPECT_EQ(raw.attached(), 2);
    }
    EXPECT_FALSE(corvane::test::regionExists(name));
}

TEST_F(SessionManagerTest, entriesAreAddedFoundAndRemovedByName)
{
    auto table = join();
    table->addSession("alpha", {"one", "first"});
    // Names need not be unique. Lookup and removal take the first match, so removing "alpha" once
    // uncovers the second entry.
    table->addSession("alpha", {"two", "second"});
    table->addSession("beta", {"three", "third"});
    EXPECT_EQ(table->getSession("alpha"), (SessionManager::Texts{"one", "first"}));
    table->removeSession("alpha");
    EXPECT_EQ(table->getSession("alpha"), (SessionManager::Texts{"two", "second"}));
    EXPECT_EQ(table->getNumSessions(), 2);
    std::vector<std::string> listed;
    table->getSessionNames(listed);
    EXPECT_EQ(listed, (std::vector<std::string>{"alpha", "beta"}));  // the freed first entry is skipped

    // An empty name finds nothing, although free entries have empty names.
    EXPECT_EQ(table->getSession(""), SessionManager::Texts{});
    table->removeSession("");
    EXPECT_EQ(table->getNumSessions(), 2);

    const auto unique = table->addUniqueSession({"s", "l"});
    // The table makes up the name itself and returns it, as the only way to find the entry again.
    EXPECT_EQ(unique.size(), 36u);
    EXPECT_EQ(table->getSession(unique), (SessionManager::Texts{"s", "l"}));
}

TEST_F(SessionManagerTest, removingStampsTheChangeAndRemovingAllDoesNot)
{
    auto table = join();
    RawTable raw(name);
    table->addSession("a", {"", ""});
    // A value far from the present, so that a new stamp is easy to tell from an untouched one.
    raw.layout->changeStamp = 5;
    // Nothing matches and nothing is removed, yet the change is stamped.
    table->removeSession("unknown");
    EXPECT_EQ(table->getNumSessions(), 1);
    EXPECT_LE(std::abs(ip::currentStamp() - raw.layout->changeStamp), 1);
    raw.layout->changeStamp = 5;
    table->removeAllSessions();
    EXPECT_EQ(table->getNumSessions(), 0);
    EXPECT_EQ(raw.layout->changeStamp, 5);
}

TEST_F(SessionManagerTest, theTableHolds128EntriesOfTextsUnder100Characters)
{
    auto table = join();
    // 99 characters and the closing NUL fill a field of 100.
    const std::string longest(99, 'n');
    table->addSession(longest, {std::string(99, 'f'), std::string(99, 's')});
    EXPECT_EQ(table->getSession(longest), (SessionManager::Texts{std::string(99, 'f'), std::string(99, 's')}));
    const std::string tooLong(100, 'x');
    // Each of the three fields is too long in turn, and a refused entry must leave nothing behind
    // in the table.
    for (const auto& [entry, texts] : std::vector<std::pair<std::string, SessionManager::Texts>>{
             {tooLong, {"", ""}}, {"n", {tooLong, ""}}, {"n", {"", tooLong}}}) {
        EXPECT_EQ(messageOf([&] { table->addSession(entry, texts); }), "SessionManager: setSession out of bounds");
    }
    EXPECT_EQ(table->getNumSessions(), 1);
    // One entry is there already, so 127 more fill the table to 128.
    for (int i = 1; i < 128; ++i)
        table->addSession("entry" + std::to_string(i), {"", ""});
    EXPECT_EQ(table->getNumSessions(), 128);
    EXPECT_EQ(messageOf([&] { table->addSession("one more", {"", ""}); }), "SessionManager: no sessions left");
    EXPECT_EQ(table->getNumSessions(), 128);
}

TEST_F(SessionManagerTest, textsAreReadWithinTheirFieldsWhateverAnotherProcessWrote)
{
    auto table = join();
    table->addSession("a", {"b", "c"});
    RawTable raw(name);
    auto& entry = raw.layout->entries[0];
    std::memset(entry.name, 'a', sizeof(entry.name));    // no NUL in the name
    std::memset(entry.first, 'b', sizeof(entry.first));  // nor in the texts
    ip::storeWord(&raw.layout->count, 1000);
    std::vector<std::string> listed;
    table->getSessionNames(listed);
    // Listing goes by the entries themselves, not by the count: 1000 is stored there, yet one name
    // comes back, cut at the end of its field.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], std::string(100, 'a'));
    EXPECT_EQ(table->getNumSessions(), 128);  // a count beyond the table is read as a full table
}

TEST_F(SessionManagerTest, aSecondProcessJoinsWithoutClearingTheTable)
{
    auto table = join();
    table->addSession("here", {"s", "l"});
    ChildProcess peer({CORVANE_TEST_PEER, "table", name, "there"});
    // The peer reports the attach count it found after joining: this manager and its own.
    ASSERT_EQ(peer.readLine(), "joined 2");
    std::vector<std::string> listed;
    table->getSessionNames(listed);
    EXPECT_EQ(listed, (std::vector<std::string>{"here", "there"}));
    EXPECT_EQ(table->getSession("there"), (SessionManager::Texts{"stream-there", "label there"}));
    // The end of its input makes the peer leave in good order, which takes its share off the
    // attach count.
    peer.closeInput();
    ASSERT_TRUE(peer.waitForExit(5s));
    EXPECT_EQ(RawTable(name).attached(), 1);
}

TEST_F(SessionManagerTest, aTableLeftByAKilledProcessIsTakenOver)
{
    {
        ChildProcess peer({CORVANE_TEST_PEER, "table", name, "orphan"});
        ASSERT_EQ(peer.readLine(), "joined 1");
        // SIGKILL cannot be caught, so the peer never detaches and its entry and count stay
        // behind.
        peer.kill(SIGKILL);
    }
    {
        RawTable raw(name);
        EXPECT_EQ(raw.attached(), 1);  // nobody left it
        raw.layout->heartbeat = ip::currentStamp() - 10;  // as after ten quiet seconds
    }
    auto table = join();
    // Joining the old table would have given 2; a count of 1 shows that it was started anew,
    // without the orphan's entry.
    EXPECT_EQ(RawTable(name).attached(), 1);
    EXPECT_EQ(table->getNumSessions(), 0);
    EXPECT_EQ(table->getSession("orphan"), SessionManager::Texts{});
}

TEST_F(SessionManagerTest, aTableWhoseLockADeadProcessHoldsIsTakenOver)
{
    {
        // The region is made by hand and only unmapped at the end of the scope; its name and the
        // set lock word remain for join to find.
        auto memory = ip::createSharedMemory(name, SessionManager::kRegionSize);
        auto region = ip::mapRegion(memory);
        auto* layout = static_cast<SessionManager::Layout*>(region->get_address());
        ip::storeWord(layout->tableLock, 1);  // locked, by nobody alive
    }
    // Shortens the lock waits, as join has to wait in vain before it takes the table over. The
    // setting is static and thus goes back to 1 straight after.
    vardun::com::LockWaits::setTestDivisor(100);
    auto table = join();
    vardun::com::LockWaits::setTestDivisor(1);
    table->addSession("works", {"", ""});
    EXPECT_EQ(table->getNumSessions(), 1);
}

TEST_F(SessionManagerTest, aManagerFollowsItsTableWhenAnotherProcessMadeItAnew)
{
    auto table = join();
    table->addSession("old", {"", ""});
    // What a newcomer does with a table it found abandoned.
    ip::removeSharedMemory(name);
    {
        ChildProcess peer({CORVANE_TEST_PEER, "table", name, "new"});
        // The name was free, so the peer made a new region and is alone in it; the manager above
        // still holds the old one.
        ASSERT_EQ(peer.readLine(), "joined 1");
        std::vector<std::string> listed;
        table->getSessionNames(listed);
        EXPECT_EQ(listed, std::vector<std::string>{"new"});
        // The manager has not just read the new table but joined it, so that it counts beside the
        // peer.
        EXPECT_EQ(RawTable(name).attached(), 2);
    }
    EXPECT_EQ(RawTable(name).attached(), 1);
}

TEST_F(SessionManagerTest, joinedManagersKeepTheHeartbeatFresh)
{
    auto table = join();
    RawTable raw(name);
    raw.layout->heartbeat = ip::currentStamp() - 3;
    // Nothing calls the table during the wait, so the heartbeat must be renewed in the background.
    EXPECT_TRUE(corvane::test::eventually([&] { return std::abs(ip::currentStamp() - ip::loadWord(&raw.layout->heartbeat)) <= 1; },
                                          5s));
}

}  // namespace
