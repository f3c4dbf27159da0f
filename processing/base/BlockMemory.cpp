#include "processing/base/BlockMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "processing/base/AudioThread.h"

namespace processing {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRegions = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRegions = false;
#else
constexpr bool kRegions = true;
#endif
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

class Regions {
public:
    void* take(std::size_t size)
    {
        const std::size_t cut = (size + kStep - 1) / kStep;
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (Released* piece = m_released[cut - 1]) {
            m_released[cut - 1] = piece->next;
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
        return true;
    }

private:
    void addRegion()
    {
        auto* region = static_cast<char*>(std::aligned_alloc(kRegion, kRegion));
        if (region == nullptr)
            throw std::bad_alloc();
        try {
            m_regions.insert(std::upper_bound(m_regions.begin(), m_regions.end(), region), region);
        } catch (...) {
            std::free(region);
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

bool fromRegions(std::size_t size) noexcept
{
    return kRegions && size > 0 && size <= BlockMemory::kLargestPiece;
}

}  // namespace

void* BlockMemory::allocate(std::size_t size)
{
    if (fromRegions(size) && !AudioThread::isCurrent())
        return regions().take(size);
    return ::operator new(std::max<std::size_t>(size, 1), kHeapAlignment);
}

void BlockMemory::release(void* piece, std::size_t size) noexcept
{
    if (piece == nullptr)
        return;
    if (fromRegions(size) && regions().give(piece, size))
        return;
    ::operator delete(piece, kHeapAlignment);
}

}  // namespace processing
