#include "processing/interprocess/ShmCom.h"

#include <linux/futex.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include <boost/interprocess/permissions.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing::interprocess {

namespace bip = boost::interprocess;

namespace {

bip::permissions ownerOnly()
{
    return bip::permissions(0600);
}

/// Opens or creates the object of `name` through `make` (given the system's name) and checks its
/// owner. A region this user may not open at all (another user's, owner-only) is refused by name.
template <class Make>
SharedMemoryPtr makeObject(const std::string& name, Make&& make)
{
    SharedMemoryPtr memory;
    try {
        memory = make(systemRegionName(name));
    } catch (const bip::interprocess_exception& error) {
        if (error.get_native_error() == EACCES || error.get_native_error() == EPERM)
            throw RegionRefused("shared memory '" + systemRegionName(name) + "' refused: " + error.what());
        throw;
    }
    checkRegionOwner(*memory, name);
    return memory;
}

bip::offset_t objectSize(const bip::shared_memory_object& memory)
{
    bip::offset_t size = 0;
    if (!memory.get_size(size))
        return 0;
    return size;
}

}  // namespace

std::string systemRegionName(const std::string& name)
{
    return name + "-" + std::to_string(::geteuid());
}

std::string regionPath(const std::string& name)
{
    return "/dev/shm/" + systemRegionName(name);
}

void checkRegionOwner(const bip::shared_memory_object& memory, const std::string& name)
{
    struct stat status {};
    if (::fstat(memory.get_mapping_handle().handle, &status) != 0)
        throw RegionRefused("shared memory '" + systemRegionName(name) + "' refused: " + std::strerror(errno));
    const unsigned mode = status.st_mode & 07777;
    if (status.st_uid == ::geteuid() && mode == 0600)
        return;
    char modeText[8];
    std::snprintf(modeText, sizeof modeText, "%04o", mode);
    throw RegionRefused("shared memory '" + systemRegionName(name) + "' refused: it belongs to user " +
                        std::to_string(status.st_uid) + " with mode " + modeText + ", not to user " +
                        std::to_string(::geteuid()) + " with mode 0600");
}

namespace {

// The state letter of /proc/PID/stat (R, S, T, Z, ...); 0 when it cannot be read.
char processStateOf(int pid) noexcept
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return 0;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    const char* close = read ? std::strrchr(line, ')') : nullptr;
    return close == nullptr || close[1] != ' ' ? 0 : close[2];
}

}  // namespace

bool isProcessAlive(int pid) noexcept
{
    if (pid <= 0)
        return false;
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    // A process that ended but was not reaped yet (its parent died with it) is a zombie: ended.
    const char state = processStateOf(pid);
    return state != 'Z' && state != 'X';
}

bool isProcessStopped(int pid) noexcept
{
    if (pid <= 0)
        return false;
    const char state = processStateOf(pid);
    return state == 'T' || state == 't';
}

SharedMemoryPtr createSharedMemory(const std::string& name, std::size_t size)
{
    auto memory = makeObject(name, [&](const std::string& systemName) {
        return std::make_shared<bip::shared_memory_object>(bip::open_or_create, systemName.c_str(), bip::read_write,
                                                           ownerOnly());
    });
    // Growing is safe against a creator that has not sized its new region yet: both ask for the
    // same size, and new bytes read as zeros.
    if (objectSize(*memory) < static_cast<bip::offset_t>(size))
        memory->truncate(static_cast<bip::offset_t>(size));
    return memory;
}

SharedMemoryPtr createNewSharedMemory(const std::string& name, std::size_t size)
{
    auto memory = makeObject(name, [](const std::string& systemName) {
        return std::make_shared<bip::shared_memory_object>(bip::create_only, systemName.c_str(), bip::read_write,
                                                           ownerOnly());
    });
    try {
        memory->truncate(static_cast<bip::offset_t>(size));
    } catch (...) {
        removeSharedMemory(name, *memory);
        throw;
    }
    return memory;
}

SharedMemoryPtr openSharedMemory(const std::string& name)
{
    return makeObject(name, [](const std::string& systemName) {
        return std::make_shared<bip::shared_memory_object>(bip::open_only, systemName.c_str(), bip::read_write);
    });
}

bool removeSharedMemory(const std::string& name) noexcept
{
    try {
        return bip::shared_memory_object::remove(systemRegionName(name).c_str());
    } catch (...) {
        return false;
    }
}

