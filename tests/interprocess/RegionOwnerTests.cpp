// Regions per user: the system's names carry the user's id, a region another user made is refused
// by name (two real users: root and "nobody"), a session region records its parties' process ids,
// and the regions of sessions whose processes all ended are removed, and no others.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "interprocess/InterprocessSupport.h"
#include "interprocess/TestSession.h"
#include "processing/interprocess/RemoteChannelManager.h"
#include "processing/interprocess/Session.h"
#include "processing/interprocess/SessionManager.h"
#include "processing/interprocess/ShmCom.h"
#include "processing/interprocess/Stream.h"

namespace {

namespace ip = kel::processing::interprocess;
using corvane::test::ChildProcess;
using corvane::test::messageOf;
using corvane::test::RegionNames;
using corvane::test::TestSession;
using ip::Session;

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

/// A session host in the peer program, killed as a host process can be: its region stays.
void leaveKilledHost(const std::string& name)
{
    ChildProcess peer({CORVANE_TEST_PEER, "host", name});
    ASSERT_EQ(peer.readLine(), "ready");
    peer.kill(SIGKILL);
}

class TestTable : public ip::SessionManager {
public:
    explicit TestTable(const std::string& name) { initManager(name); }
};

TEST(RegionOwner, namesCarryTheUserAndTheRecordNamesBothPartiesUntilEachLeaves)
{
    RegionNames names;
    const auto name = names.make("ps-");
    EXPECT_EQ(ip::regionPath(name), "/dev/shm/" + name + "-" + std::to_string(::geteuid()));
    auto host = std::make_unique<TestSession>(name, true);
    EXPECT_TRUE(std::filesystem::exists(ip::regionPath(name)));
    EXPECT_FALSE(std::filesystem::exists("/dev/shm/" + name));

    int hostPid = -1, clientPid = -1;
    ASSERT_TRUE(Session::readParties(name, hostPid, clientPid));
    EXPECT_EQ(hostPid, ::getpid());
    EXPECT_EQ(clientPid, 0);
    {
        ChildProcess peer({CORVANE_TEST_PEER, "client", name});
        ASSERT_EQ(peer.readLine(), "ready");
        ASSERT_TRUE(Session::readParties(name, hostPid, clientPid));
        EXPECT_EQ(clientPid, peer.pid());
        EXPECT_TRUE(contains(Session::listRegions(), name));
        peer.closeInput();
        ASSERT_TRUE(peer.waitForExit(std::chrono::seconds(5)));
    }
    ASSERT_TRUE(Session::readParties(name, hostPid, clientPid));
    EXPECT_EQ(hostPid, ::getpid());
    EXPECT_EQ(clientPid, 0);  // the client that left in order cleared its own
}

TEST(RegionOwner, onlyRegionsWhoseRecordedProcessesAllEndedAreRemoved)
{
    RegionNames names;
    // Host and bridge both gone: stale, whatever the kind.
    const auto deadBridge = names.make("bs-");
    const auto deadSession = names.make("ps-");
    leaveKilledHost(deadBridge);
    leaveKilledHost(deadSession);
    // A host that died while its client (this process) still holds the session: not yet.
    const auto joined = names.make("ps-");
    ChildProcess peer({CORVANE_TEST_PEER, "host", joined});
    ASSERT_EQ(peer.readLine(), "ready");
    auto client = std::make_unique<TestSession>(joined);
    peer.kill(SIGKILL);
    // A live host of this process, and a region made a moment ago that records nobody yet.
    const auto live = names.make("ws-");
    TestSession liveHost(live, true);
    const auto young = names.make("ps-");
    auto unrecorded = ip::createNewSharedMemory(young, 64);

    // Other processes' stale regions may go too: only the test's own are looked at. A test running
    // beside this one may sweep the dead ones first, so they are checked by being gone.
    auto removed = Session::removeStaleRegions();
    for (const auto& kept : {joined, live, young}) {
        EXPECT_FALSE(contains(removed, kept)) << kept;
        EXPECT_TRUE(corvane::test::regionExists(kept)) << kept;
    }
    EXPECT_FALSE(corvane::test::regionExists(deadBridge));
    EXPECT_FALSE(corvane::test::regionExists(deadSession));

    client.reset();  // the last live party left: the region is stale now
    removed = Session::removeStaleRegions();
    EXPECT_FALSE(corvane::test::regionExists(joined));
    EXPECT_FALSE(contains(removed, live));
    EXPECT_TRUE(corvane::test::regionExists(live));
}

// ---- another user on the machine ------------------------------------------------------------------

/// Makes the region `name` of this user's name form as the user "nobody" would (mode `mode`,
/// `size` bytes, all zero), in a child process that becomes nobody. False when that is impossible.
bool makeAsNobody(const std::string& name, mode_t mode, off_t size)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        return false;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const std::string path = ip::regionPath(name);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        if (fd < 0 || ::fchmod(fd, mode) != 0 || ::ftruncate(fd, size) != 0)
            ::_exit(3);
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// The other user's regions are removed when the test ends (root may remove them).
struct ForeignRegions {
    std::vector<std::string> names;
    ~ForeignRegions()
    {
        for (const auto& name : names)
            ::unlink(ip::regionPath(name).c_str());
    }
};

bool allZero(const std::string& name)
{
    std::ifstream in(ip::regionPath(name), std::ios::binary);
    char byte = 0;
    while (in.get(byte))
        if (byte != 0)
            return false;
    return true;
}

TEST(RegionOwner, aRegionAnotherUserMadeIsRefusedByNameAndOurOwnChannelsStillWork)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    RegionNames names;
    ForeignRegions foreign;
    const auto table = names.make("corvane-table-");
    const auto stream = names.make("corvane-stream-");
    const auto session = names.make("bs-");
    for (const auto& name : {table, stream, session}) {
        ASSERT_TRUE(makeAsNobody(name, 0666, 44800)) << "cannot make " << name << " as nobody";
        foreign.names.push_back(name);
    }
    const std::string owner = "it belongs to user " + std::to_string(::getpwnam("nobody")->pw_uid) + " with mode 0666";
    auto refusal = [&](const std::string& name) { return "shared memory '" + ip::systemRegionName(name) + "' refused: " + owner; };

