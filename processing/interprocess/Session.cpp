#include "processing/interprocess/Session.h"

#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <new>

#include "vardun/com/PlacementAlloc.h"
#include "vardun/com/threads/TimedLock.h"

namespace kel::processing::interprocess {

namespace bip = boost::interprocess;
using vardun::com::exceptions::IllegalArgumentException;
using vardun::com::exceptions::IllegalStateException;

namespace {

std::int32_t selfRelative(const std::int32_t* field, const std::uint8_t* area) noexcept
{
    return static_cast<std::int32_t>(area - reinterpret_cast<const std::uint8_t*>(field));
}

// The chunk fields are written only while the record is idle and read only while it holds -2, so
// plain copies are ordered by the opcode word.
void fillChunk(Session::Record& record, std::int32_t tag, const std::uint8_t* bytes, std::uint32_t n)
{
    storeWord(&record.transferTag, tag);
    storeWord(&record.chunkLength, static_cast<std::int32_t>(n));
    std::memcpy(record.chunk, bytes, n);
}

// A try-lock loop on the steady clock, like every wait of the sessions (and one ThreadSanitizer
// follows, unlike the clock-based timed locks).
bool takeReceiveBuffer(std::unique_lock<std::shared_timed_mutex>& lock)
{
    const auto deadline =
        std::chrono::steady_clock::now() + vardun::com::LockWaits::effective(vardun::com::kLockWaitDefault);
    return waitUntil(deadline, [&] { return lock.try_lock(); });
}

// The party record of a mapped session region: the last 16 bytes of it that start on a word
// boundary (a region's size need not be a multiple of four); null when the region is too small.
Session::Parties* partiesAt(const bip::mapped_region& region) noexcept
{
    constexpr std::size_t kAlign = alignof(Session::Parties);
    if (region.get_size() < Session::kHeadBytes + Session::kPartiesFromEnd + kAlign - 1)
        return nullptr;
    const std::size_t offset = (region.get_size() - Session::kPartiesFromEnd) & ~(kAlign - 1);
    return reinterpret_cast<Session::Parties*>(static_cast<std::uint8_t*>(region.get_address()) + offset);
}

// The presence record: the 32 bytes before the party record; null when the region is too small.
Session::Presence* presenceAt(const bip::mapped_region& region) noexcept
{
    auto* parties = partiesAt(region);
    if (parties == nullptr || region.get_size() < Session::kHeadBytes + sizeof(Session::Presence) +
                                                      Session::kPartiesFromEnd + alignof(Session::Parties) - 1)
        return nullptr;
    return reinterpret_cast<Session::Presence*>(reinterpret_cast<std::uint8_t*>(parties) - sizeof(Session::Presence));
}

// The presence words are hints between the two ends (a spoiled one costs a wake call or a look
// more, never a lost wake-up), so they need no order of their own.
std::int32_t loadHint(const std::int32_t& word) noexcept
{
    return std::atomic_ref<const std::int32_t>(word).load(std::memory_order_relaxed);
}
void storeHint(std::int32_t& word, std::int32_t value) noexcept
{
    std::atomic_ref<std::int32_t>(word).store(value, std::memory_order_relaxed);
}

// A look again that leaves the core to nobody: the peer runs on another one.
inline void relaxCore() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The same, for a thread that waits to serve: the look enters the kernel and leaves it at once
// (the call does nothing and hands the core to nobody). A server whose looks stayed in user mode
// took markedly longer over the request that ended its wait: in a profile of a bridged block on two
// cores, over a third of the bridge's time went to the plug-in's reads of the block's input, and
// the block took 9.7 µs where, with a system call at each look, it took 6.1 µs (4.9 against 4.0 µs
// when the two cores were near each other). A yield would do as well but may give the core to
// another process for its whole time slice.
inline void relaxCoreToServe() noexcept
{
    ::syscall(SYS_getppid);
}

constexpr const char* kSessionPrefixes[] = {"bs-", "ps-", "ws-"};

}  // namespace

// --- Regions of ended sessions -------------------------------------------------------------------

bool Session::readParties(const std::string& name, int& hostPid, int& clientPid)
{
    try {
        const auto region = mapRegion(openSharedMemory(name));
        auto* record = partiesAt(*region);
        if (record == nullptr || loadWord(&record->mark) != kPartiesMark)
            return false;
        hostPid = loadWord(&record->hostPid);
        clientPid = loadWord(&record->clientPid);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<std::string> Session::listRegions()
{
    const std::string suffix = systemRegionName("");
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
        const std::string file = entry.path().filename().string();
        const bool session = std::any_of(std::begin(kSessionPrefixes), std::end(kSessionPrefixes),
                                         [&](const char* prefix) { return file.rfind(prefix, 0) == 0; });
        if (session && file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    return names;
}

std::vector<std::string> Session::removeStaleRegions()
{
    std::vector<std::string> removed;
    for (const auto& name : listRegions()) {
        try {
            auto memory = openSharedMemory(name);  // another user's is refused here and left alone
            int hostPid = 0, clientPid = 0;
            bool stale = false;
            if (readParties(name, hostPid, clientPid)) {
                stale = !isProcessAlive(hostPid) && !isProcessAlive(clientPid);
            } else {
                struct stat status {};
                stale = ::fstat(memory->get_mapping_handle().handle, &status) == 0 &&
                        std::time(nullptr) - status.st_ctime > kUnrecordedStaleSeconds;
            }
            if (stale && removeSharedMemory(name, *memory))
                removed.push_back(name);
        } catch (const std::exception&) {
            // gone meanwhile, or not ours: nothing to remove
        }
    }
    return removed;
}

// --- Guards ----------------------------------------------------------------------------------------

Session::MemoryGuard::MemoryGuard(MappedRegionPtr region, UpgradableMutex* lock, std::uint8_t* arguments,
                                  std::uint32_t argumentSize, std::uint8_t* results, std::uint32_t resultSize) noexcept
    : m_region(std::move(region)),
      m_lock(lock),
      m_arguments(arguments),
      m_argumentSize(argumentSize),
      m_results(results),
      m_resultSize(resultSize)
{
}

Session::MemoryGuard::~MemoryGuard()
{
    if (m_locked)
        unlock(*m_lock);
}

Session::TransferSenderGuard::TransferSenderGuard(MappedRegionPtr region, UpgradableMutex* lock) noexcept
    : m_region(std::move(region)), m_lock(lock)
{
}

Session::TransferSenderGuard::~TransferSenderGuard()
{
    if (m_locked)
        unlock(*m_lock);
}

// --- Construction ----------------------------------------------------------------------------------

Session::Session(const std::string& name, std::uint32_t aArgument, std::uint32_t aResult, std::uint32_t bArgument,
                 std::uint32_t bResult)
    : m_name(name)
{
    create(aArgument, aResult, bArgument, bResult);
}

Session::Session(const std::string& name) : m_name(name)
{
    open(name);
}

Session::~Session()
{
    stopWorker();
    leave();
}

void Session::failCreation(const std::string& reason) const
{
    VARDUN_THROW(Exception, "create session '" + toString() + "' failed: " + reason);
}

void Session::create(std::uint32_t aArgument, std::uint32_t aResult, std::uint32_t bArgument, std::uint32_t bResult)
{
    const std::uint64_t size = std::uint64_t(aArgument) + aResult + bArgument + bResult + kRegionReserve;
    if (size > static_cast<std::uint64_t>(INT32_MAX))
        VARDUN_THROW(IllegalArgumentException, "session areas out of bounds");
    try {
        try {
            m_memory = createNewSharedMemory(m_name, size);
        } catch (const bip::interprocess_exception& error) {
            if (error.get_error_code() != bip::already_exists_error)
                throw;
            // The name is taken: a live session keeps it; a region nobody claims is a leftover.
            auto existing = openSharedMemory(m_name);
            auto region = mapRegion(existing);
            if (region->get_size() >= 2 * sizeof(std::int32_t) &&
                loadWord(static_cast<std::uint8_t*>(region->get_address()) + sizeof(std::int32_t)) != 0)
                VARDUN_THROW(Exception, "Session exist already");
            region.reset();
            existing.reset();
            removeSharedMemory(m_name);
            m_memory = createNewSharedMemory(m_name, size);
        }
        m_created = true;
        m_sized = mapSizedRegion(m_memory, static_cast<std::uint32_t>(size));
        m_region = m_sized.region;
        // Who made it, before the party count says the layout is complete.
        m_parties = partiesAt(*m_region);
        if (m_parties != nullptr) {
            storeWord(&m_parties->hostPid, static_cast<std::int32_t>(::getpid()));
            storeWord(&m_parties->clientPid, 0);
            storeWord(&m_parties->mark, kPartiesMark);
        }
        m_presence = presenceAt(*m_region);
        if (m_presence != nullptr) {
            for (int i = 0; i < 2; ++i) {
                storeWord(&m_presence->sleepers[i], 0);
                storeWord(&m_presence->senderCore[i], -1);
                storeWord(&m_presence->serverCore[i], -1);
            }
            storeWord(&m_presence->mark, kPresenceMark);
        }
    } catch (const bip::interprocess_exception& error) {
        if (m_created)
            removeSharedMemory(m_name);
        failCreation(error.what());
    }
    try {
        const auto [a, b] = layOut(true, aArgument, aResult, bArgument, bResult);
        m_incoming = a;
        m_outgoing = b;
    } catch (...) {
        removeSharedMemory(m_name);
        throw;
    }
    storeWord(m_pollingMode, 0);
    m_role = Role::Host;
    // The party count goes to 1 last: a client that sees it finds the layout complete.
    storeWord(m_partyCount, 1);
    m_joined = true;
}

void Session::open(const std::string& name)
{
    try {
        m_memory = openSharedMemory(name);
        m_sized = mapSizedRegion(m_memory);
        m_region = m_sized.region;
    } catch (const bip::interprocess_exception& error) {
        failCreation(error.what());
    } catch (const IllegalStateException& error) {
        failCreation(error.what());
    }
    vardun::com::PlacementAlloc probe(m_sized.start, m_sized.size);
    m_partyCount = probe.allocate<std::int32_t>(1);
    for (std::int32_t parties = loadWord(m_partyCount);;) {
        if (parties >= 2)
            VARDUN_THROW(Exception, "session already established");
        if (parties < 1)
            failCreation("the session has no host");
        // The host's layout is complete once its count is seen (acquire), so the sizes read next
        // are the host's; they are still checked against the region.
        const auto [a, b] = layOut(false, 0, 0, 0, 0);
        if (exchangeWord(m_partyCount, parties, parties + 1)) {
            m_incoming = b;
            m_outgoing = a;
            break;
        }
        parties = loadWord(m_partyCount);
    }
    m_joined = true;
    m_role = Role::Client;
    // The record is the host's to place: written only when it lies beyond every area found.
    auto* record = partiesAt(*m_region);
    const auto* end = reinterpret_cast<const std::uint8_t*>(m_pollingMode + 1);
    for (const Side* side : {&m_incoming, &m_outgoing}) {
        if (side->arguments != nullptr)
            end = std::max<const std::uint8_t*>(end, side->arguments + side->argumentSize);
        if (side->results != nullptr)
            end = std::max<const std::uint8_t*>(end, side->results + side->resultSize);
    }
    if (record != nullptr && loadWord(&record->mark) == kPartiesMark && reinterpret_cast<std::uint8_t*>(record) >= end) {
        m_parties = record;
        storeWord(&m_parties->clientPid, static_cast<std::int32_t>(::getpid()));
    }
    // Without the host's presence record this end wakes at every write and never hands its core over.
    auto* presence = presenceAt(*m_region);
    if (presence != nullptr && loadWord(&presence->mark) == kPresenceMark && reinterpret_cast<std::uint8_t*>(presence) >= end)
        m_presence = presence;
}

std::pair<Session::Side, Session::Side> Session::layOut(bool asHost, std::uint32_t aArgument, std::uint32_t aResult,
                                                       std::uint32_t bArgument, std::uint32_t bResult)
{
    vardun::com::PlacementAlloc alloc(m_sized.start, m_sized.size);
    m_partyCount = alloc.allocate<std::int32_t>(1);
    m_recordA = static_cast<Record*>(alloc.allocate(sizeof(Record)));
    m_recordB = static_cast<Record*>(alloc.allocate(sizeof(Record)));
    m_pollingMode = alloc.allocate<std::int32_t>(1);
    if (asHost) {
        storeWord(&m_recordA->opcode, kIdle);
        storeWord(&m_recordB->opcode, kIdle);
        storeWord(&m_recordA->argumentSize, static_cast<std::int32_t>(aArgument));
        storeWord(&m_recordA->resultSize, static_cast<std::int32_t>(aResult));
        storeWord(&m_recordB->argumentSize, static_cast<std::int32_t>(bArgument));
        storeWord(&m_recordB->resultSize, static_cast<std::int32_t>(bResult));
    }
    // Each end finds the areas from the sizes in the records; the client checks them against the
    // region and the host's offsets, and keeps what it found (later changes by the peer are ignored).
    auto place = [&](std::int32_t* sizeField, std::int32_t* offsetField, std::uint8_t*& area, std::uint32_t& size) {
        const std::int32_t stated = loadWord(sizeField);
        if (stated < 0)
            failCreation("area size out of bounds");
        size = static_cast<std::uint32_t>(stated);
        area = size == 0 ? nullptr : static_cast<std::uint8_t*>(alloc.allocate(size));
        const std::int32_t offset = area == nullptr ? kNoArea : selfRelative(offsetField, area);
        if (asHost)
            storeWord(offsetField, offset);
        else if (area != nullptr && loadWord(offsetField) != offset)
            failCreation("area offset out of bounds");
    };
    Side a{m_recordA}, b{m_recordB};
    place(&m_recordA->argumentSize, &m_recordA->argumentOffset, a.arguments, a.argumentSize);
    place(&m_recordA->resultSize, &m_recordA->resultOffset, a.results, a.resultSize);
    place(&m_recordB->argumentSize, &m_recordB->argumentOffset, b.arguments, b.argumentSize);
    place(&m_recordB->resultSize, &m_recordB->resultOffset, b.results, b.resultSize);
    return {a, b};
}

void Session::leave() noexcept
{
    if (m_parties != nullptr)
        storeWord(m_role == Role::Host ? &m_parties->hostPid : &m_parties->clientPid, 0);
    m_parties = nullptr;
    m_presence = nullptr;
    bool remove = m_created;
    if (m_partyCount != nullptr && m_joined)
        remove = decrementCount(m_partyCount) == 0 || remove;
    if (remove && m_memory)
        removeSharedMemory(m_name, *m_memory);
    m_partyCount = nullptr;
    m_recordA = m_recordB = nullptr;
    m_pollingMode = nullptr;
    m_incoming = m_outgoing = Side{};
}

// --- Worker ----------------------------------------------------------------------------------------

void Session::startWorker()
{
    if (m_worker.joinable())
        return;
    m_running.store(true, std::memory_order_release);
    m_worker = std::thread([this] { run(); });
}

void Session::stopWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_running.store(false, std::memory_order_release);
    }
    m_wake.notify_all();
    if (m_incoming.record != nullptr)
        wakeWord(&m_incoming.record->opcode);
    if (!m_worker.joinable())
        return;
    if (m_worker.get_id() == std::this_thread::get_id())
        m_worker.detach();  // a contract breach (see the header); joining would never return
    else
        m_worker.join();
}

void Session::run()
{
    try {
        Record& incoming = *m_incoming.record;
        auto lastTick = std::chrono::steady_clock::now();
        // The clock is read before each wait and before a request that follows another one at once
        // (a transfer's chunks, say), not for the request that a wait has just seen come: the wait's
        // own pass read it, so a block's round trip reads it once on this side. The tick still
        // comes at least every kIdleWait plus one request.
        // A look before the sleep pays only right after a request: the next block, or the next
        // chunk of a transfer, comes within it. A wait that saw no request (it slept its wake limit
        // out) is followed by a sleep at once, so that an idle session's worker costs its core only
        // its wake-ups.
        for (bool served = true; !isStopping();) {
            const std::int32_t opcode = loadWord(&incoming.opcode);
            const bool idle = opcode == kIdle || opcode == kFailed;
            if (idle || served) {
                const auto now = std::chrono::steady_clock::now();
                if (now - lastTick >= kIdleWait) {
                    lastTick = now;
                    onWorkerTick();
                }
                if (idle) {
                    awaitChange(&incoming.opcode, opcode, now + kIdleWait, served);
                    served = false;
                    continue;
                }
            }
            served = true;
            if (opcode == kChunk) {
                serveChunk(incoming);
            } else if (opcode == kReset) {
                serveReset();
            } else {
                std::int32_t outcome = kIdle;
                try {
                    processRequest(opcode, m_incoming.arguments, m_incoming.results);
                } catch (...) {
                    outcome = kFailed;  // the sender reports it
                }
                answer(incoming, outcome);
            }
        }
    } catch (...) {
        // Nothing leaves a thread entry; the session's requests then time out.
    }
}

void Session::answer(Record& record, std::int32_t outcome) noexcept
{
    writeOpcode(&record.opcode, outcome);
}

void Session::serveChunk(Record& record)
{
    std::int32_t outcome = kFailed;
    const std::int32_t length = loadWord(&record.chunkLength);
    const std::int32_t tag = loadWord(&record.transferTag);
    if (length >= 0 && length <= static_cast<std::int32_t>(kChunkSize)) {
        std::unique_lock<std::shared_timed_mutex> lock(m_receiveMutex, std::defer_lock);
        if (takeReceiveBuffer(lock)) {
            if (length == 0) {
                outcome = kIdle;
            } else if (m_receiveBuffer.size() + static_cast<std::size_t>(length) <= kMaxTransfer) {
                try {
                    m_receiveBuffer.insert(m_receiveBuffer.end(), record.chunk, record.chunk + length);
                    m_transferTag = tag;
                    outcome = kIdle;
                } catch (const std::bad_alloc&) {
                }
            }
        }
    }
    answer(record, outcome);
}

void Session::serveReset()
{
    std::int32_t outcome = kFailed;
    std::unique_lock<std::shared_timed_mutex> lock(m_receiveMutex, std::defer_lock);
    if (takeReceiveBuffer(lock)) {
        m_receiveBuffer.clear();
        if (m_receiveBuffer.capacity() > (std::size_t(1) << 20))
            m_receiveBuffer.shrink_to_fit();
        outcome = kIdle;
    }
    answer(*m_incoming.record, outcome);
}

std::int64_t Session::pollPause()
{
    if (isStopping() || m_pollingMode == nullptr)
        return 50000;
    if (loadWord(m_pollingMode) == 1) {
        std::this_thread::yield();
        return 10;
    }
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return isStopping(); });
    return 50000;
}

