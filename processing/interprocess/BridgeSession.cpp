/*
 * Carries requests between the plug-in side and the bridge program through shared argument and
 * result areas. The client fills the arguments and sends an opcode; the bridge's processRequest
 * picks the action, keeps the plug-in sessions in a table by name and answers with a text and a
 * status byte. The closing notice travels the other way. The table and the list of region names
 * have a mutex each, and both ends must use the same byte layout.
 */
#include "processing/interprocess/BridgeSession.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "processing/interprocess/BridgePluginDelegate.h"
#include "processing/interprocess/PluginSession.h"
#include "processing/node/HostedAudioSetup.h"
#include "processing/node/IHostInfo.h"
#include "vardun/com/exceptions/Exception.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing::interprocess {

namespace ex = vardun::com::exceptions;

namespace {

// The status byte lies directly behind the answer text, which takes bytes 0 to 127.
constexpr std::size_t kStatusOffset = 128;
constexpr auto kTableWait = std::chrono::seconds(30);

// Returns the lock already held, or throws DeadLockException after 30 seconds. The line is passed
// in so that the error names the caller's place rather than this helper.
std::unique_lock<std::timed_mutex> lockTable(std::timed_mutex& mutex, int line)
{
    // try_lock polled on the steady clock, like every wait of the sessions: a timed lock's own wait
    // is one ThreadSanitizer cannot follow (it then reports the table's users as racing).
    std::unique_lock lock(mutex, std::defer_lock);
    if (!waitUntil(std::chrono::steady_clock::now() + kTableWait, [&] { return lock.try_lock(); }))
        throw vardun::com::DeadLockException("deadlock exception", "processing/interprocess/BridgeSession",
                                             std::to_string(line));
    return lock;
}

}  // namespace

// ---- Plug-in side ------------------------------------------------------------------------------

std::shared_ptr<BridgeSessionClient> BridgeSessionClient::create(const std::string& name)
{
    std::shared_ptr<BridgeSessionClient> client(new BridgeSessionClient(name));
    // Set before the worker starts, because processRequest needs m_self to reach the listeners; a
    // notice arriving earlier would be dropped.
    client->m_self = client;
    client->startWorker();
    return client;
}

// This end creates the region but the bridge serves the requests of the first pair of areas.
BridgeSessionClient::BridgeSessionClient(const std::string& name) : Session(name, 1, 1, kRequestBytes, kAnswerBytes)
{
    nameMessages(SessionKind::Bridge, Direction::ToBridge);
}

// Stops the worker while this class's processRequest and members still exist; the base destructor
// would be too late for that.
BridgeSessionClient::~BridgeSessionClient() { stopWorker(); }

std::shared_ptr<PluginSessionClient> BridgeSessionClient::createPluginSession(const std::string& location,
                                                                              const std::shared_ptr<IHostInfo>& hostInfo)
{
    if (!hostInfo)
        throw ex::IllegalArgumentException("NULL Ptr", "processing/interprocess/BridgeSession", std::to_string(__LINE__));
    auto guard = getRequestMemory(kMemoryWaitMs);
    auto* arguments = guard->getArguments();
    auto* results = guard->getResults();
    if (arguments == nullptr || results == nullptr || guard->getArgumentSize() < kRequestBytes ||
        guard->getResultSize() < kAnswerBytes)
        throw ex::IllegalStateException("bridge session areas too small", "processing/interprocess/BridgeSession",
                                        std::to_string(__LINE__));
    // The request holds the sample rate at byte 0, the block size at byte 4 and the location from
    // byte 8. BridgeSession::createPluginSession reads the same offsets, so both must change
    // together.
    cpystrex(reinterpret_cast<char*>(arguments + 8), kLocationBytes, location);
    const float rate = hostedSampleRate(*hostInfo);
    const std::int32_t block = hostedBlockSize(*hostInfo);
    std::memcpy(arguments, &rate, 4);
    std::memcpy(arguments + 4, &block, 4);
    // Cleared before sending, so a 1 left by an earlier request cannot pass for success.
    results[kStatusOffset] = 0;
    request(kBridgeOpCreatePluginSession, guard, kAnswerWaitMs);
    // The same field holds the new session's name on success and the error message on failure; the
    // status byte tells which.
    const std::string text = readField(reinterpret_cast<const char*>(results), 128);
    if (results[kStatusOffset] == 0)
        throw ex::IllegalStateException("establishing bridge session failed: " + text,
                                        "processing/interprocess/BridgeSession", std::to_string(__LINE__));
    // The prefix is checked before the text is used as the name of a session to connect to.
    if (text.rfind("ps-", 0) != 0)
        throw ex::IllegalStateException("establishing bridge session failed: bad session name",
                                        "processing/interprocess/BridgeSession", std::to_string(__LINE__));
    auto session = PluginSessionClient::create(text);
    session->setHostInfo(hostInfo);
    return session;
}

