#pragma once
// One end of a two-party session over a named shared-memory region. The host (the creating end)
// creates the region; the client opens it by name. Either end sends the other requests: an opcode
// written into its outgoing request record, arguments and results in areas both ends see. Each end
// runs a worker thread that polls its incoming record, hands every request to the session kind's
// processRequest and marks the record done (or failed, when the handler throws). Blocks larger than
// the areas travel as 128-byte chunks through the same records into the peer's receive buffer.
//
// The session kinds (plug-in, window and bridge sessions) derive from this class: they supply the
// handler and the area sizes, call startWorker once they are complete and stopWorker first in their
// own destructors, so that no request reaches a handler that is being destroyed.
//
// Ownership: the host removes the region's name when it ends, and so does whichever end brings the
// party count to 0; the memory goes with the last mapping. Guards keep the mapping alive.
//
// Threads: requests and transfers may be sent from any thread (the senders of one direction take
// turns through the record's request-memory lock); processRequest runs on the worker thread only.
// Every wait runs on the steady clock. The destructor must not run on the worker thread.
//
// A peer that stops answering costs one bounded wait: a request it did not answer in time stays in
// the outgoing record (the peer may still serve it late), and while it is there the peer counts as
// not answering: getRequestMemory fails at once instead of waiting behind it, until the late answer
// comes. A request that waits for its answer ends early when the peer's process is stopped (it
// cannot answer before it goes on). The audio thread's in-place requests keep their own deadline.
//
// The peer is another process: the size header, the area sizes, the party count and every chunk
// length are checked before use, and the receive buffer is bounded.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "processing/interprocess/Messages.h"
#include "processing/interprocess/ShmCom.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing::interprocess {

class Session {
public:
    /// A request, a lock or a wait for an idle record that did not finish in time.
    class TimeOut : public vardun::com::exceptions::IllegalStateException {
    public:
        using IllegalStateException::IllegalStateException;
    };
    /// A request not even sent: the record still holds an earlier one the peer did not answer.
    class NotAnswering : public TimeOut {
    public:
        using TimeOut::TimeOut;
    };
    /// The region could not be made or joined, the peer's handler failed, or the peer is gone.
    class Exception : public vardun::com::exceptions::IllegalStateException {
    public:
        using IllegalStateException::IllegalStateException;
    };

    // --- Layout --------------------------------------------------------------------------------
    static constexpr std::int32_t kIdle = -1;     // idle, or done
    static constexpr std::int32_t kChunk = -2;    // a transfer chunk
    static constexpr std::int32_t kReset = -3;    // a transfer reset
    static constexpr std::int32_t kFailed = -4;   // done, but the handler failed
    static constexpr std::int32_t kNoArea = 1;    // self-relative offset of a missing area
    static constexpr std::uint32_t kChunkSize = 128;
    static constexpr std::uint32_t kRegionReserve = 26072;
    /// Size header, party count, both records and the polling word: where the areas begin.
    static constexpr std::size_t kHeadBytes = 452;
    static constexpr std::size_t kMaxTransfer = std::size_t(256) << 20;

    /// A request record, 220 bytes in the region; the locks are Boost.Interprocess upgradable
    /// mutexes placed in their bytes (all zero = unlocked).
    struct Record {
        std::int32_t opcode;
        std::int32_t argumentSize;
        std::int32_t resultSize;
        std::uint8_t memoryLock[32];
        std::int32_t argumentOffset;  // from this field; kNoArea = none
        std::int32_t resultOffset;    // from this field; kNoArea = none
        std::int32_t chunkLength;
        std::int32_t transferTag;
        std::uint8_t transferLock[32];
        std::uint8_t chunk[kChunkSize];
    };

    /// Who takes part, in the last 16 bytes of the region, which the layout never reaches: the
    /// process ids of the host and of the joined client (0: none). A region whose recorded parties
    /// have all ended is stale (removeStaleRegions).
    struct Parties {
        std::int32_t mark;  // kPartiesMark once the host wrote its id
        std::int32_t hostPid;
        std::int32_t clientPid;
        std::int32_t unused;
    };
    static constexpr std::int32_t kPartiesMark = 0x50617274;
    static constexpr std::size_t kPartiesFromEnd = sizeof(Parties);

