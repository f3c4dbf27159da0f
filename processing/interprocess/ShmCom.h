#pragma once
// The building blocks of every shared-memory layout: named regions (POSIX shared memory through
// Boost.Interprocess, owner-only), the size header some layouts start with, the shared words that
// two processes hand over to each other, bounded waits for the in-region locks, the bounded text copy
// and the random names of sessions and table entries.
//
// A region's bytes belong to another process as much as to us: every value read from one is checked
// before it is used as a size, an offset or an index. POSIX regions outlive the processes that made
// them, so each layout says who removes the name (removeSharedMemory).
//
// The in-region locks are Boost.Interprocess's spin-based forms, which the whole build selects with
// BOOST_INTERPROCESS_FORCE_GENERIC_EMULATION: an all-zero lock is unlocked and the sizes are those of
// the layouts (pinned below). Their own timed waits take wall-clock deadlines; ours run on the steady
// clock (waitUntil).

#include <algorithm>
#include <atomic>
#include <climits>
#include <new>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include <boost/interprocess/sync/interprocess_mutex.hpp>
#include <boost/interprocess/sync/interprocess_upgradable_mutex.hpp>

#if defined(__SANITIZE_THREAD__)
#include <mutex>
#endif

#ifndef BOOST_INTERPROCESS_FORCE_GENERIC_EMULATION
#error "the shared-memory layouts need BOOST_INTERPROCESS_FORCE_GENERIC_EMULATION (set for every target by the build)"
#endif