bool Session::awaitChange(std::int32_t* word, std::int32_t seen, std::chrono::steady_clock::time_point deadline,
                          bool look) noexcept
{
    const int index = word == &m_recordA->opcode ? 0 : 1;
    Presence* presence = m_presence;
    std::chrono::steady_clock::time_point now;
    // Fast polling looks again for a moment first: the next block's request, or the answer to this
    // one, usually comes within it, and a sleep and wake-up would cost more than the look.
    if (look && m_pollingMode != nullptr && loadWord(m_pollingMode) == 1) {
        // A peer on this core answers only once it has the core, so each look hands it over (a
        // system call, which is all a look costs then). A peer elsewhere is watched without a yield,
        // which may give the core to another process: a sender pauses between its looks, a server
        // makes a call that does nothing (relaxCoreToServe).
        const bool serving = m_incoming.record != nullptr && word == &m_incoming.record->opcode;
        bool handOver = true;
        if (presence != nullptr) {
            const int core = ::sched_getcpu();
            // Written only when it changed: the peer reads the word at each of its waits, and a
            // store would take its cache line away from a peer on another core every block.
            std::int32_t& ours = serving ? presence->serverCore[index] : presence->senderCore[index];
            if (loadHint(ours) != core)
                storeHint(ours, core);
            handOver = core >= 0 && loadHint(serving ? presence->senderCore[index] : presence->serverCore[index]) == core;
        }
        // The first look comes before any clock read: most waits end with it, and the deadline is
        // looked at right after (a look is over within microseconds).
        std::chrono::steady_clock::time_point spinEnd{};
        for (bool first = true;; first = false) {
            if (handOver)
                std::this_thread::yield();
            else if (serving)
                relaxCoreToServe();
            else
                relaxCore();
            if (loadWord(word) != seen)
                return true;
            now = std::chrono::steady_clock::now();
            if (first)
                spinEnd = std::min(deadline, now + kSpin);
            if (now >= spinEnd || isPeerGone() || isStopping())
                break;
        }
        // Past the deadline the wait fails, even while the session stops: a caller that goes on
        // waiting after a stop is bounded by it.
        if (now >= deadline)
            return false;
    } else {
        now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
    }
    if (isPeerGone() || isStopping())
        return true;
    // Counted while it sleeps, so that the writer of the word knows to wake it: the count is raised
    // before the kernel compares the word, and the writer reads it after its write (writeOpcode).
    std::int32_t* sleepers = presence != nullptr ? &presence->sleepers[index] : nullptr;
    if (sleepers != nullptr)
        std::atomic_ref<std::int32_t>(*sleepers).fetch_add(1, std::memory_order_seq_cst);
    // Bounded even so: a peer that writes the word without waking us is still seen.
    waitWord(word, seen, std::min(deadline, now + kWakeLimit));
    if (sleepers != nullptr)
        std::atomic_ref<std::int32_t>(*sleepers).fetch_sub(1, std::memory_order_acq_rel);
    return true;
}

