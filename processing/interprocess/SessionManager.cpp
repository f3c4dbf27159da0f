#include "processing/interprocess/SessionManager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

#include "processing/base/KelAsyncDSPTimer.h"
#include "vardun/com/PlacementAlloc.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/threads/TimedLock.h"

namespace kel::processing::interprocess {

using vardun::com::exceptions::IllegalStateException;

namespace {

TableMutex* tableMutex(SessionManager::Layout* layout) noexcept
{
    return std::launder(reinterpret_cast<TableMutex*>(layout->tableLock));
}

std::chrono::steady_clock::time_point tableDeadline()
{
    return std::chrono::steady_clock::now() + vardun::com::LockWaits::effective(vardun::com::kLockWaitDefault);
}

}  // namespace

/// Holds the table lock for a scope. Taken within the product's lock wait, else
/// vardun::com::DeadLockException "deadlock exception".
class SessionManager::TableLock {
public:
    explicit TableLock(Layout* layout) : m_mutex(tableMutex(layout))
    {
        if (!waitUntil(tableDeadline(), [this] { return tryLock(*m_mutex); }))
            throw vardun::com::DeadLockException("deadlock exception", VARDUN_SOURCE, std::to_string(__LINE__));
    }
    ~TableLock() { unlock(*m_mutex); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

private:
    TableMutex* m_mutex;
};

SessionManager::SessionManager() = default;

SessionManager::~SessionManager()
{
    if (m_heartbeatTimer)
        m_heartbeatTimer->stop();
    // Ends the listener's connection; a heartbeat running now holds the Dummy and is waited for.
    std::weak_ptr<Dummy> dummy = m_dummy;
    m_dummy.reset();
    while (!dummy.expired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::lock_guard<std::recursive_mutex> use(m_use);
    if (m_layout != nullptr) {
        bool last = false;
        try {
            TableLock lock(m_layout);
            last = decrementCount(&m_layout->attachCount) == 0;
        } catch (...) {
            // A lock held by a dead process: the count still goes down.
            last = decrementCount(&m_layout->attachCount) == 0;
        }
        if (last)
            removeSharedMemory(m_name, *m_memory);
    }
    release();
}

void SessionManager::release() noexcept
{
    m_layout = nullptr;
    m_region.reset();
    m_memory.reset();
}

bool SessionManager::isAbandoned() const noexcept
{
    const std::int32_t attached = loadWord(&m_layout->attachCount);
    if (attached < 0)
        return true;  // not a count any manager wrote
    if (attached == 0)
        return false;
    const auto age = static_cast<std::int32_t>(static_cast<std::uint32_t>(currentStamp()) -
                                               static_cast<std::uint32_t>(loadWord(&m_layout->heartbeat)));
    return age > kAbandonedAfterSeconds || age < -kAbandonedAfterSeconds;
}

void SessionManager::initManager(const std::string& name, int tries)
{
    const std::lock_guard<std::recursive_mutex> use(m_use);
    m_name = name;
    for (;;) {
        m_memory = createSharedMemory(name, kRegionSize);
        m_region = mapRegion(m_memory);
        vardun::com::PlacementAlloc alloc(m_region->get_address(), m_region->get_size());
        m_layout = alloc.allocate<Layout>(1);

        // Abandoned: found so before the lock, or its lock not free within the wait (a holder died).
        bool abandoned = isAbandoned();
        bool locked = false;
        if (!abandoned) {
            locked = waitUntil(tableDeadline(), [&] {
                abandoned = isAbandoned();
                return abandoned || tryLock(*tableMutex(m_layout));
            });
            if (locked && abandoned)
                locked = false;  // the attempt stopped on the abandoned region, not on the lock
            abandoned = abandoned || !locked;
        }
        if (!abandoned && isRemoved(*m_memory)) {
            // The last manager left and removed the name while we opened it: open the new one.
            unlock(*tableMutex(m_layout));
            release();
            continue;
        }
        if (abandoned) {
            release();
            if (tries > 2)
                VARDUN_THROW(IllegalStateException, "SessionManager::initManager failed.");
            removeSharedMemory(name);
            ++tries;
            continue;
        }
        if (loadWord(&m_layout->attachCount) == 0) {
            // Unused: initialise under the lock, so simultaneous first joins come one after another.
            std::memset(m_layout->entries, 0, sizeof(m_layout->entries));
            storeWord(&m_layout->count, 0);
            storeWord(&m_layout->heartbeat, currentStamp());
        }
        addToWord(&m_layout->attachCount, 1);
        unlock(*tableMutex(m_layout));
        break;
    }
    if (!m_heartbeatTimer) {
        m_dummy = std::make_shared<Dummy>();
        m_heartbeatTimer = KelAsyncDSPTimer::create(kHeartbeatMs);
        m_heartbeatTimer->setRepetitions(-1);
        m_heartbeatTimer->addTrackedEventListener(
            [this](void*, const vardun::com::BoostTimerIIEvent&) { onHeartbeat(); }, std::weak_ptr<Dummy>(m_dummy));
        m_heartbeatTimer->start();
    }
}

void SessionManager::onHeartbeat()
{
    const std::lock_guard<std::recursive_mutex> use(m_use);
    if (m_layout == nullptr)
        return;
    TableMutex* mutex = tableMutex(m_layout);
    if (!waitUntil(deadlineIn(100), [mutex] { return tryLock(*mutex); }))
        return;  // others find the table abandoned when this goes on
    storeWord(&m_layout->heartbeat, currentStamp());
    unlock(*mutex);
}

void SessionManager::requireJoined()
{
    if (m_layout == nullptr)
        VARDUN_THROW(IllegalStateException, "SessionManager: no region");
    // While the module stays loaded without instances its timers are stopped, and other processes
    // may take the quiet table for abandoned and make it anew: follow them to the new one.
    if (isRemoved(*m_memory)) {
        decrementCount(&m_layout->attachCount);
        release();
        initManager(m_name);
    }
    if (!m_heartbeatTimer->isRunning())
        m_heartbeatTimer->start();
}

SessionManager::Entry* SessionManager::find(const std::string& name) noexcept
{
    if (name.empty() || name.size() >= kFieldSize)
        return nullptr;
    for (auto& entry : m_layout->entries)
        if (entry.name[0] != '\0' && readField(entry.name, kFieldSize) == name)
            return &entry;
    return nullptr;
}

void SessionManager::addSession(const std::string& name, const Texts& texts)
{
    const std::lock_guard<std::recursive_mutex> use(m_use);
    requireJoined();
    TableLock lock(m_layout);
    auto* entry = std::find_if(std::begin(m_layout->entries), std::end(m_layout->entries),
                               [](const Entry& e) { return e.name[0] == '\0'; });
    if (entry == std::end(m_layout->entries))
        VARDUN_THROW(IllegalStateException, "SessionManager: no sessions left");
    if (name.size() >= kFieldSize || texts.first.size() >= kFieldSize || texts.second.size() >= kFieldSize)
        VARDUN_THROW(IllegalStateException, "SessionManager: setSession out of bounds");
    cpystrex(entry->first, texts.first);
    cpystrex(entry->second, texts.second);
    cpystrex(entry->name, name);
    if (!name.empty())  // an empty name leaves the entry free
        addToWord(&m_layout->count, 1);
    storeWord(&m_layout->changeStamp, currentStamp());
}

std::string SessionManager::addUniqueSession(const Texts& texts)
{
    const std::lock_guard<std::recursive_mutex> use(m_use);
    auto name = createUniqueName();
    addSession(name, texts);
    return name;
}

void SessionManager::removeSession(const std::string& name)
{
    const std::lock_guard<std::recursive_mutex> use(m_use);
    requireJoined();
    TableLock lock(m_layout);
    if (auto* entry = find(name)) {
        entry->name[0] = '\0';
        decrementCount(&m_layout->count);
    }
    storeWord(&m_layout->changeStamp, currentStamp());
}

void SessionManager::removeAllSessions()
{
    const std::lock_guard<std::recursive_mutex> use(m_use);
    requireJoined();
    TableLock lock(m_layout);
    for (auto& entry : m_layout->entries)
        entry.name[0] = '\0';
    storeWord(&m_layout->count, 0);
}

SessionManager::Texts SessionManager::getSession(const std::string& name)
{
    const std::lock_guard<std::recursive_mutex> use(m_use);
    requireJoined();
    TableLock lock(m_layout);
    if (const auto* entry = find(name))
        return {readField(entry->first, kFieldSize), readField(entry->second, kFieldSize)};
    return {};
}

void SessionManager::getSessionNames(std::vector<std::string>& names)
{
    const std::lock_guard<std::recursive_mutex> use(m_use);
    requireJoined();
    TableLock lock(m_layout);
    for (const auto& entry : m_layout->entries)
        if (entry.name[0] != '\0')
            names.push_back(readField(entry.name, kFieldSize));
}

int SessionManager::getNumSessions()
{
    const std::lock_guard<std::recursive_mutex> use(m_use);
    requireJoined();
    TableLock lock(m_layout);
    return std::clamp<std::int32_t>(loadWord(&m_layout->count), 0, static_cast<std::int32_t>(kEntries));
}

}  // namespace kel::processing::interprocess
