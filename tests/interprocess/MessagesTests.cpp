// The bridge's messages by name: each session kind's table holds every opcode once under its own
// name and its wire number, and a request that fails or times out says which message it was, for the
// plug-in session and the bridge session alike.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "interprocess/InterprocessSupport.h"
#include "processing/interprocess/BridgeSession.h"
#include "processing/interprocess/Messages.h"
#include "processing/interprocess/PluginSession.h"
#include "processing/interprocess/Session.h"
#include "support/FakeHostInfo.h"

namespace {

namespace ip = kel::processing::interprocess;
using corvane::test::messageOf;
using corvane::test::RegionNames;
using ip::Direction;
using ip::SessionKind;

// The wire column repeats the number as a literal, so renumbering a constant makes the two columns
// differ instead of both moving together.
struct Message {
    std::int32_t opcode;  // the constant
    std::int32_t wire;    // the number both ends have always sent for it
    const char* name;
};

// The kind and direction together are the key messageName is asked with; the label only marks
// failures.
struct Table {
    const char* label;
    SessionKind kind;
    Direction direction;
    std::vector<Message> messages;
};

// Built once, on the first call. Numbers are unique only within one table: 0 is
// createPluginSession, notifyClosing, open and more, depending on kind and direction. A new named
// message needs its row here, or the sweep over opcodes in the test below fails.
const std::vector<Table>& tables()
{
    static const std::vector<Table> all = {
        {"bridge session, to the bridge", SessionKind::Bridge, Direction::ToBridge,
         {{ip::kBridgeOpCreatePluginSession, 0, "createPluginSession"},
          {ip::kBridgeOpClosePluginSession, 1, "closePluginSession"}}},
        {"bridge session, to the plug-in side", SessionKind::Bridge, Direction::ToPluginSide,
         {{ip::kBridgeNoticeClosing, 0, "notifyClosing"}}},
        {"plug-in session, to the bridge", SessionKind::Plugin, Direction::ToBridge,
         {{ip::kOpOpen, 0, "open"},
          {ip::kOpClose, 1, "close"},
          {ip::kOpFillPluginInfo, 2, "fillPluginInfo"},
          {ip::kOpResume, 3, "resume"},
          {ip::kOpSuspend, 4, "suspend"},
          {ip::kOpNumInputs, 5, "getNumInputs"},
          {ip::kOpNumOutputs, 6, "getNumOutputs"},
          {ip::kOpNumParameters, 7, "getNumParameters"},
          {ip::kOpUpdateParameter, 8, "updateParameter"},
          {ip::kOpSetParameterValue, 9, "setParameterValue"},
          {ip::kOpProcess, 10, "process"},
          {ip::kOpEditorSessionName, 11, "getEditorSessionName"},
          {ip::kOpHasEditor, 12, "hasEditor"},
          {ip::kOpOpenEditor, 13, "openEditor"},
          {ip::kOpCloseEditor, 14, "closeEditor"},
          {ip::kOpGetState, 15, "getState"},
          {ip::kOpSetState, 16, "setState"},
          {ip::kOpAcceptsMidi, 17, "acceptsMidi"},
          {ip::kOpProcessMidi, 18, "processMidi"},
          {ip::kOpSetAudioConfig, 19, "setAudioConfig"},
          {ip::kOpSyncParameters, 20, "syncParameters"},
          {ip::kOpSetScheduling, 21, "setScheduling"}}},
        {"plug-in session, to the plug-in side", SessionKind::Plugin, Direction::ToPluginSide,
         {{ip::kPluginNoticeEditorSize, 0, "notifyEditorSize"},
          {ip::kPluginNoticeTimeInfo, 1, "requestTimeInfo"},
          {ip::kPluginNoticeParameter, 2, "notifyParameter"}}},
        {"window session, to the bridge", SessionKind::Window, Direction::ToBridge,
         {{ip::kWindowOpFrame, 0, "sendFrame"},
          {ip::kWindowOpRelease, 1, "release"},
          {ip::kWindowOpSetBounds, 2, "setBounds"},
          {ip::kWindowOpGetBounds, 3, "getBounds"},
          {ip::kWindowOpGetParentBounds, 4, "getParentBounds"},
          {ip::kWindowOpGetSize, 5, "getSize"},
          {ip::kWindowOpSetSize, 6, "setSize"},
          {ip::kWindowOpGetLocation, 7, "getLocation"},
          {ip::kWindowOpSetLocation, 8, "setLocation"},
          {ip::kWindowOpIsOpen, 9, "isOpen"},
          {ip::kWindowOpSetTitle, 10, "setTitle"},
          {ip::kWindowOpGetTitle, 11, "getTitle"}}},
        {"window session, to the plug-in side", SessionKind::Window, Direction::ToPluginSide,
         {{ip::kWindowNoticeOpened, 0, "opened"}, {ip::kWindowNoticeClosed, 1, "closed"}}},
    };
    return all;
}

TEST(Messages, everyMessageOfEachTableHasItsOwnNumberItsWireNumberAndItsOwnName)
{
    for (const auto& table : tables()) {
        SCOPED_TRACE(table.label);
        // Both sets start empty for each table, since other tables may reuse the same numbers.
        std::set<std::int32_t> numbers;
        std::set<std::string> names;
        for (const auto& message : table.messages) {
            EXPECT_EQ(message.opcode, message.wire) << message.name << " changed its number on the wire";
            EXPECT_TRUE(numbers.insert(message.opcode).second) << message.name << " shares number " << message.opcode;
            const char* name = ip::messageName(table.kind, table.direction, message.opcode);
            // This has to be an ASSERT: a null name would go on to build a std::string for the set
            // below. It ends the whole test, so later tables are not checked then.
            ASSERT_NE(name, nullptr) << "opcode " << message.opcode << " has no name";
            EXPECT_STREQ(name, message.name);
            EXPECT_TRUE(names.insert(name).second) << name << " names two messages";
        }
        // The table holds no message this list lacks: every named opcode is one of the above.
        for (std::int32_t opcode = 0; opcode < 256; ++opcode) {
            // The sweep sees opcodes 0 to 255 only. kChunk and kReset have names but no rows, so
            // the check holds only while their values lie outside that range.
            if (ip::messageName(table.kind, table.direction, opcode) != nullptr) {
                EXPECT_TRUE(numbers.count(opcode)) << "opcode " << opcode << " is named but not listed here";
            }
        }
        // The session's own words: the transfers' two are named alike everywhere, idle and failed are none.
        EXPECT_STREQ(ip::messageName(table.kind, table.direction, ip::Session::kChunk), "transferChunk");
        EXPECT_STREQ(ip::messageName(table.kind, table.direction, ip::Session::kReset), "transferReset");
        EXPECT_EQ(ip::messageName(table.kind, table.direction, ip::Session::kIdle), nullptr);
        EXPECT_EQ(ip::messageName(table.kind, table.direction, ip::Session::kFailed), nullptr);
    }
    // A known opcode reads as its name and number; 99 has no row in that table, so only the number
    // is left.
    EXPECT_EQ(ip::describeMessage(SessionKind::Plugin, Direction::ToBridge, ip::kOpSetState), "setState OPC(16)");
    EXPECT_EQ(ip::describeMessage(SessionKind::Plugin, Direction::ToBridge, 99), "OPC(99)");
}

// ---- A failed request names its message -------------------------------------------------------

/// The other end of a session, played by the test: it answers every request of the plug-in side as
/// told (fails it, answers too late, or answers a count out of range); transfers go through.
class PeerEnd : public ip::Session {
public:
    enum class Answer { Fail, Late, OutOfRange };
    /// Longer than the editor's requests wait.
    static constexpr auto kLate = std::chrono::milliseconds(ip::PluginSessionClient::kWindowWaitMs + 500);