    /// How each record's two ends wait, in the 32 bytes before the party record: how many threads
    /// sleep on its opcode word (whoever writes the word makes the wake call only when some do) and
    /// the core its sender and its server last began to wait on (-1: not known). A waiter whose peer
    /// waits on its own core hands the core over at each look; one whose peer runs elsewhere looks
    /// again without a system call. Index 0 is record A, 1 record B.
    struct Presence {
        std::int32_t mark;  // kPresenceMark once the host laid it out
        std::int32_t sleepers[2];
        std::int32_t senderCore[2];
        std::int32_t serverCore[2];
        std::int32_t unused;
    };
    static constexpr std::int32_t kPresenceMark = 0x50726573;
    /// A region without a record (its host died while creating it) is stale once it is this old.
    static constexpr int kUnrecordedStaleSeconds = 30;

    // --- Guards --------------------------------------------------------------------------------
    /// Exclusive use of the outgoing record and its areas while it holds the request-memory lock;
    /// the lock goes with the last holder.
    class MemoryGuard {
    public:
        MemoryGuard(MappedRegionPtr region, UpgradableMutex* lock, std::uint8_t* arguments, std::uint32_t argumentSize,
                    std::uint8_t* results, std::uint32_t resultSize) noexcept;
        ~MemoryGuard();
        MemoryGuard(const MemoryGuard&) = delete;
        MemoryGuard& operator=(const MemoryGuard&) = delete;

        bool isLocked() const noexcept { return m_locked; }
        /// The outgoing argument and result areas; null where the session has none.
        std::uint8_t* getArguments() const noexcept { return m_arguments; }
        std::uint8_t* getResults() const noexcept { return m_results; }
        std::uint32_t getArgumentSize() const noexcept { return m_argumentSize; }
        std::uint32_t getResultSize() const noexcept { return m_resultSize; }

    private:
        friend class Session;
        MappedRegionPtr m_region;
        UpgradableMutex* m_lock;
        bool m_locked = false;
        std::uint8_t* m_arguments;
        std::uint32_t m_argumentSize;
        std::uint8_t* m_results;
        std::uint32_t m_resultSize;
    };

    /// One transfer at a time in each direction: holds the outgoing record's transfer lock, which
    /// goes with the last holder.
    class TransferSenderGuard {
    public:
        TransferSenderGuard(MappedRegionPtr region, UpgradableMutex* lock) noexcept;
        ~TransferSenderGuard();
        TransferSenderGuard(const TransferSenderGuard&) = delete;
        TransferSenderGuard& operator=(const TransferSenderGuard&) = delete;

    private:
        friend class Session;
        MappedRegionPtr m_region;
        UpgradableMutex* m_lock;
        bool m_locked = false;
    };

    /// Keeps a received block where it is: while a holder lives, the worker neither resets nor
    /// appends to the receive buffer (a chunk that arrives meanwhile waits, bounded, then fails).
    class TransferReceiverGuard {
    public:
        explicit TransferReceiverGuard(std::shared_lock<std::shared_timed_mutex> hold) noexcept
            : m_hold(std::move(hold))
        {
        }

    private:
        std::shared_lock<std::shared_timed_mutex> m_hold;
    };

    // --- Construction --------------------------------------------------------------------------
    /// Host: creates the region `name` and claims it. aArgument/aResult are the areas of the
    /// requests this end serves, bArgument/bResult those the client serves. Throws Session::
    /// Exception "create session '<display name>' failed: <reason>" when the region cannot be made,
    /// "Session exist already" when a live session holds the name (left untouched).
    Session(const std::string& name, std::uint32_t aArgument, std::uint32_t aResult, std::uint32_t bArgument,
            std::uint32_t bResult);
    /// Client: opens and joins the region `name`. Throws Session::Exception "create session '...'
    /// failed: ..." when it cannot be opened or its layout does not fit it, "session already
    /// established" when it has two parties.
    explicit Session(const std::string& name);
    /// Stops the worker (if the kind did not), leaves the region. Not on the worker thread.
    virtual ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Starts the worker thread; once, after the session kind is complete.
    void startWorker();

    // --- Requests ------------------------------------------------------------------------------
    /// Exclusive use of the outgoing record, waiting at most `timeoutMs`. Throws TimeOut
    /// "<display name>Session::getRequestMemory() timed out", NotAnswering "<display name> not answering"
    /// at once while the record still holds a request the peer did not answer, Session::Exception
    /// once the peer is gone.
    std::shared_ptr<MemoryGuard> getRequestMemory(std::int64_t timeoutMs);
    /// Sends `opcode` and returns once the peer has served it. `guard` must come from
    /// getRequestMemory and be held by the caller. The whole call lasts at most `timeoutMs`; it ends
    /// sooner when the peer's process is stopped. Throws TimeOut "<display name> <message> timed out"
    /// (the record stays busy until the peer marks it done: the peer is not answering),
    /// Session::Exception "<display name> <message> failed" when the peer's handler failed,
    /// "<display name> <message> peer gone" after markPeerGone; <message> is describeOutgoing's
    /// ("setState OPC(16)", "OPC(n)" in a session whose kind does not name its messages).
    void request(std::int32_t opcode, std::shared_ptr<MemoryGuard> guard, std::int64_t timeoutMs);