void BridgeSessionClient::closePluginSession(const PluginSessionClient& session)
{
    auto guard = getRequestMemory(kMemoryWaitMs);
    auto* arguments = guard->getArguments();
    if (arguments == nullptr || guard->getArgumentSize() < 128)
        throw ex::IllegalStateException("bridge session areas too small", "processing/interprocess/BridgeSession",
                                        std::to_string(__LINE__));
    // Cut to 127 characters so that the name and its terminating zero fit the 128 bytes checked
    // above, which is also what the bridge reads.
    const std::string name = session.getName().substr(0, 127);
    std::memcpy(arguments, name.c_str(), name.size() + 1);
    request(kBridgeOpClosePluginSession, guard, kAnswerWaitMs);
}

void BridgeSessionClient::processRequest(std::int32_t opcode, std::uint8_t*, std::uint8_t*)
{
    if (opcode != kBridgeNoticeClosing)
        throw ex::IllegalStateException("unsupported opc", "processing/interprocess/Session", std::to_string(__LINE__));
    // The locked pointer keeps the client alive while its listeners run; once the last owner is
    // gone, no event is fired.
    if (auto self = m_self.lock())
        EventSender<OnBridgeClosing>::fireEvent(static_cast<void*>(self.get()), OnBridgeClosing{});
}

// ---- Bridge side -------------------------------------------------------------------------------

BridgeSession::BridgeSession(const std::string& name) : Session(name)
{
    nameMessages(SessionKind::Bridge, Direction::ToPluginSide);
    startWorker();
}

// Accepts a whole number from 1 to kIdleSeconds, so the environment can shorten the idle time but
// not extend it. In "12x" parsing stops at the x, and the default is used; a number too large for
// long is rejected by the upper limit.
int BridgeSession::idleSeconds() noexcept
{
    const char* text = std::getenv("CORVANE_BRIDGE_IDLE_SECONDS");
    if (text == nullptr)
        return kIdleSeconds;
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || seconds < 1 || seconds > kIdleSeconds)
        return kIdleSeconds;
    return int(seconds);
}

BridgeSession::~BridgeSession()
{
    stopWorker();
    // With the worker stopped, no further request can add sessions. The table is swapped into a
    // local declared outside the lock's scope, so the hosts are destroyed after the mutex is
    // released but before this object's members, which matters because each was created with a
    // pointer to this session.
    std::map<std::string, std::shared_ptr<PluginSessionHost>> table;
    {
        const std::lock_guard lock(m_tableMutex);
        table.swap(m_table);
    }
}

int BridgeSession::getNumberOfPluginSessions()
{
    auto lock = lockTable(m_tableMutex, __LINE__);
    return int(m_table.size());
}

// A failed or unanswered notice does not stop the shutdown: exceptions from request are swallowed.
// Those from getRequestMemory, called before the try block, reach the caller.
void BridgeSession::notifyClosing()
{
    auto guard = getRequestMemory(BridgeSessionClient::kMemoryWaitMs);
    try {
        request(kBridgeNoticeClosing, guard, 30000);
    } catch (const std::exception&) {
    }
}