void Session::writeOpcode(std::int32_t* word, std::int32_t value) noexcept
{
    // Sequentially consistent on both sides: the word's write before the read of the count here, the
    // sleeper's raise of the count before the kernel compares the word. Either the sleeper is seen
    // here or it sees the new word. A read, not a read-modify-write, of the count: its cache line
    // stays shared with a peer on another core while nobody sleeps.
    std::atomic_ref<std::int32_t>(*word).store(value, std::memory_order_seq_cst);
    if (Presence* presence = m_presence; presence != nullptr) {
        const int index = word == &m_recordA->opcode ? 0 : 1;
        if (std::atomic_ref<std::int32_t>(presence->sleepers[index]).load(std::memory_order_seq_cst) == 0)
            return;
    }
    wakeWord(word);
}

void Session::markPeerGone() noexcept
{
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_peerGone.store(true, std::memory_order_release);
    }
    m_wake.notify_all();
    // Our senders wait on the outgoing word, our worker on the incoming one.
    if (m_outgoing.record != nullptr)
        wakeWord(&m_outgoing.record->opcode);
    if (m_incoming.record != nullptr)
        wakeWord(&m_incoming.record->opcode);
}

void Session::setPollingMode(std::int32_t mode) noexcept
{
    if (m_pollingMode != nullptr)
        storeWord(m_pollingMode, mode);
}

