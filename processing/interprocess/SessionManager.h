#pragma once
// A table of named entries that every process on the machine can use at once: one named
// shared-memory region of 44800 bytes holds 128 entries (a name and two texts of 100 bytes each), the
// table lock, a change stamp, a heartbeat stamp and the number of managers that joined it. Every
// joined manager refreshes the heartbeat every 3 s from the asynchronous timer thread.
//
// A region that managers still claim but whose heartbeat is more than 4 s old (its processes died
// without leaving) is abandoned: a newcomer removes its name and makes the region anew. A POSIX region
// never goes by itself, so reopening it would find it abandoned until the machine restarts.
//
// Every read and change of the table, the count, the stamps and the attach count runs under the table
// lock (an interprocess spin mutex in the region), taken with a bound; a table found unusable is
// reported, never waited for without end. Texts in the region are another process's: they are read
// within their 100 bytes.
//
// Threads: onHeartbeat runs on the asynchronous timer thread; everything else on the caller's thread,
// from any number of threads at once (the channel manager serves the host's threads and the timer
// worker): one in-process lock keeps a rejoin, which maps a new region, apart from every use of the
// old one. RemoteChannelManager derives from it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "processing/interprocess/ShmCom.h"

namespace kel::processing {
class KelAsyncDSPTimer;
}

namespace kel::processing::interprocess {

class SessionManager {
public:
    static constexpr std::size_t kRegionSize = 44800;
    static constexpr std::size_t kEntries = 128;
    static constexpr std::size_t kFieldSize = 100;
    static constexpr std::int32_t kHeartbeatMs = 3000;
    static constexpr std::int32_t kAbandonedAfterSeconds = 4;

    /// One entry, 300 bytes: a free entry has an empty name.
    struct Entry {
        char name[kFieldSize];
        char first[kFieldSize];
        char second[kFieldSize];
    };
    /// The region's layout from offset 0 (no size header); the rest up to 44800 bytes is unused.
    struct Layout {
        std::int32_t changeStamp;
        std::uint8_t tableLock[4];
        Entry entries[kEntries];
        std::int32_t count;
        std::int32_t heartbeat;
        std::int32_t attachCount;
    };

    using Texts = std::pair<std::string, std::string>;

    /// No region; the derived kind calls initManager.
    SessionManager();
    /// Stops the heartbeat, leaves the region; the one that brings the attach count to 0 removes its
    /// name.
    virtual ~SessionManager();
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    /// Joins (or creates) the region `name`. Throws vardun::com::exceptions::IllegalStateException
    /// "SessionManager::initManager failed." when it was found abandoned more than three times in a
    /// row, or the Boost.Interprocess exception when it cannot be opened or mapped.
    void initManager(const std::string& name, int tries = 0);

    /// Adds an entry (names are not unique: lookups find the first). Throws exceptions::
    /// IllegalStateException "SessionManager: no sessions left" or "SessionManager: setSession out of
    /// bounds" (a text of 100 characters or more); nothing changes then.
    void addSession(const std::string& name, const Texts& texts);
    /// Adds an entry under a new unique name and returns it.
    std::string addUniqueSession(const Texts& texts);
    /// Frees the first entry of that name; the change stamp is written either way.
    void removeSession(const std::string& name);
    /// Frees every entry; the change stamp stays.
    void removeAllSessions();
    /// The texts of the first entry of that name, or two empty texts.
    Texts getSession(const std::string& name);
    /// Appends the names of all used entries in table order.
    void getSessionNames(std::vector<std::string>& names);
    int getNumSessions();

    /// Writes the heartbeat stamp; nothing when the table lock is not free soon. Timer thread.
    void onHeartbeat();

    bool isJoined() const
    {
        const std::lock_guard<std::recursive_mutex> use(m_use);
        return m_layout != nullptr;
    }
    const std::string& getRegionName() const noexcept { return m_name; }

private:
    class TableLock;
    struct Dummy {};

    void release() noexcept;
    bool isAbandoned() const noexcept;
    Entry* find(const std::string& name) noexcept;
    /// Throws without a region; rejoins a region that was made anew and restarts a stopped heartbeat.
    void requireJoined();

    // Held by every public call around its use of the region (recursive: a rejoin joins anew, an
    // added unique session adds a session).
    mutable std::recursive_mutex m_use;
    std::string m_name;
    SharedMemoryPtr m_memory;
    MappedRegionPtr m_region;
    Layout* m_layout = nullptr;
    std::shared_ptr<kel::processing::KelAsyncDSPTimer> m_heartbeatTimer;
    std::shared_ptr<Dummy> m_dummy;
};

// The same in the x86-64 and the i386 build.
static_assert(sizeof(SessionManager::Entry) == 300 && offsetof(SessionManager::Entry, first) == 100 &&
                  offsetof(SessionManager::Entry, second) == 200,
              "table entry layout");
static_assert(offsetof(SessionManager::Layout, tableLock) == 4 && offsetof(SessionManager::Layout, entries) == 8 && offsetof(SessionManager::Layout, count) == 38408 &&
                  offsetof(SessionManager::Layout, heartbeat) == 38412 &&
                  offsetof(SessionManager::Layout, attachCount) == 38416 && sizeof(SessionManager::Layout) == 38420,
              "session table layout");

}  // namespace kel::processing::interprocess