void BridgeSession::removeRegionNames() noexcept
{
    try {
        // The names are copied under the lock and removed after it is released, so noteRegion is
        // not held up by the removal. Copying can throw, which this noexcept function must not let
        // out.
        std::map<std::string, std::vector<std::string>> regions;
        {
            const std::lock_guard lock(m_regionsMutex);
            regions = m_regions;
        }
        for (const auto& entry : regions)
            for (const auto& name : entry.second)
                removeSharedMemory(name);
    } catch (...) {
        // no memory left to copy the names: at least this session's own goes
    }
    removeSharedMemory(getName());
}

// Files a region under the plug-in session that owns it, so that closing the session drops its
// whole entry. Noting the same name twice has no further effect.
void BridgeSession::noteRegion(const std::string& owner, const std::string& name)
{
    const std::lock_guard lock(m_regionsMutex);
    auto& names = m_regions[owner];
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

void BridgeSession::createPluginSession(std::uint8_t* arguments, std::uint8_t* results)
{
    // Held while the plug-in loads, so other users of the table wait that long. A timeout here is
    // thrown to the caller, unlike the errors inside the try block, which become the answer text.
    auto lock = lockTable(m_tableMutex, __LINE__);
    results[kStatusOffset] = 0;
    std::string answer;
    try {
        float rate;
        std::int32_t block;
        std::memcpy(&rate, arguments, 4);
        std::memcpy(&block, arguments + 4, 4);
        const std::string location =
            readField(reinterpret_cast<const char*>(arguments + 8), BridgeSessionClient::kLocationBytes);
        auto delegate = BridgePluginDelegate::create(rate, block, location);
        auto host = PluginSessionHost::create(delegate, this);
        // Noted as soon as the host exists, so that removeRegionNames can find its region.
        noteRegion(host->getName(), host->getName());
        m_table[host->getName()] = host;
        answer = host->getName();
        // Set last, so an exception from any step above leaves the status at 0 and its message
        // becomes the answer.
        results[kStatusOffset] = 1;
    } catch (const std::exception& error) {
        answer = error.what();
    } catch (...) {
        answer = "uknown error.";
    }
    // A 20-character answer gets its zero at byte 20. One of 128 or more fills the field without a
    // terminator, so the reader must stop at 128; the status byte behind it stays untouched.
    const std::size_t length = std::min<std::size_t>(answer.size(), 128);
    std::memcpy(results, answer.data(), length);
    if (length < 128)
        results[length] = 0;
}

void BridgeSession::processRequest(std::int32_t opcode, std::uint8_t* arguments, std::uint8_t* results)
{
    // Both opcodes read arguments, so these are checked first; the results are checked for
    // creation alone, as closing writes none.
    if (arguments == nullptr || getIncomingArgumentSize() < BridgeSessionClient::kRequestBytes)
        throw ex::IllegalStateException("bridge session areas too small", "processing/interprocess/BridgeSession",
                                        std::to_string(__LINE__));
    switch (opcode) {
    case kBridgeOpCreatePluginSession:
        if (results == nullptr || getIncomingResultSize() < BridgeSessionClient::kAnswerBytes)
            throw ex::IllegalStateException("bridge session areas too small", "processing/interprocess/BridgeSession",
                                            std::to_string(__LINE__));
        createPluginSession(arguments, results);
        break;
    case kBridgeOpClosePluginSession: {
        const std::string name = readField(reinterpret_cast<const char*>(arguments), 128);
        std::shared_ptr<PluginSessionHost> dropped;
        {
            auto lock = lockTable(m_tableMutex, __LINE__);
            auto entry = m_table.find(name);
            // An unknown name is no error: dropped stays null and the steps below have nothing to
            // do.
            if (entry != m_table.end()) {
                dropped = std::move(entry->second);
                m_table.erase(entry);
            }
        }
        // The session and the plug-in end outside the table lock, their regions with them.
        dropped.reset();
        // The names are forgotten after the host has ended, so removeRegionNames still knows them
        // if it runs during that teardown.
        const std::lock_guard regions(m_regionsMutex);
        m_regions.erase(name);
        break;
    }
    default:
        throw ex::IllegalStateException("unsupported opc", "processing/interprocess/Session", std::to_string(__LINE__));
    }
}

}  // namespace kel::processing::interprocess