std::string Session::toString() const
{
    switch (m_role) {
    case Role::Host:
        return "session-host " + m_name;
    case Role::Client:
        return "session-client " + m_name;
    default:
        return "session-? " + m_name;
    }
}

// --- Requests --------------------------------------------------------------------------------------

template <class Guard>
Session::RequestStatus Session::takeOutgoing(Guard& guard, std::chrono::steady_clock::time_point deadline) noexcept
{
    bool gone = false;
    waitUntil(deadline, [&] {
        gone = isPeerGone();
        return gone || (guard.m_locked = tryLock(*guard.m_lock));
    });
    if (guard.m_locked)
        return RequestStatus::Done;
    return gone ? RequestStatus::PeerGone : RequestStatus::TimedOut;
}

template <class Guard>
std::shared_ptr<Guard> Session::lockOutgoing(std::shared_ptr<Guard> guard, std::int64_t timeoutMs, const char* what)
{
    switch (takeOutgoing(*guard, deadlineIn(timeoutMs))) {
    case RequestStatus::Done:
        return guard;
    case RequestStatus::PeerGone:
        VARDUN_THROW(Exception, toString() + " peer gone");
    default:
        VARDUN_THROW(TimeOut, toString() + what + " timed out");
    }
}

std::shared_ptr<Session::MemoryGuard> Session::getRequestMemory(std::int64_t timeoutMs)
{
    auto guard = lockOutgoing(std::make_shared<MemoryGuard>(m_region, upgradableMutexAt(m_outgoing.record->memoryLock),
                                                            m_outgoing.arguments, m_outgoing.argumentSize,
                                                            m_outgoing.results, m_outgoing.resultSize),
                              timeoutMs, "Session::getRequestMemory()");
    // Under the lock only a request nobody waits for any more keeps the record busy: the peer
    // missed its answer. Waiting behind it would cost every later request its whole time-out, and
    // its arguments must stay as they are until the peer has read them.
    if (isOutgoingBusy())
        VARDUN_THROW(NotAnswering, toString() + " not answering");
    return guard;
}

