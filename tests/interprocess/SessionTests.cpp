#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "interprocess/InterprocessSupport.h"
#include "interprocess/TestSession.h"
#include "processing/interprocess/Session.h"
#include "processing/interprocess/ShmCom.h"
#include "support/ProgramRun.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

namespace ip = kel::processing::interprocess;
using corvane::test::messageOf;
using corvane::test::ChildProcess;
using corvane::test::RegionNames;
using corvane::test::TestSession;
using ip::Session;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

/// The session's region as bytes: the records and where their areas lie.
struct RawSession : corvane::test::RawRegion {
    using RawRegion::RawRegion;
    Session::Record& record(char which) const
    {
        return *reinterpret_cast<Session::Record*>(base + (which == 'A' ? 8 : 228));
    }
    /// The area's offset in the region, from a record's self-relative field.
    std::size_t area(char which, bool result) const
    {
        const std::size_t field = (which == 'A' ? 8 : 228) + (result ? 48 : 44);
        return static_cast<std::size_t>(static_cast<std::int64_t>(field) + word(field));
    }
    /// The presence record of a region of the examples' size: 32 bytes before the party record.
    static constexpr std::size_t kPresence = 27648 - 16 - 32;
    std::int32_t sleepers(char which) const { return word(kPresence + (which == 'A' ? 4 : 8)); }
};

class SessionTest : public ::testing::Test {
protected:
    RegionNames names;
    std::string name = names.make("ps-");
};

TEST_F(SessionTest, theHostLaysOutTheRegionByteForByte)
{
    TestSession host(name, true);
    EXPECT_EQ(std::filesystem::file_size(ip::regionPath(name)), 27648u);
    RawSession raw(name);
    EXPECT_EQ(raw.word(0), 27648);
    EXPECT_EQ(raw.word(4), 1);  // party count
    EXPECT_EQ(raw.word(8), -1);
    EXPECT_EQ(raw.word(228), -1);
    EXPECT_EQ(raw.word(448), 0);  // polling mode
    EXPECT_EQ(raw.area('A', false), 452u);
    EXPECT_EQ(raw.area('A', true), 460u);
    EXPECT_EQ(raw.area('B', false), 1240u);
    EXPECT_EQ(raw.area('B', true), 1248u);
    EXPECT_EQ(raw.word(RawSession::kPresence), Session::kPresenceMark);
    for (const std::size_t core : {12u, 16u, 20u, 24u})  // sender and server cores of A and B: not known
        EXPECT_EQ(raw.word(RawSession::kPresence + core), -1) << "at " << core;
    EXPECT_EQ(host.toString(), "session-host " + name);
    EXPECT_EQ(host.getIncomingArgumentSize(), 8u);
    EXPECT_EQ(host.getOutgoingResultSize(), 780u);
}

TEST_F(SessionTest, aClientJoinsOnceAndAThirdPartyIsRefused)
{
    EXPECT_EQ(messageOf([&] { TestSession missing(name); }).rfind("create session 'session-? " + name + "' failed: ", 0),
              0u);
    TestSession host(name, true);
    TestSession client(name);
    EXPECT_EQ(client.toString(), "session-client " + name);
    RawSession raw(name);
    EXPECT_EQ(raw.word(4), 2);
    EXPECT_EQ(messageOf([&] { TestSession third(name); }), "session already established");
    EXPECT_EQ(raw.word(4), 2);
    EXPECT_EQ(messageOf([&] { TestSession second(name, true); }), "Session exist already");
}

TEST_F(SessionTest, requestsGoBothWaysAndAHandlerCanAskBack)
{
    TestSession host(name, true);
    TestSession client(name);
    EXPECT_EQ(host.call(TestSession::kAdd, 2, 3, 5000), 5);
    EXPECT_EQ(client.call(TestSession::kAdd, 40, 2, 5000), 42);
    // The client's handler sends the host a request while the host waits for its answer.
    EXPECT_EQ(host.call(TestSession::kCallBack, 7, 8, 5000), 15);
    EXPECT_EQ(host.served.load(), 2);
}