    // --- Requests of the audio thread ------------------------------------------------------------
    /// How an in-place request ended.
    enum class RequestStatus { Done, Failed, TimedOut, PeerGone };
    /// The outgoing record's memory in a guard that the caller keeps on its stack, not locked yet:
    /// the audio thread's form of getRequestMemory, which allocates nothing. It shares no ownership
    /// of the mapping: it must not outlive this session.
    MemoryGuard makeRequestMemory() noexcept;
    /// Takes the guard's lock by the steady-clock `deadline`: Done, TimedOut or PeerGone.
    RequestStatus lockRequestMemory(MemoryGuard& guard, std::chrono::steady_clock::time_point deadline) noexcept;
    /// The exchange of request() with the outcome returned instead of raised: it neither throws nor
    /// allocates, and waits for a request still out before it within the same deadline. Failed also
    /// when the guard is not locked.
    RequestStatus requestInPlace(std::int32_t opcode, MemoryGuard& guard,
                          std::chrono::steady_clock::time_point deadline) noexcept;
    /// Waits by the steady-clock `deadline` until the outgoing record holds no request (one that
    /// timed out earlier stays until the peer is done with it): Done, TimedOut or PeerGone. The
    /// holder of the request memory calls it before it writes arguments the peer may still read.
    /// Neither throws nor allocates.
    RequestStatus awaitOutgoingIdle(std::chrono::steady_clock::time_point deadline) noexcept;
    /// For a request that must not be lost to a short wait of another thread (a state saved right after
    /// the window thread gave up on closing an editor): waits, at most `timeoutMs`, for the late answer
    /// to the request still out. Done once the record is free (at once when it is), PeerGone, TimedOut
    /// when the bound ran out or the peer's process is stopped. A request out that someone already gave
    /// up on after a wait at least this long is not waited for again: TimedOut at once, so that a peer
    /// that stopped answering costs each length of wait once. Neither this nor getRequestMemory then
    /// takes the record from the peer. Not on the audio thread (it reads /proc).
    RequestStatus awaitLateAnswer(std::int64_t timeoutMs) noexcept;

    // --- Transfers -----------------------------------------------------------------------------
    /// The outgoing transfer lock, waiting at most `timeoutMs`. Throws TimeOut "<display name>
    /// Session::beginDataTransfer() timed out".
    std::shared_ptr<TransferSenderGuard> beginDataTransfer(std::int64_t timeoutMs);
    /// Sends `size` bytes into the peer's receive buffer under `tag`: a reset, then 128-byte chunks,
    /// each a request of up to 30 s. Throws exceptions::IllegalArgumentException "Session::
    /// transferData no guard" without a guard (nothing sent), or the failures of request.
    void transferData(std::int32_t tag, const void* data, std::size_t size,
                      const std::shared_ptr<TransferSenderGuard>& guard);
    /// Size of the received block when `tag` is the current transfer tag, else 0. Any thread.
    std::size_t getTransferSize(std::int32_t tag);
    /// The received block and a guard that keeps it in place; no address and no guard when the tag
    /// differs or the buffer is empty.
    std::pair<const std::uint8_t*, std::shared_ptr<TransferReceiverGuard>> getTransferData(std::int32_t tag);

    // --- Regions of ended sessions ---------------------------------------------------------------
    /// The host's and the client's process ids recorded in this user's session region `name`; false
    /// when it cannot be opened (missing, refused) or records no parties.
    static bool readParties(const std::string& name, int& hostPid, int& clientPid);
    /// This user's session names ("bs-", "ps-", "ws-", without the user's id) that exist in the system.
    static std::vector<std::string> listRegions();
    /// Removes this user's session regions that a host and a bridge left when both died: every
    /// recorded party has ended (an unrecorded region: older than kUnrecordedStaleSeconds). Returns the
    /// names removed. Any thread.
    static std::vector<std::string> removeStaleRegions();