Session::MemoryGuard Session::makeRequestMemory() noexcept
{
    // No share of the mapping: the guard lives on the stack of a caller that holds this session,
    // which keeps it mapped, and a block saves the two atomic counts of a copy.
    return MemoryGuard(nullptr, upgradableMutexAt(m_outgoing.record->memoryLock), m_outgoing.arguments,
                       m_outgoing.argumentSize, m_outgoing.results, m_outgoing.resultSize);
}

Session::RequestStatus Session::lockRequestMemory(MemoryGuard& guard, std::chrono::steady_clock::time_point deadline) noexcept
{
    if (guard.m_locked)
        return RequestStatus::Done;
    return takeOutgoing(guard, deadline);
}

void Session::request(std::int32_t opcode, std::shared_ptr<MemoryGuard> guard, std::int64_t timeoutMs)
{
    send(opcode, std::move(guard), timeoutMs, nullptr);
}

Session::RequestStatus Session::requestInPlace(std::int32_t opcode, MemoryGuard& guard,
                                        std::chrono::steady_clock::time_point deadline) noexcept
{
    if (!guard.isLocked())
        return RequestStatus::Failed;
    return exchange(opcode, deadline, nullptr);
}

void Session::send(std::int32_t opcode, std::shared_ptr<MemoryGuard> guard, std::int64_t timeoutMs,
                   const std::function<void(Record&)>* fill)
{
    if (!guard || !guard->isLocked())
        VARDUN_THROW(IllegalArgumentException, "Session::request without request memory");
    const RequestStatus status = exchange(opcode, deadlineIn(timeoutMs), fill, true);
    // Under the memory lock no other request can have been written since this one.
    if (status == RequestStatus::TimedOut)
        noteGivenUp(m_sentRequests.load(std::memory_order_acquire), timeoutMs);
    guard.reset();
    switch (status) {
    case RequestStatus::Done:
        return;
    case RequestStatus::TimedOut:
        VARDUN_THROW(TimeOut, toString() + " " + describeOutgoing(opcode) + " timed out");
    case RequestStatus::PeerGone:
        VARDUN_THROW(Exception, toString() + " " + describeOutgoing(opcode) + " peer gone");
    default:
        VARDUN_THROW(Exception, toString() + " " + describeOutgoing(opcode) + " failed");
    }
}

