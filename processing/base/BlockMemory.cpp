#include "processing/base/BlockMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <new>
#include <vector>

#include "processing/base/AudioThread.h"

namespace processing {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRegions = false;
#else
constexpr bool kRegions = true;
#endif

constexpr std::size_t kRegion = std::size_t{2} << 20;  // one large page
// Pieces in steps of 16 bytes, as tightly as the heap's but without its headers; from 256 bytes on
// (sample buffers) on whole cache lines.
constexpr std::size_t kStep = 16;
constexpr std::size_t kLine = 64;
constexpr std::size_t kLinedFrom = 256;
constexpr std::size_t kSizes = BlockMemory::kLargestPiece / kStep;
constexpr std::align_val_t kHeapAlignment{kLine};

struct Released {
    Released* next;
};

// Bytes of the pieces handed out. Outside the regions' object so that reading it makes nothing (a
// malloc hook reads it, before any region exists).
constinit std::atomic<std::size_t> s_inUse{0};

class Regions {
public:
    void* take(std::size_t size)
    {
        const std::size_t cut = (size + kStep - 1) / kStep;
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (Released* piece = m_released[cut - 1]) {
            m_released[cut - 1] = piece->next;
            s_inUse.fetch_add(cut * kStep, std::memory_order_relaxed);
            return piece;
        }
        // Every piece of a size is lined up alike, so a released one serves any later request.
        const std::size_t bytes = cut * kStep;
        const std::size_t align = bytes >= kLinedFrom ? kLine : kStep;
        char* next = m_next + (align - reinterpret_cast<std::uintptr_t>(m_next) % align) % align;
        if (m_next == nullptr || next > m_end || static_cast<std::size_t>(m_end - next) < bytes) {
            addRegion();
            next = m_next;
        }
        m_next = next + bytes;
        s_inUse.fetch_add(bytes, std::memory_order_relaxed);
        return next;
    }

    /// False when `piece` lies in none of the regions (the heap gave it).
    bool give(void* piece, std::size_t size) noexcept
    {
        const auto address = reinterpret_cast<std::uintptr_t>(piece);
        auto* region = reinterpret_cast<char*>(address & ~(kRegion - 1));
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!std::binary_search(m_regions.begin(), m_regions.end(), region))
            return false;
        const std::size_t cut = (size + kStep - 1) / kStep;
        auto* released = static_cast<Released*>(piece);
        released->next = m_released[cut - 1];
        m_released[cut - 1] = released;
        s_inUse.fetch_sub(cut * kStep, std::memory_order_relaxed);
        return true;
    }

    /// Gives every region back to the system once no piece is out (the module is unloaded, or the
    /// process ends, with no graph left); with pieces out, they stay.
    void unmapWhenEmpty() noexcept
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (s_inUse.load(std::memory_order_relaxed) != 0)
            return;
        for (char* region : m_regions)
            ::munmap(region, kRegion);
        m_regions.clear();
        m_next = m_end = nullptr;
        std::fill(std::begin(m_released), std::end(m_released), nullptr);
    }

private:
    void addRegion()
    {
        // Mapped, not taken from the heap, so that it can be given back whole: twice the size,
        // then trimmed to one region on a region's boundary (large pages need that alignment).
        void* mapped = ::mmap(nullptr, 2 * kRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        auto* start = static_cast<char*>(mapped);
        auto* region = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + kRegion - 1) & ~(kRegion - 1));
        if (region > start)
            ::munmap(start, static_cast<std::size_t>(region - start));
        if (region + kRegion < start + 2 * kRegion)
            ::munmap(region + kRegion, static_cast<std::size_t>(start + 2 * kRegion - (region + kRegion)));
        try {
            m_regions.insert(std::upper_bound(m_regions.begin(), m_regions.end(), region), region);
        } catch (...) {
            ::munmap(region, kRegion);
            throw;
        }
        // Only a wish: without large pages the region works on small ones.
        ::madvise(region, kRegion, MADV_HUGEPAGE);
        m_next = region;
        m_end = region + kRegion;
    }

    std::mutex m_mutex;
    std::vector<char*> m_regions;  // sorted
    char* m_next = nullptr;
    char* m_end = nullptr;
    Released* m_released[kSizes] = {};
};

Regions& regions()
{
    // Never destroyed: objects may be released while the process's statics are torn down.
    static Regions* const instance = new Regions();
    return *instance;
}

Regions& sampleRegions()
{
    static Regions* const instance = new Regions();
    return *instance;
}

// When the module is unloaded (or the process ends) with no graph object left, its regions go back
// to the system; a host that loads and unloads the plug-in again and again keeps nothing of it.
struct UnmapAtUnload {
    ~UnmapAtUnload()
    {
        regions().unmapWhenEmpty();
        sampleRegions().unmapWhenEmpty();
    }
} s_unmapAtUnload;

bool fromRegions(std::size_t size) noexcept
{
    return kRegions && size > 0 && size <= BlockMemory::kLargestPiece;
}

enum class Kind { Objects, Samples };

// Each kind's regions are made at their first use; take asks for them only off the audio thread.
Regions& regionsOf(Kind kind)
{
    return kind == Kind::Samples ? sampleRegions() : regions();
}

void* take(Kind kind, std::size_t size)
{
    if (fromRegions(size) && !AudioThread::isCurrent())
        return regionsOf(kind).take(size);
    return ::operator new(std::max<std::size_t>(size, 1), kHeapAlignment);
}

void give(Kind kind, void* piece, std::size_t size) noexcept
{
    if (piece == nullptr)
        return;
    if (fromRegions(size) && regionsOf(kind).give(piece, size))
        return;
    ::operator delete(piece, kHeapAlignment);
}

}  // namespace

void* BlockMemory::allocate(std::size_t size)
{
    return take(Kind::Objects, size);
}

void* BlockMemory::allocateSamples(std::size_t size)
{
    return take(Kind::Samples, size);
}

std::size_t BlockMemory::bytesInUse() noexcept
{
    return s_inUse.load(std::memory_order_relaxed);
}

void BlockMemory::release(void* piece, std::size_t size) noexcept
{
    give(Kind::Objects, piece, size);
}

void BlockMemory::releaseSamples(void* piece, std::size_t size) noexcept
{
    give(Kind::Samples, piece, size);
}

}  // namespace processing