    // --- Session state -------------------------------------------------------------------------
    /// How long fast polling looks again before it sleeps, and the longest sleep of a wait (each
    /// side wakes the other when it writes a record's opcode; the limit only bounds a missed wake).
    static constexpr std::chrono::microseconds kSpin{30};
    static constexpr std::chrono::milliseconds kWakeLimit{50};
    /// The longest sleep of an idle worker between two looks at its record.
    static constexpr std::chrono::milliseconds kIdleWait{100};
    /// Writes the shared polling-mode word: 1 = fast polling (a short look again before each sleep),
    /// anything else = straight to sleep. Either way a wait sleeps until the peer's write wakes it.
    void setPollingMode(std::int32_t mode) noexcept;
    /// One pause of a poll; returns its nominal length in microseconds (10 fast, 50000 normal or
    /// while the worker stops). Wakes early when the session stops or the peer is marked gone.
    std::int64_t pollPause();
    /// From now on every pending and later request, lock wait and transfer fails at once (the
    /// owner learnt by other means that the peer process ended). Any thread.
    void markPeerGone() noexcept;
    /// Whether the outgoing record still holds a request the peer has not answered (one that timed
    /// out earlier, say). Any thread; a snapshot.
    bool isOutgoingBusy() const noexcept;
    bool isPeerGone() const noexcept { return m_peerGone.load(std::memory_order_acquire); }
    /// The peer's process id as the region records it; 0 when it records none. Any thread.
    int getPeerPid() const noexcept;

    /// "session-host NAME" or "session-client NAME"; "session-? NAME" before the region is claimed.
    std::string toString() const;
    /// How errors and logs name this end's message `opcode` (Messages.h): "setState OPC(16)". Any thread.
    std::string describeOutgoing(std::int32_t opcode) const;
    const std::string& getName() const noexcept { return m_name; }
    bool isHost() const noexcept { return m_role == Role::Host; }

    std::uint32_t getOutgoingArgumentSize() const noexcept { return m_outgoing.argumentSize; }
    std::uint32_t getOutgoingResultSize() const noexcept { return m_outgoing.resultSize; }
    std::uint32_t getIncomingArgumentSize() const noexcept { return m_incoming.argumentSize; }
    std::uint32_t getIncomingResultSize() const noexcept { return m_incoming.resultSize; }

protected:
    /// Names the messages of this session kind (Messages.h) in errors and logs: `outgoing` is the way
    /// this end's requests go. Once, in the kind's constructor, before the worker starts.
    void nameMessages(SessionKind kind, Direction outgoing) noexcept
    {
        m_kind = kind;
        m_outgoingDirection = outgoing;
        m_named = true;
    }

    /// The session kind's handler, on the worker thread: reads the arguments and writes the results
    /// in place (null where an area has size 0). An exception marks the request failed for the sender.
    virtual void processRequest(std::int32_t opcode, std::uint8_t* arguments, std::uint8_t* results) = 0;
    /// Called on the worker thread at least every kIdleWait while it runs, between requests: room for
    /// a session kind's housekeeping (a log line the audio thread may not write).
    virtual void onWorkerTick() noexcept {}
    /// Stops and joins the worker; nothing when it does not run. Session kinds call it first in their
    /// destructors.
    void stopWorker();

private:
    enum class Role { None, Host, Client };

    /// One record as this end sees it: its address and the areas found for it at construction.
    struct Side {
        Record* record = nullptr;
        std::uint8_t* arguments = nullptr;
        std::uint32_t argumentSize = 0;
        std::uint8_t* results = nullptr;
        std::uint32_t resultSize = 0;
    };

    void open(const std::string& name);
    void create(std::uint32_t aArgument, std::uint32_t aResult, std::uint32_t bArgument, std::uint32_t bResult);
    /// Places the party count, both records and the polling word; returns the areas of A and B.
    std::pair<Side, Side> layOut(bool asHost, std::uint32_t aArgument, std::uint32_t aResult, std::uint32_t bArgument,
                std::uint32_t bResult);
    void leave() noexcept;
    [[noreturn]] void failCreation(const std::string& reason) const;