bool removeSharedMemory(const std::string& name, const bip::shared_memory_object& memory) noexcept
{
    struct stat ours {};
    struct stat named {};
    if (::fstat(memory.get_mapping_handle().handle, &ours) != 0 || ::stat(regionPath(name).c_str(), &named) != 0)
        return false;
    if (ours.st_ino != named.st_ino || ours.st_dev != named.st_dev)
        return false;
    return removeSharedMemory(name);
}

bool isRemoved(const bip::shared_memory_object& memory) noexcept
{
    struct stat status {};
    if (::fstat(memory.get_mapping_handle().handle, &status) != 0)
        return true;
    return status.st_nlink == 0;
}

MappedRegionPtr mapRegion(const SharedMemoryPtr& memory)
{
    return std::make_shared<bip::mapped_region>(*memory, bip::read_write);
}

SizedRegion mapSizedRegion(const SharedMemoryPtr& memory, std::uint32_t size)
{
    if (size == 0)
        return {};
    auto region = mapRegion(memory);
    if (region->get_size() < sizeof(std::uint32_t))
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "region header out of bounds");
    auto* base = static_cast<std::uint8_t*>(region->get_address());
    storeWord(base, static_cast<std::int32_t>(size));
    const auto behindHeader = region->get_size() - sizeof(std::uint32_t);
    return {base + sizeof(std::uint32_t), static_cast<std::uint32_t>(std::min<std::size_t>(size, behindHeader)),
            region};
}

SizedRegion mapSizedRegion(const SharedMemoryPtr& memory)
{
    auto region = mapRegion(memory);
    const auto mapped = region->get_size();
    if (mapped < sizeof(std::uint32_t))
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "region header out of bounds");
    auto* base = static_cast<std::uint8_t*>(region->get_address());
    const auto header = static_cast<std::uint32_t>(loadWord(base));
    // The creator writes the object's own size: the header counts from offset 4 but the layout
    // never reaches the last 4 bytes, so only what the mapping holds behind the header is usable.
    if (header > mapped)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "region header out of bounds");
    const auto usable = std::min<std::size_t>(header, mapped - sizeof(std::uint32_t));
    return {base + sizeof(std::uint32_t), static_cast<std::uint32_t>(usable), region};
}

void cpystrex(char* field, std::size_t capacity, const std::string& text)
{
    if (text.size() >= capacity)
        VARDUN_THROW(vardun::com::exceptions::IllegalArgumentException, "'" + text + "' cpystrex length out of bounds");
    std::memcpy(field, text.c_str(), text.size() + 1);
}

std::string readField(const char* field, std::size_t capacity)
{
    return std::string(field, ::strnlen(field, capacity));
}

std::string createUniqueName()
{
    // The generator is not thread-safe and costly to seed: one per thread.
    thread_local boost::uuids::random_generator generator;
    return boost::uuids::to_string(generator());
}

std::int32_t currentStamp() noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr))));
}

std::int32_t decrementCount(void* word) noexcept
{
    std::atomic_ref<std::int32_t> count(*static_cast<std::int32_t*>(word));
    std::int32_t value = count.load(std::memory_order_acquire);
    while (value > 0) {
        if (count.compare_exchange_weak(value, value - 1, std::memory_order_acq_rel))
            return value - 1;
    }
    return value;
}

// The words live in shared mappings that the i386 bridge maps too: the futex calls are the shared
// (not process-private) ones, which the kernel keys by the page, not by the address. The time-out
// is the kernel's own two-long record, which the plain futex call takes in both builds.
bool waitWord(void* word, std::int32_t expected, std::chrono::steady_clock::time_point until) noexcept
{
    const auto left = until - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero())
        return false;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    struct {
        long seconds;
        long nanoseconds;
    } timeout{long(nanoseconds / 1'000'000'000), long(nanoseconds % 1'000'000'000)};
    ::syscall(SYS_futex, word, FUTEX_WAIT, expected, &timeout, nullptr, 0);
    return true;
}

void wakeWord(void* word) noexcept { ::syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0); }

#if defined(__SANITIZE_THREAD__)
std::mutex& callOrderFor(const void* lock) noexcept
{
    // Locks sit at least 4 bytes apart; a few share a mutex, which only orders them more.
    static std::mutex order[64];
    return order[(reinterpret_cast<std::uintptr_t>(lock) >> 2) % 64];
}
#endif

}  // namespace kel::processing::interprocess