TEST_F(SessionTest, aFailingHandlerIsReportedAndTheNextRequestWorks)
{
    TestSession host(name, true);
    TestSession client(name);
    try {
        host.call(TestSession::kThrow, 0, 0, 5000);
        FAIL();
    } catch (const Session::Exception& error) {
        EXPECT_EQ(std::string(error.what()), "session-host " + name + " OPC(2) failed");
        EXPECT_EQ(error.getSourceFile(), "processing/interprocess/Session");
    }
    EXPECT_EQ(messageOf([&] { host.call(static_cast<TestSession::Opcode>(99), 0, 0, 5000); }),
              "session-host " + name + " OPC(99) failed");
    EXPECT_EQ(host.call(TestSession::kAdd, 1, 1, 5000), 2);
}

TEST_F(SessionTest, aPeerThatMissedAnAnswerFailsLaterRequestsAtOnceUntilItAnswersLate)
{
    TestSession host(name, true);
    TestSession client(name);
    try {
        host.call(TestSession::kSlow, 400, 11, 50);  // answers 11 after 400 ms
        FAIL();
    } catch (const Session::TimeOut& error) {
        EXPECT_EQ(std::string(error.what()), "session-host " + name + " OPC(3) timed out");
    }
    RawSession raw(name);
    EXPECT_EQ(raw.word(228), TestSession::kSlow);  // still the peer's
    // While it is out the peer is not answering: the next request fails at once, long time-out or
    // not, and leaves the late request's arguments as they are.
    const auto start = Clock::now();
    EXPECT_EQ(messageOf([&] { host.call(TestSession::kAdd, 1, 2, 30000); }), "session-host " + name + " not answering");
    EXPECT_LT(Clock::now() - start, 100ms);
    EXPECT_EQ(raw.word(raw.area('B', false) + 4), 11) << "the unanswered request's arguments were overwritten";
    // The audio thread's form takes the memory but waits for the late answer, within its own
    // deadline, before it writes arguments of its own.
    {
        auto guard = host.makeRequestMemory();
        ASSERT_EQ(host.lockRequestMemory(guard, Clock::now() + 1s), Session::RequestStatus::Done);
        EXPECT_EQ(host.awaitOutgoingIdle(Clock::now() + 20ms), Session::RequestStatus::TimedOut);
        EXPECT_EQ(raw.word(228), TestSession::kSlow) << "the late request is no longer out";
        EXPECT_EQ(host.awaitOutgoingIdle(Clock::now() + 5s), Session::RequestStatus::Done)
            << "the slow request was never answered; the record holds " << raw.word(228);
    }
    // Once the late answer is in, the next request gets its own answer.
    const auto answered = Clock::now() + 5s;
    while (host.isOutgoingBusy() && Clock::now() < answered)
        std::this_thread::sleep_for(5ms);
    ASSERT_FALSE(host.isOutgoingBusy()) << "the slow request was never answered; the record holds " << raw.word(228);
    EXPECT_EQ(host.call(TestSession::kAdd, 1, 2, 5000), 3);
    EXPECT_EQ(client.served.load(), 2);
}

TEST_F(SessionTest, waitsLastTheirTimeOnTheSteadyClock)
{
    TestSession host(name, true);  // nobody serves its requests
    struct Case {
        std::int32_t mode;
        std::int64_t timeoutMs;
    };
    for (const Case c : {Case{0, 300}, Case{1, 300}}) {
        host.setPollingMode(c.mode);
        const auto start = Clock::now();
        EXPECT_THROW(host.call(TestSession::kAdd, 1, 1, c.timeoutMs), Session::TimeOut);
        const auto took = Clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(c.timeoutMs)) << "mode " << c.mode;
        EXPECT_LT(took, std::chrono::milliseconds(c.timeoutMs + 400)) << "mode " << c.mode;
        RawSession(name).record('B').opcode = -1;  // as if served
    }
    auto held = host.getRequestMemory(1000);
    const auto start = Clock::now();
    EXPECT_EQ(messageOf([&] { host.getRequestMemory(200); }), "session-host " + name + "Session::getRequestMemory() timed out");
    EXPECT_GE(Clock::now() - start, 200ms);
}