    // The table, a stream and a session: each refused by its name, nothing written into it.
    EXPECT_NE(messageOf([&] { TestTable squatted(table); }).find(refusal(table)), std::string::npos);
    EXPECT_NE(messageOf([&] { ip::Stream::open(stream); }).find(refusal(stream)), std::string::npos);
    EXPECT_EQ(messageOf([&] { TestSession client(session); }),
              "create session 'session-? " + session + "' failed: " + refusal(session) + ", not to user 0 with mode 0600");
    EXPECT_NE(messageOf([&] { TestSession host(session, true); }).find(refusal(session)), std::string::npos);
    for (const auto& name : {table, stream, session})
        EXPECT_TRUE(allZero(name)) << name << " was written";

    // A channel published with the squatted stream is refused by name; our own channel reads.
    auto& channels = ip::RemoteChannelManager::instance();
    const auto ours = names.make("corvane-stream-");
    auto sender = ip::Stream::create(ours, 64, 2, 0);
    std::vector<float> left(64, 0.25f), right(64, -0.25f);
    ASSERT_TRUE(sender->writeBlock(left.data(), right.data(), 1000));
    const auto ourChannel = ip::createUniqueName();
    const auto squattedChannel = ip::createUniqueName();
    channels.publish(ourChannel, ours, "ours");
    channels.publish(squattedChannel, stream, "squatted");
    EXPECT_NE(messageOf([&] { channels.openStream(squattedChannel); }).find(refusal(stream)), std::string::npos);
    auto received = channels.openStream(ourChannel);
    ASSERT_NE(received, nullptr);
    std::vector<float> readLeft(64), readRight(64);
    std::int32_t position = -1;
    ASSERT_TRUE(received->tryLockSharable());
    EXPECT_EQ(received->readBlock(readLeft.data(), readRight.data(), 64, position), 0);
    received->unlockSharable();
    EXPECT_EQ(readLeft, left);
    EXPECT_EQ(readRight, right);
    channels.unpublish(ourChannel);
    channels.unpublish(squattedChannel);
}

TEST(RegionOwner, aRegionOfOursThatOthersMayWriteIsRefusedToo)
{
    RegionNames names;
    const auto name = names.make("corvane-open-");
    ip::createSharedMemory(name, 64);
    ASSERT_EQ(::chmod(ip::regionPath(name).c_str(), 0644), 0);
    EXPECT_EQ(messageOf([&] { ip::openSharedMemory(name); }),
              "shared memory '" + ip::systemRegionName(name) + "' refused: it belongs to user " +
                  std::to_string(::geteuid()) + " with mode 0644, not to user " + std::to_string(::geteuid()) +
                  " with mode 0600");
}

}  // namespace