std::string Session::describeOutgoing(std::int32_t opcode) const
{
    if (!m_named)
        return describeMessage(transferMessageName(opcode), opcode);
    return describeMessage(m_kind, m_outgoingDirection, opcode);
}

int Session::getPeerPid() const noexcept
{
    if (m_parties == nullptr)
        return 0;
    return loadWord(m_role == Role::Host ? &m_parties->clientPid : &m_parties->hostPid);
}

Session::RequestStatus Session::exchange(std::int32_t opcode, std::chrono::steady_clock::time_point deadline,
                                  const std::function<void(Record&)>* fill, bool watchPeer) noexcept
{
    Record& out = *m_outgoing.record;
    // A stopped peer is looked at every kPeerLook while the answer is awaited: its answer cannot come
    // before it goes on, and whoever waits (a window thread, a teardown) is better off knowing now.
    constexpr auto kPeerLook = std::chrono::milliseconds(100);
    // (Only a watching exchange reads the clock for it: the audio thread's blocks do not watch.)
    auto nextLook = watchPeer ? std::chrono::steady_clock::now() + kPeerLook : std::chrono::steady_clock::time_point{};
    const auto peerStopped = [&] {
        if (!watchPeer)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now < nextLook)
            return false;
        nextLook = now + kPeerLook;
        return isProcessStopped(getPeerPid());
    };
    // A request that timed out earlier keeps the record until the peer is done with it.
    if (const RequestStatus idle = awaitOutgoingIdle(deadline); idle != RequestStatus::Done)
        return idle;
    if (isPeerGone())
        return RequestStatus::PeerGone;
    if (fill != nullptr)
        (*fill)(out);
    m_sentRequests.fetch_add(1, std::memory_order_acq_rel);
    writeOpcode(&out.opcode, opcode);
    for (;;) {
        const std::int32_t state = loadWord(&out.opcode);
        if (state == kIdle)
            return RequestStatus::Done;
        if (state == kFailed) {
            storeWord(&out.opcode, kIdle);
            return RequestStatus::Failed;
        }
        if (isPeerGone())
            return RequestStatus::PeerGone;
        if (!awaitChange(&out.opcode, state, deadline) || peerStopped())
            return RequestStatus::TimedOut;
    }
}