// A worker that asks the peer from inside its handler while its session stops: the request still
// ends by its own deadline (the handler's call allows 5 s) even though nobody answers it, so that the
// stop's join returns. Under fast polling its waits end at each look while the session stops.
TEST_F(SessionTest, aRequestUnderWayWhileItsEndStopsStillEndsByItsDeadline)
{
    auto host = std::make_unique<TestSession>(name, true);
    host->setPollingMode(1);
    RawSession raw(name);
    // A request on record A written by hand: the host's worker serves it by asking back on record B,
    // which nobody serves.
    ip::storeWord(&raw.record('A').opcode, TestSession::kCallBack);
    ip::wakeWord(&raw.record('A').opcode);
    ASSERT_TRUE(corvane::test::eventually([&] { return ip::loadWord(&raw.record('B').opcode) == TestSession::kAdd; }, 2s))
        << "record B holds " << ip::loadWord(&raw.record('B').opcode);
    const auto start = Clock::now();
    auto stopped = std::async(std::launch::async, [&] { host.reset(); });
    const bool inTime = stopped.wait_for(9s) == std::future_status::ready;
    EXPECT_TRUE(inTime) << "the worker still waits for record B after 9 s";
    if (!inTime)
        ip::storeWord(&raw.record('B').opcode, Session::kIdle);  // as if served, so that the stop ends
    stopped.get();
    EXPECT_LT(Clock::now() - start, 9s);
}

// Whoever writes an opcode word makes the wake call only when the presence record counts a sleeper
// on that word. A sleeper left out waits out the wake limit for each request and answer: the 40
// exchanges below would take about two seconds instead of a tenth.
TEST_F(SessionTest, anEndThatSleepsOnAWordIsCountedThereAndWokenAtOnce)
{
    TestSession host(name, true);
    TestSession client(name);
    RawSession raw(name);
    // While the host's worker takes a second in its handler, the client's sender sleeps on record
    // A for the answer and the client's worker on record B for a request.
    auto slow = std::async(std::launch::async, [&] { return client.call(TestSession::kSlow, 1000, 5, 5000); });
    EXPECT_TRUE(corvane::test::eventually([&] { return raw.sleepers('A') == 1 && raw.sleepers('B') == 1; }, 900ms))
        << "sleepers on A " << raw.sleepers('A') << ", on B " << raw.sleepers('B');
    EXPECT_EQ(slow.get(), 5);
    for (const std::int32_t mode : {0, 1}) {
        host.setPollingMode(mode);
        const auto start = Clock::now();
        for (std::int32_t i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(1ms);  // the host's worker goes to sleep (fast polling looks for 30 µs)
            EXPECT_EQ(client.call(TestSession::kAdd, i, 1, 5000), i + 1);
            EXPECT_EQ(client.call(TestSession::kSlow, 2, i, 5000), i);  // the client's sender goes to sleep
        }
        const auto took = Clock::now() - start;
        EXPECT_LT(took, 40 * Session::kWakeLimit / 2)
            << "mode " << mode << ": " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    }
}

// A session kind's housekeeping runs on the worker's tick, at least every kIdleWait or so, both while
// no request comes and while requests follow each other without a pause between them.
TEST_F(SessionTest, theWorkersTickComesWhileItIdlesAndWhileRequestsStream)
{
    TestSession host(name, true);
    TestSession client(name);
    host.setPollingMode(1);
    const int idleFrom = client.ticks.load();
    EXPECT_TRUE(corvane::test::eventually([&] { return client.ticks.load() >= idleFrom + 3; }, 2s))
        << "ticks while idle: " << client.ticks.load() - idleFrom;
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    auto stream = std::async(std::launch::async, [&] {
        for (; !stop.load(); ++sent)
            host.call(TestSession::kAdd, 1, 2, 5000);  // served by the client's worker
    });
    const int streamFrom = client.ticks.load();
    const bool ticked = corvane::test::eventually([&] { return client.ticks.load() >= streamFrom + 3; }, 2s);
    stop.store(true);
    stream.get();
    EXPECT_TRUE(ticked) << "ticks while " << sent.load() << " requests streamed: " << client.ticks.load() - streamFrom;
    EXPECT_GT(sent.load(), 100);
}

TEST_F(SessionTest, pollingPausesAreNominallyTenOrFiftyThousandMicroseconds)
{
    TestSession host(name, true);
    EXPECT_EQ(host.pollPause(), 50000);  // the worker runs: a normal pause
    host.setPollingMode(1);
    EXPECT_EQ(host.pollPause(), 10);
    host.setPollingMode(7);
    EXPECT_EQ(host.pollPause(), 50000);
}