namespace kel::processing::interprocess {

using UpgradableMutex = boost::interprocess::interprocess_upgradable_mutex;
using TableMutex = boost::interprocess::interprocess_mutex;
// The layouts are shared by the x86-64 and the i386 builds (Corvane.bridge32): the locks placed in
// them must be the same on both, and need no more than the 4-byte alignment the layouts give them.
static_assert(sizeof(UpgradableMutex) == 32 && alignof(UpgradableMutex) <= 4,
              "the layouts hold 32-byte reader/writer locks");
static_assert(sizeof(TableMutex) == 4 && alignof(TableMutex) <= 4, "the session table holds a 4-byte lock");

using SharedMemoryPtr = std::shared_ptr<boost::interprocess::shared_memory_object>;
using MappedRegionPtr = std::shared_ptr<boost::interprocess::mapped_region>;

/// A mapped region with a size header: `start` is offset 4 of the mapping, `size` the bytes the
/// layout may use from there.
struct SizedRegion {
    std::uint8_t* start = nullptr;
    std::uint32_t size = 0;
    MappedRegionPtr region;
};

// --- Names and owners -----------------------------------------------------------------------------
// POSIX names are shared by every user of the machine. Callers name regions as the layouts do
// ("bs-…", "Corvane.RemoteChannelManager"); the functions below add the user's id to every name
// (systemRegionName), and every region they open or create must belong to this user with mode 0600,
// or it is refused (RegionRefused): another user's region is neither read nor written.

/// A region that another user made, that is not owner-only, or that this user may not open. Its text
/// names the region. A boost::interprocess::interprocess_exception, so the layouts' callers report it
/// as any other failure to open.
class RegionRefused : public boost::interprocess::interprocess_exception {
public:
    explicit RegionRefused(const std::string& text) : interprocess_exception(text.c_str()) {}
};

/// The name the system knows the region `name` by: `name` + "-" + the effective user id.
std::string systemRegionName(const std::string& name);
/// The file of the region `name` under /dev/shm.
std::string regionPath(const std::string& name);
/// Throws RegionRefused unless the opened object belongs to this user and has mode 0600.
void checkRegionOwner(const boost::interprocess::shared_memory_object& memory, const std::string& name);
/// Whether the process `pid` may still run: false when the system knows no such process or only its
/// zombie.
bool isProcessAlive(int pid) noexcept;
/// Whether the process `pid` is stopped (SIGSTOP, a debugger): it cannot answer until it goes on.
/// Reads /proc: not on the audio thread.
bool isProcessStopped(int pid) noexcept;

/// Opens the region `name`, or creates it owner-only (0600) when it does not exist; a region smaller
/// than `size` is grown to it (a new region reads as zeros). Throws boost::interprocess::
/// interprocess_exception.
SharedMemoryPtr createSharedMemory(const std::string& name, std::size_t size);
/// Creates a new region `name` of `size` bytes, owner-only; an existing one is an
/// interprocess_exception (already_exists_error).
SharedMemoryPtr createNewSharedMemory(const std::string& name, std::size_t size);
/// Opens an existing region for reading and writing; a missing one is an interprocess_exception.
SharedMemoryPtr openSharedMemory(const std::string& name);
/// Removes the name; the memory goes with the last mapping. False when there was no such name.
bool removeSharedMemory(const std::string& name) noexcept;
/// Whether the object's name was removed since it was opened (another process made a new one).
bool isRemoved(const boost::interprocess::shared_memory_object& memory) noexcept;
/// Removes the name only while it still names `memory`: a name that was removed and made anew by
/// someone else (a restarted sender) is left to its new owner.
bool removeSharedMemory(const std::string& name, const boost::interprocess::shared_memory_object& memory) noexcept;

/// Creating form: maps the whole object, writes `size` into the header and returns offset 4 and
/// `size` (capped to what the mapping holds behind the header). A size of 0 maps nothing.
SizedRegion mapSizedRegion(const SharedMemoryPtr& memory, std::uint32_t size);
/// Opening form: maps the whole object and reads the header. Throws exceptions::
/// IllegalStateException "region header out of bounds" when the header claims more than the
/// object's size (as its creator wrote it, header included) or the object has no header.
SizedRegion mapSizedRegion(const SharedMemoryPtr& memory);
/// Maps the whole object without a header.
MappedRegionPtr mapRegion(const SharedMemoryPtr& memory);

/// Copies `text` with its terminating NUL into a field of `capacity` characters. Throws exceptions::
/// IllegalArgumentException "'<text>' cpystrex length out of bounds" when it has `capacity` or more
/// characters; the field is then not written.
void cpystrex(char* field, std::size_t capacity, const std::string& text);
template <std::size_t N>
void cpystrex(char (&field)[N], const std::string& text)
{
    cpystrex(field, N, text);
}

/// The text of a NUL-terminated field of `capacity` bytes that another process wrote: read within
/// the field, whether or not it holds a NUL.
std::string readField(const char* field, std::size_t capacity);

/// A new random version-4 UUID as 36 lower-case characters ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx").
std::string createUniqueName();

/// Seconds since 1970 UTC, low 32 bits: the stamps of the layouts.
std::int32_t currentStamp() noexcept;

// --- Shared words ------------------------------------------------------------------------------
// The 32-bit words that two processes hand over (opcodes, counts): written with release, read with
// acquire, so what was written before a word is visible to whoever reads it.

inline std::int32_t loadWord(void* word) noexcept
{
    return std::atomic_ref<std::int32_t>(*static_cast<std::int32_t*>(word)).load(std::memory_order_acquire);
}
inline void storeWord(void* word, std::int32_t value) noexcept
{
    std::atomic_ref<std::int32_t>(*static_cast<std::int32_t*>(word)).store(value, std::memory_order_release);
}
inline std::int32_t addToWord(void* word, std::int32_t delta) noexcept
{
    return std::atomic_ref<std::int32_t>(*static_cast<std::int32_t*>(word)).fetch_add(delta, std::memory_order_acq_rel) +
           delta;
}
inline bool exchangeWord(void* word, std::int32_t expected, std::int32_t desired) noexcept
{
    return std::atomic_ref<std::int32_t>(*static_cast<std::int32_t*>(word))
        .compare_exchange_strong(expected, desired, std::memory_order_acq_rel);
}
/// Takes 1 from a count unless it is already 0 or below (a count another process spoiled); returns
/// the new value, or the old one when nothing was taken.
std::int32_t decrementCount(void* word) noexcept;

/// Sleeps while the shared word still holds `expected`, until wakeWord is called on it (by any
/// thread of any process that maps it) or the steady-clock `until` passes; returns at once when the
/// word holds another value already. A wake-up between the caller's read and this call is not lost:
/// the kernel compares the word before it sleeps. Returns false once `until` has passed. Callers
/// read the word again afterwards (a return may be spurious). Any thread, the audio thread
/// included: it neither allocates nor throws, and the wait is bounded.
bool waitWord(void* word, std::int32_t expected, std::chrono::steady_clock::time_point until) noexcept;
/// Wakes every thread that sleeps in waitWord on `word`, in this process and in the peer's.
void wakeWord(void* word) noexcept;

/// The reader/writer lock that lives in a region's 32 bytes (zero-filled = unlocked).
inline UpgradableMutex* upgradableMutexAt(std::uint8_t* bytes) noexcept
{
    return std::launder(reinterpret_cast<UpgradableMutex*>(bytes));
}

/// Block numbers computed from another process's counter stay within 32 bits.
inline std::int32_t saturate(std::int64_t value) noexcept
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// --- In-region locks -----------------------------------------------------------------------------
// Boost's spin locks change their word in assembly, which ThreadSanitizer cannot see, and the
// upgradable mutex reads and writes its counters under an inner spin lock of its own. Under
// ThreadSanitizer every call on such a lock, taken or not, therefore runs under a process-local mutex
// chosen by the lock's address: two calls on one lock in this process never overlap, and the order
// the real lock gives them is the order ThreadSanitizer sees. (Telling it of an acquire before the
// call and a release after was not enough: a call that began while another was still inside, and
// waited for it on the inner spin lock, was not ordered after it.) The calls never block, so the
// mutex is held only for the moment one takes.

#if defined(__SANITIZE_THREAD__)
/// The process-local mutex that orders the calls on the in-region lock at `lock`.
std::mutex& callOrderFor(const void* lock) noexcept;
#endif

template <class Call>
auto orderedOn(const void* lock, Call&& call) noexcept
{
#if defined(__SANITIZE_THREAD__)
    const std::lock_guard<std::mutex> inOrder(callOrderFor(lock));
#else
    (void)lock;
#endif
    return call();
}

template <class Mutex>
bool tryLock(Mutex& mutex) noexcept
{
    return orderedOn(&mutex, [&] { return mutex.try_lock(); });
}

template <class Mutex>
void unlock(Mutex& mutex) noexcept
{
    orderedOn(&mutex, [&] { mutex.unlock(); });
}

inline bool tryLockSharable(UpgradableMutex& mutex) noexcept
{
    return orderedOn(&mutex, [&] { return mutex.try_lock_sharable(); });
}

inline void unlockSharable(UpgradableMutex& mutex) noexcept
{
    orderedOn(&mutex, [&] { mutex.unlock_sharable(); });
}

// --- Bounded waits -------------------------------------------------------------------------------

/// Calls `attempt` until it answers true or the steady-clock `deadline` passes (one last attempt
/// then), yielding at first and sleeping briefly later. True when an attempt succeeded.
template <class Attempt>
bool waitUntil(std::chrono::steady_clock::time_point deadline, Attempt&& attempt)
{
    for (int round = 0;; ++round) {
        if (attempt())
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return attempt();
        if (round < 100)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(deadline - now,
                                                                                     std::chrono::microseconds(500)));
    }
}

inline std::chrono::steady_clock::time_point deadlineIn(std::int64_t milliseconds) noexcept
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
}

}  // namespace kel::processing::interprocess