Session::RequestStatus Session::awaitOutgoingIdle(std::chrono::steady_clock::time_point deadline) noexcept
{
    if (m_outgoing.record == nullptr)
        return RequestStatus::Failed;
    std::int32_t* const opcode = &m_outgoing.record->opcode;
    for (;;) {
        const std::int32_t state = loadWord(opcode);
        if (state == kIdle || state == kFailed)
            return RequestStatus::Done;
        if (isPeerGone())
            return RequestStatus::PeerGone;
        if (!awaitChange(opcode, state, deadline))
            return RequestStatus::TimedOut;
    }
}

Session::RequestStatus Session::awaitLateAnswer(std::int64_t timeoutMs) noexcept
{
    if (!isOutgoingBusy())
        return isPeerGone() ? RequestStatus::PeerGone : RequestStatus::Done;
    const std::uint32_t number = m_sentRequests.load(std::memory_order_acquire);
    const std::uint64_t givenUp = m_givenUp.load(std::memory_order_acquire);
    if (std::uint32_t(givenUp >> 32) == number && std::int64_t(givenUp & 0xffffffffu) >= timeoutMs)
        return RequestStatus::TimedOut;
    // A stopped peer answers only once it goes on: looked at first and then every kPeerLook, as the
    // exchange does.
    constexpr auto kPeerLook = std::chrono::milliseconds(100);
    const auto deadline = deadlineIn(timeoutMs);
    for (;;) {
        if (isProcessStopped(getPeerPid()))
            return RequestStatus::TimedOut;
        const auto now = std::chrono::steady_clock::now();
        const RequestStatus status = awaitOutgoingIdle(std::min(deadline, now + kPeerLook));
        if (status != RequestStatus::TimedOut)
            return status;
        if (std::chrono::steady_clock::now() >= deadline) {
            noteGivenUp(number, timeoutMs);
            return RequestStatus::TimedOut;
        }
    }
}