TEST_F(SessionTest, aTransferTravelsAsAResetAndChunksOfAtMost128Bytes)
{
    TestSession host(name, true);
    // Serve the host's outgoing record by hand and note what arrives.
    RawSession raw(name);
    std::atomic<bool> stop{false};
    std::vector<std::int32_t> seen;
    std::thread peer([&] {
        auto& record = raw.record('B');
        while (!stop) {
            const auto opcode = ip::loadWord(&record.opcode);
            if (opcode == Session::kReset)
                seen.push_back(-3);
            else if (opcode == Session::kChunk)
                seen.push_back(record.chunkLength);
            if (opcode != Session::kIdle)
                ip::storeWord(&record.opcode, Session::kIdle);
            std::this_thread::yield();
        }
    });
    std::vector<std::uint8_t> bytes(300, 1);
    host.transferData(TestSession::kTag, bytes.data(), bytes.size(), host.beginDataTransfer(1000));
    stop = true;
    peer.join();
    EXPECT_EQ(seen, (std::vector<std::int32_t>{-3, 128, 128, 44}));
    EXPECT_EQ(raw.record('B').transferTag, TestSession::kTag);
}

TEST_F(SessionTest, aTransferFillsThePeersReceiveBufferUnderItsTag)
{
    TestSession host(name, true);
    TestSession client(name);
    std::vector<std::uint8_t> bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    {
        auto transfer = host.beginDataTransfer(1000);
        host.transferData(TestSession::kTag, bytes.data(), bytes.size(), transfer);
    }  // the transfer lock goes with the guard
    EXPECT_EQ(client.getTransferSize(TestSession::kTag), 300u);
    EXPECT_EQ(client.getTransferSize(TestSession::kTag + 1), 0u);
    EXPECT_EQ(host.call(TestSession::kSumTransfer, 0, 0, 5000), 300);
    auto [data, guard] = client.getTransferData(TestSession::kTag);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, bytes.data(), bytes.size()), 0);
    guard.reset();

    // An empty transfer only empties the buffer; the tag stays.
    host.transferData(TestSession::kTag, nullptr, 0, host.beginDataTransfer(1000));
    EXPECT_EQ(client.getTransferSize(TestSession::kTag), 0u);
    EXPECT_EQ(client.getTransferData(TestSession::kTag).first, nullptr);

    // The handler answers with a transfer of its own, read once the request returned.
    EXPECT_EQ(host.call(TestSession::kSendBack, 1000, 0, 5000), 1000);
    EXPECT_EQ(host.getTransferSize(TestSession::kBackTag), 1000u);
}

TEST_F(SessionTest, oneTransferAtATimeAndNoneWithoutAGuard)
{
    TestSession host(name, true);
    TestSession client(name);
    EXPECT_EQ(messageOf([&] { host.transferData(1, "x", 1, nullptr); }), "Session::transferData no guard");
    auto first = host.beginDataTransfer(1000);
    EXPECT_EQ(messageOf([&] { host.beginDataTransfer(50); }),
              "session-host " + name + "Session::beginDataTransfer() timed out");
    first.reset();
    EXPECT_NE(host.beginDataTransfer(50), nullptr);
}

TEST_F(SessionTest, aReceivedBlockStaysInPlaceWhileAReaderHoldsItsGuard)
{
    TestSession host(name, true);
    TestSession client(name);
    const std::uint8_t first[3] = {1, 2, 3};
    host.transferData(TestSession::kTag, first, 3, host.beginDataTransfer(1000));
    auto [data, guard] = client.getTransferData(TestSession::kTag);
    ASSERT_NE(data, nullptr);
    auto next = std::async(std::launch::async, [&] {
        const std::uint8_t second[2] = {9, 9};
        host.transferData(TestSession::kTag, second, 2, host.beginDataTransfer(1000));
    });
    EXPECT_EQ(next.wait_for(200ms), std::future_status::timeout);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[2], 3);
    guard.reset();
    ASSERT_EQ(next.wait_for(5s), std::future_status::ready);
    next.get();
    EXPECT_EQ(client.getTransferSize(TestSession::kTag), 2u);
}