    /// Takes the guard's lock within the time-out; TimeOut "<display name><what> timed out", or
    /// Session::Exception once the peer is gone.
    template <class Guard>
    std::shared_ptr<Guard> lockOutgoing(std::shared_ptr<Guard> guard, std::int64_t timeoutMs, const char* what);
    template <class Guard>
    RequestStatus takeOutgoing(Guard& guard, std::chrono::steady_clock::time_point deadline) noexcept;
    void send(std::int32_t opcode, std::shared_ptr<MemoryGuard> guard, std::int64_t timeoutMs,
              const std::function<void(Record&)>* fill);
    /// Files that a wait of `timeoutMs` for the answer to request `number` ran out (the longest such
    /// wait is kept). Any thread.
    void noteGivenUp(std::uint32_t number, std::int64_t timeoutMs) noexcept;
    /// The exchange itself: waits for an idle record, fills it, hands the opcode over, waits for the
    /// answer. With `watchPeer` (never on the audio thread: it reads /proc) a stopped peer process
    /// ends the wait early as a time-out.
    RequestStatus exchange(std::int32_t opcode, std::chrono::steady_clock::time_point deadline,
                    const std::function<void(Record&)>* fill, bool watchPeer = false) noexcept;
    void run();
    void serveChunk(Record& record);
    void serveReset();
    /// Marks the incoming request done (or failed) and wakes its sender.
    void answer(Record& record, std::int32_t outcome) noexcept;
    /// Waits until the shared `word` no longer holds `seen`, the steady-clock `deadline` passes, the
    /// peer is marked gone or the worker stops: a short look first under fast polling (unless `look`
    /// is false), then a sleep that the peer's write wakes. False once the deadline has passed.
    bool awaitChange(std::int32_t* word, std::int32_t seen, std::chrono::steady_clock::time_point deadline,
                     bool look = true) noexcept;
    /// Writes a record's opcode `word` (sequentially consistent) and makes the wake call, left out
    /// when nobody sleeps on it.
    void writeOpcode(std::int32_t* word, std::int32_t value) noexcept;
    bool isStopping() const noexcept { return !m_running.load(std::memory_order_acquire); }

    std::string m_name;
    Role m_role = Role::None;
    bool m_named = false;  // the kind named its messages (nameMessages)
    SessionKind m_kind = SessionKind::Plugin;
    Direction m_outgoingDirection = Direction::ToBridge;
    bool m_created = false;  // this end made the region (and removes its name)
    SharedMemoryPtr m_memory;
    MappedRegionPtr m_region;
    SizedRegion m_sized;

    std::int32_t* m_partyCount = nullptr;
    Record* m_recordA = nullptr;
    Record* m_recordB = nullptr;
    std::int32_t* m_pollingMode = nullptr;
    Parties* m_parties = nullptr;  // null when the client found no record it may write
    Presence* m_presence = nullptr;  // null when the client found none: every write then wakes
    Side m_incoming;
    Side m_outgoing;
    bool m_joined = false;

    std::thread m_worker;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_peerGone{false};
    // Requests written to the outgoing record so far; the last one is the request out, if any.
    std::atomic<std::uint32_t> m_sentRequests{0};
    // (request number << 32) | the longest wait in ms that ran out on that request's answer.
    std::atomic<std::uint64_t> m_givenUp{0};
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;

    // The receive buffer and its tag: the worker writes them, readers hold a TransferReceiverGuard.
    std::shared_timed_mutex m_receiveMutex;
    std::vector<std::uint8_t> m_receiveBuffer;
    std::int32_t m_transferTag = 0;
};

// The same in the x86-64 and the i386 build: both ends of a session may be either.
static_assert(sizeof(Session::Record) == 220 && alignof(Session::Record) == 4, "request record layout");
static_assert(sizeof(Session::Parties) == 16 && offsetof(Session::Parties, hostPid) == 4 &&
                  offsetof(Session::Parties, clientPid) == 8,
              "party record layout");
static_assert(transferMessageName(Session::kChunk) != nullptr && transferMessageName(Session::kReset) != nullptr &&
                  transferMessageName(Session::kIdle) == nullptr && transferMessageName(Session::kFailed) == nullptr,
              "the transfers' messages are named as the session sends them");
static_assert(sizeof(Session::Presence) == 32 && alignof(Session::Presence) == 4 &&
                  offsetof(Session::Presence, sleepers) == 4 && offsetof(Session::Presence, senderCore) == 12 &&
                  offsetof(Session::Presence, serverCore) == 20,
              "presence record layout");
static_assert(Session::kHeadBytes == 4 + 4 + 2 * sizeof(Session::Record) + 4, "the head of a session region");
static_assert(Session::kRegionReserve >= Session::kHeadBytes + sizeof(Session::Presence) + Session::kPartiesFromEnd +
                                             alignof(Session::Parties) - 1,
              "the party and presence records lie beyond the layout");
static_assert(offsetof(Session::Record, argumentSize) == 4 && offsetof(Session::Record, resultSize) == 8 &&
                  offsetof(Session::Record, memoryLock) == 12 && offsetof(Session::Record, argumentOffset) == 44 &&
                  offsetof(Session::Record, resultOffset) == 48 && offsetof(Session::Record, chunkLength) == 52 &&
                  offsetof(Session::Record, transferTag) == 56 && offsetof(Session::Record, transferLock) == 60 &&
                  offsetof(Session::Record, chunk) == 92,
              "request record layout");

}  // namespace kel::processing::interprocess