void Session::noteGivenUp(std::uint32_t number, std::int64_t timeoutMs) noexcept
{
    const std::uint64_t bound = std::uint64_t(std::clamp<std::int64_t>(timeoutMs, 0, 0xffffffff));
    const std::uint64_t entry = (std::uint64_t(number) << 32) | bound;
    std::uint64_t seen = m_givenUp.load(std::memory_order_acquire);
    while (!(std::uint32_t(seen >> 32) == number && (seen & 0xffffffffu) >= bound) &&
           !m_givenUp.compare_exchange_weak(seen, entry, std::memory_order_acq_rel)) {
    }
}

bool Session::isOutgoingBusy() const noexcept
{
    if (m_outgoing.record == nullptr)
        return false;
    const std::int32_t state = loadWord(&m_outgoing.record->opcode);
    return state != kIdle && state != kFailed;
}

// --- Transfers -------------------------------------------------------------------------------------

std::shared_ptr<Session::TransferSenderGuard> Session::beginDataTransfer(std::int64_t timeoutMs)
{
    return lockOutgoing(std::make_shared<TransferSenderGuard>(m_region, upgradableMutexAt(m_outgoing.record->transferLock)),
                        timeoutMs, "Session::beginDataTransfer()");
}

void Session::transferData(std::int32_t tag, const void* data, std::size_t size,
                           const std::shared_ptr<TransferSenderGuard>& guard)
{
    if (!guard)
        VARDUN_THROW(IllegalArgumentException, "Session::transferData no guard");
    constexpr std::int64_t kStepMs = 30000;
    request(kReset, getRequestMemory(kStepMs), kStepMs);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(size, kChunkSize));
        const std::function<void(Record&)> fill = [&](Record& record) { fillChunk(record, tag, bytes, n); };
        send(kChunk, getRequestMemory(kStepMs), kStepMs, &fill);
        bytes += n;
        size -= n;
    }
}

std::size_t Session::getTransferSize(std::int32_t tag)
{
    std::shared_lock<std::shared_timed_mutex> lock(m_receiveMutex);
    return tag == m_transferTag ? m_receiveBuffer.size() : 0;
}

std::pair<const std::uint8_t*, std::shared_ptr<Session::TransferReceiverGuard>> Session::getTransferData(
    std::int32_t tag)
{
    std::shared_lock<std::shared_timed_mutex> lock(m_receiveMutex);
    if (tag != m_transferTag || m_receiveBuffer.empty())
        return {nullptr, nullptr};
    const std::uint8_t* data = m_receiveBuffer.data();
    return {data, std::make_shared<TransferReceiverGuard>(std::move(lock))};
}

}  // namespace kel::processing::interprocess