TEST_F(SessionTest, aPeerMarkedGoneFailsPendingAndLaterRequestsAtOnce)
{
    TestSession host(name, true);
    auto pending = std::async(std::launch::async, [&] { return messageOf([&] { host.call(TestSession::kAdd, 1, 1, 3600000); }); });
    // Not ASSERT: the hour-long request must end through markPeerGone either way.
    EXPECT_TRUE(corvane::test::eventually([&] { return host.isOutgoingBusy(); }, 5s)) << "the request was not sent in 5 s";
    const auto start = Clock::now();
    host.markPeerGone();
    ASSERT_EQ(pending.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(pending.get(), "session-host " + name + " OPC(1) peer gone");
    EXPECT_THROW(host.call(TestSession::kAdd, 1, 1, 3600000), Session::Exception);
    EXPECT_THROW(host.beginDataTransfer(3600000), Session::Exception);
    EXPECT_LT(Clock::now() - start, 1s);
}

// --- With a second process -------------------------------------------------------------------------

TEST_F(SessionTest, aPeerProcessServesRequestsBothWaysAndBothEndsRemoveTheRegion)
{
    {
        TestSession host(name, true);
        ChildProcess peer({CORVANE_TEST_PEER, "client", name});
        ASSERT_EQ(peer.readLine(), "ready");
        EXPECT_EQ(host.call(TestSession::kAdd, 20, 22, 5000), 42);
        EXPECT_EQ(host.call(TestSession::kCallBack, 1, 2, 5000), 3);
        EXPECT_EQ(messageOf([&] { host.call(TestSession::kThrow, 0, 0, 5000); }), "session-host " + name + " OPC(2) failed");
        std::vector<std::uint8_t> bytes(1000, 3);
        host.transferData(TestSession::kTag, bytes.data(), bytes.size(), host.beginDataTransfer(5000));
        EXPECT_EQ(host.call(TestSession::kSumTransfer, 0, 0, 5000), 1000);
        EXPECT_EQ(host.secondResult(5000), 3000);
        peer.closeInput();
        ASSERT_TRUE(peer.waitForExit(5s));
        EXPECT_EQ(RawSession(name).word(4), 1);  // the client left
    }
    EXPECT_FALSE(corvane::test::regionExists(name));

    // The other way round: the peer is the host, and its end removes the name.
    ChildProcess peer({CORVANE_TEST_PEER, "host", name});
    ASSERT_EQ(peer.readLine(), "ready");
    {
        TestSession client(name);
        EXPECT_EQ(client.call(TestSession::kAdd, 1, 2, 5000), 3);
    }
    peer.closeInput();
    ASSERT_TRUE(peer.waitForExit(5s));
    EXPECT_FALSE(corvane::test::regionExists(name));
}

TEST_F(SessionTest, aLateAnswerIsAwaitedOnceForEachLongerWaitThanTheOneThatGaveUpOnIt)
{
    TestSession host(name, true);
    TestSession client(name);
    // Nothing out: at once.
    auto start = Clock::now();
    EXPECT_EQ(host.awaitLateAnswer(30000), Session::RequestStatus::Done);
    EXPECT_LT(Clock::now() - start, 100ms);

    // Given up on after 50 ms, answered after 400: a longer wait gets the answer, and the record is
    // free for the next request.
    EXPECT_EQ(messageOf([&] { host.call(TestSession::kSlow, 400, 11, 50); }), "session-host " + name + " OPC(3) timed out");
    ASSERT_TRUE(host.isOutgoingBusy());
    EXPECT_EQ(host.awaitLateAnswer(5000), Session::RequestStatus::Done) << "the late answer was not awaited";
    EXPECT_FALSE(host.isOutgoingBusy());
    EXPECT_EQ(host.call(TestSession::kAdd, 1, 2, 5000), 3);

    // Answered after 3 s: a wait of 300 ms runs out and is not made again for the same request; a
    // shorter one neither; a longer one is made once more and gets the answer.
    EXPECT_EQ(messageOf([&] { host.call(TestSession::kSlow, 3000, 12, 50); }), "session-host " + name + " OPC(3) timed out");
    start = Clock::now();
    EXPECT_EQ(host.awaitLateAnswer(300), Session::RequestStatus::TimedOut);
    EXPECT_GE(Clock::now() - start, 290ms);
    for (const std::int64_t wait : {300, 100}) {
        start = Clock::now();
        EXPECT_EQ(host.awaitLateAnswer(wait), Session::RequestStatus::TimedOut) << wait << " ms";
        EXPECT_LT(Clock::now() - start, 100ms) << "a wait of " << wait << " ms was made again";
    }
    EXPECT_EQ(messageOf([&] { host.call(TestSession::kAdd, 1, 2, 30000); }), "session-host " + name + " not answering");
    EXPECT_EQ(host.awaitLateAnswer(10000), Session::RequestStatus::Done) << "the 3 s answer was not awaited";
    EXPECT_EQ(host.call(TestSession::kAdd, 2, 2, 5000), 4);
}

TEST_F(SessionTest, aKilledPeerMarkedGoneFailsAnHourLongRequestAtOnce)
{
    TestSession host(name, true);
    ChildProcess peer({CORVANE_TEST_PEER, "client", name});
    ASSERT_EQ(peer.readLine(), "ready");
    peer.kill(SIGKILL);
    auto pending = std::async(std::launch::async, [&] { return messageOf([&] { host.call(TestSession::kAdd, 1, 1, 3600000); }); });
    // Not ASSERT: the hour-long request must end through markPeerGone either way.
    EXPECT_TRUE(corvane::test::eventually([&] { return host.isOutgoingBusy(); }, 5s)) << "the request was not sent in 5 s";
    host.markPeerGone();
    ASSERT_EQ(pending.wait_for(2s), std::future_status::ready) << "the request kept waiting";
    EXPECT_EQ(pending.get(), "session-host " + name + " OPC(1) peer gone");
}

TEST_F(SessionTest, aStoppedPeerProcessCostsOneShortWaitAndAnswersLateWhenItGoesOn)
{
    TestSession host(name, true);
    ChildProcess peer({CORVANE_TEST_PEER, "client", name});
    ASSERT_EQ(peer.readLine(), "ready");
    ASSERT_EQ(host.call(TestSession::kAdd, 1, 1, 5000), 2);
    ASSERT_TRUE(corvane::test::stopProcess(peer.pid())) << "the peer " << peer.pid() << " did not stop";
    ASSERT_TRUE(ip::isProcessStopped(peer.pid()));
    // The peer records its process: the wait for the answer sees it stopped within a few looks
    // (every 100 ms; a second is far from the half hour asked for).
    auto start = Clock::now();
    EXPECT_EQ(messageOf([&] { host.call(TestSession::kAdd, 20, 22, 1800000); }),
              "session-host " + name + " OPC(1) timed out");
    EXPECT_LT(Clock::now() - start, 1s);
    start = Clock::now();
    EXPECT_EQ(messageOf([&] { host.call(TestSession::kAdd, 1, 2, 1800000); }), "session-host " + name + " not answering");
    EXPECT_LT(Clock::now() - start, 100ms);
    // Nor is a late answer awaited from a stopped peer.
    start = Clock::now();
    EXPECT_EQ(host.awaitLateAnswer(1800000), Session::RequestStatus::TimedOut);
    EXPECT_LT(Clock::now() - start, 100ms);
    // Going on, the peer serves the request it was sent, and the session works again.
    peer.kill(SIGCONT);
    const auto answered = Clock::now() + 5s;
    while (host.isOutgoingBusy() && Clock::now() < answered)
        std::this_thread::sleep_for(5ms);
    ASSERT_FALSE(host.isOutgoingBusy()) << "the peer never served the request sent while it was stopped";
    std::int32_t late = 0;
    std::memcpy(&late, host.getRequestMemory(1000)->getResults(), 4);
    EXPECT_EQ(late, 42);
    EXPECT_EQ(host.call(TestSession::kAdd, 2, 3, 5000), 5);
}

TEST_F(SessionTest, aMisbehavingPeerGetsAClearRefusal)
{
    {
        TestSession host(name, true);
        ChildProcess peer({CORVANE_TEST_PEER, "bad-chunk", name});
        EXPECT_EQ(peer.readLine(), "answer -4");  // a chunk longer than 128 bytes fails
        EXPECT_EQ(host.getTransferSize(0), 0u);
    }
    struct Case {
        const char* mode;
        const char* reason;
    };
    for (const Case c : {Case{"bad-header", "region header out of bounds"}, Case{"bad-sizes", "PlacementAlloc out of bounds."},
                         Case{"bad-offsets", "area offset out of bounds"}}) {
        ChildProcess peer({CORVANE_TEST_PEER, c.mode, name});
        ASSERT_EQ(peer.readLine(), "ready") << c.mode;
        const auto message = messageOf([&] { TestSession client(name); });
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.mode << ": " << message;
        EXPECT_EQ(RawSession(name).word(4), 1) << c.mode;  // not joined
    }
}

}  // namespace