    /// The host of a plug-in session: its areas are the smallest the bridge lays out.
    PeerEnd(const std::string& name, Answer answer) : Session(name, 264, 1036, 136, 780), m_answer(answer)
    {
        // Started in the constructor body, after m_answer is set, because a request may reach
        // processRequest as soon as the worker runs.
        startWorker();
    }
    /// The bridge's end of a bridge session, which the plug-in side made.
    PeerEnd(const std::string& name, Answer answer, bool) : Session(name), m_answer(answer) { startWorker(); }
    // The worker has to stop here and not in the base destructor: by then the processRequest
    // override and m_answer would already be gone.
    ~PeerEnd() override { stopWorker(); }

protected:
    // The opcode and the arguments are ignored, so one peer gives the same answer to whatever the
    // test asks.
    void processRequest(std::int32_t, std::uint8_t*, std::uint8_t* results) override
    {
        switch (m_answer) {
        case Answer::Fail:
            // The client's expected message ends in "failed"; this text does not appear in it.
            throw std::runtime_error("refused");
        case Answer::Late:
            // Returns normally after the sleep, so the request does succeed, but 500 ms after the
            // client's wait has run out.
            std::this_thread::sleep_for(kLate);
            break;
        case Answer::OutOfRange: {
            // The request itself succeeds with this count in the first four result bytes; it is
            // the client that must reject it and quote 100000 in its message.
            const std::int32_t count = 100000;
            std::memcpy(results, &count, 4);
            break;
        }
        }
    }

private:
    // Set before the worker starts and never changed, so the worker reads it without a lock.
    Answer m_answer;
};

struct FailedRequest {
    const char* label;
    PeerEnd::Answer answer;
    // A plain function pointer, so the lambdas in the list below cannot capture anything and work
    // only on the client they are given.
    void (*ask)(ip::PluginSessionClient&);
    const char* expected;  // after the session's display name
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailedRequest; without it a failing case would be printed as raw bytes.
void PrintTo(const FailedRequest& request, std::ostream* out) { *out << request.label; }

class FailedPluginRequest : public ::testing::TestWithParam<FailedRequest> {
protected:
    // Must be declared before `name`, whose initializer calls it. Being a fixture member, it
    // removes the region only after the sessions in the test body are gone.
    RegionNames names;
    std::string name = names.make("ps-");
};

TEST_P(FailedPluginRequest, namesTheMessageBesideItsNumber)
{
    const auto& c = GetParam();
    // The peer comes first because it hosts the region that the client then joins.
    PeerEnd bridge(name, c.answer);
    auto client = ip::PluginSessionClient::create(name);
    // The whole text is compared, for example "session-client ps-<uuid> setState OPC(16) failed".
    // A request that throws nothing yields "<no exception>" and fails here too.
    EXPECT_EQ(messageOf([&] { c.ask(*client); }), "session-client " + name + " " + c.expected);
}

// The cases are named by index, since a GoogleTest parameter name may hold only letters, digits
// and underscores, and the labels contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Requests, FailedPluginRequest,
    ::testing::Values(
        FailedRequest{"a state the bridge failed", PeerEnd::Answer::Fail,
                      [](ip::PluginSessionClient& c) { c.setState(3, "abc"); }, "setState OPC(16) failed"},
        FailedRequest{"a read-back the bridge failed", PeerEnd::Answer::Fail,
                      [](ip::PluginSessionClient& c) { c.syncParameters(); }, "syncParameters OPC(20) failed"},
        FailedRequest{"an editor question answered too late", PeerEnd::Answer::Late,
                      [](ip::PluginSessionClient& c) { c.hasEditor(); }, "hasEditor OPC(12) timed out"},
        FailedRequest{"a count out of range", PeerEnd::Answer::OutOfRange,
                      [](ip::PluginSessionClient& c) { c.getNumInputs(); },
                      "getNumInputs OPC(5) answer out of range: 100000"}),
    [](const ::testing::TestParamInfo<FailedRequest>& info) { return std::to_string(info.index); });

TEST(FailedBridgeRequest, aPluginSessionTheBridgeCouldNotMakeNamesItsMessage)
{
    RegionNames names;
    const std::string name = names.make("bs-");
    // The order is the reverse of the plug-in case: here the client makes the region and the peer
    // joins it, which is why the message begins with "session-host".
    auto client = ip::BridgeSessionClient::create(name);
    // The bool only selects the joining constructor; its value is not read.
    PeerEnd bridge(name, PeerEnd::Answer::Fail, true);
    // The path needs no real file behind it, as the peer refuses the request without looking at
    // its arguments.
    EXPECT_EQ(messageOf([&] { client->createPluginSession("/nowhere.so", std::make_shared<corvane::test::FakeHostInfo>()); }),
              "session-host " + name + " createPluginSession OPC(0) failed");
}

}  // namespace
