/*
 * Serves a Lua state's allocations by rounding each size up to a power-of-two class, then popping
 * a free block of that class or cutting one from the current region. Freed blocks go back to their
 * class list and are never merged with neighbours. When the current region runs short, the pool
 * moves to the spare or, if growth is allowed, to a fresh region. The free lists and the cut
 * position belong to the allocating thread; other threads reach the pool through its atomics.
 */
#include "vardun/lua/StatePool.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vardun::lua {

// Header at the start of a malloc'ed region; blocks are cut from data onward, past the end of the
// declared array. Since data begins 16 bytes in and class sizes are multiples of 16, the cut
// position stays on 16-byte steps.
struct StatePool::Region {
    Region* next;
    std::size_t size;  // bytes from the region's start, header included
    alignas(16) char data[16];
};

namespace {

constexpr std::size_t kHeader = 16;  // a region's own fields before its first block

constexpr std::size_t kSmallest = 16;

}  // namespace

StatePool::StatePool(std::size_t initial, std::size_t maximum)
    : m_regionSize(std::max<std::size_t>(initial, 4096)), m_maximum(std::max(maximum, initial))
{
    static_assert(offsetof(Region, data) == kHeader);
    Region* first = newRegion(m_regionSize);
    if (!first)
        throw std::bad_alloc();
    m_cursor = first->data;
    m_end = reinterpret_cast<char*>(first) + first->size;
    m_currentRest.store(static_cast<std::size_t>(m_end - m_cursor), std::memory_order_relaxed);
}

StatePool::~StatePool()
{
    // The spare, like every region, is on the list.
    for (Region* region = m_regions.exchange(nullptr); region;) {
        Region* next = region->next;
        std::free(region);
        region = next;
    }
}

// Maps a size to its class through the bit width of size - 1: for 100, 99 needs 7 bits, which
// gives class 3 and a 128-byte block. Sizes up to 16, 0 included, map to class 0; those above 64
// MiB give -1.
int StatePool::classOf(std::size_t size) noexcept
{
    if (size <= kSmallest)
        return 0;
    const int bits = static_cast<int>(sizeof(unsigned long long) * 8) - __builtin_clzll(static_cast<unsigned long long>(size - 1));
    const int index = bits - 4;  // 2^bits >= size; class c holds 16 << c bytes
    return index < kClasses ? index : -1;
}

StatePool::Region* StatePool::newRegion(std::size_t size) noexcept
{
    std::size_t reserved = m_reserved.load(std::memory_order_relaxed);
    do {
        // The bytes are claimed before malloc, so threads growing the pool at once cannot pass the
        // maximum together; a failed malloc gives the claim back.
        if (reserved + size > m_maximum)
            return nullptr;
    } while (!m_reserved.compare_exchange_weak(reserved, reserved + size, std::memory_order_relaxed));
    auto* region = static_cast<Region*>(std::malloc(size));
    if (!region) {
        m_reserved.fetch_sub(size, std::memory_order_relaxed);
        return nullptr;
    }
    region->size = size;
    region->next = m_regions.load(std::memory_order_relaxed);
    while (!m_regions.compare_exchange_weak(region->next, region, std::memory_order_release, std::memory_order_relaxed)) {
    }
    return region;
}

void StatePool::retireRest() noexcept
{
    // What is left of the current region becomes free blocks of the largest classes that fit, so
    // switching regions loses nothing.
    while (m_end - m_cursor >= static_cast<std::ptrdiff_t>(kSmallest)) {
        // With 112 bytes left, the passes file blocks of 64, 32 and 16 bytes.
        const auto rest = static_cast<std::size_t>(m_end - m_cursor);
        int c = 0;
        while (c + 1 < kClasses && (kSmallest << (c + 1)) <= rest)
            ++c;
        *reinterpret_cast<void**>(m_cursor) = m_free[c];
        m_free[c] = m_cursor;
        m_cursor += kSmallest << c;
    }
}

bool StatePool::switchRegion(std::size_t blockSize) noexcept
{
    Region* next = nullptr;
    Region* spare = m_spare.load(std::memory_order_acquire);
    // A spare too small for this block stays in its slot for later, smaller requests.
    if (spare && spare->size - kHeader >= blockSize)
        next = m_spare.exchange(nullptr, std::memory_order_acq_rel);
    if (!next && isGrowthAllowed())
        next = newRegion(std::max(m_regionSize, blockSize + kHeader));
    // Failing before retireRest leaves the current region as it was, so smaller blocks can still
    // be cut from it.
    if (!next)
        return false;
    retireRest();
    m_cursor = next->data;
    m_end = reinterpret_cast<char*>(next) + next->size;
    return true;
}

void* StatePool::allocate(std::size_t size) noexcept
{
    const int c = classOf(size);
    if (c < 0)
        return nullptr;
    // A free block holds the link to the next one in its own first bytes, so the lists need no
    // memory of their own.
    if (void* block = m_free[c]) {
        m_free[c] = *static_cast<void**>(block);
        return block;
    }
    const std::size_t blockSize = kSmallest << c;
    if (static_cast<std::size_t>(m_end - m_cursor) < blockSize && !switchRegion(blockSize))
        return nullptr;
    void* block = m_cursor;
    m_cursor += blockSize;
    m_currentRest.store(static_cast<std::size_t>(m_end - m_cursor), std::memory_order_relaxed);
    return block;
}

void StatePool::release(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    const int c = classOf(size);
    if (c < 0)
        return;  // never handed out by this pool
    *static_cast<void**>(block) = m_free[c];
    m_free[c] = block;
}

void* StatePool::reallocate(void* block, std::size_t oldSize, std::size_t newSize) noexcept
{
    if (!block)
        return allocate(newSize);
    if (newSize == 0) {
        release(block, oldSize);
        return nullptr;
    }
    // Growing from 100 to 120 bytes stays in the 128-byte class and keeps the block; growing to
    // 200 moves it to a 256-byte one.
    if (classOf(oldSize) == classOf(newSize))
        return block;
    void* moved = allocate(newSize);
    if (!moved)
        // Lua counts on a shrink never failing; the block is then filed later under its new,
        // smaller size, which only wastes the difference.
        return newSize < oldSize ? block : nullptr;
    std::memcpy(moved, block, std::min(oldSize, newSize));
    release(block, oldSize);
    return moved;
}

void* StatePool::luaAlloc(void* ud, void* ptr, std::size_t oldSize, std::size_t newSize) noexcept
{
    auto* pool = static_cast<StatePool*>(ud);
    if (!ptr)
        return newSize == 0 ? nullptr : pool->allocate(newSize);  // oldSize then names a type
    return pool->reallocate(ptr, oldSize, newSize);
}

void StatePool::addRoom()
{
    if (m_spare.load(std::memory_order_acquire))
        return;
    const std::size_t left = m_maximum - std::min(m_maximum, reserved());
    const std::size_t size = std::min(m_regionSize, left);
    // needsRoom applies the same limit, so it stops asking once less than kLowWater is left under
    // the maximum.
    if (size < kLowWater)
        return;
    Region* region = newRegion(size);
    if (!region)
        return;
    Region* expected = nullptr;
    if (!m_spare.compare_exchange_strong(expected, region, std::memory_order_acq_rel)) {
        // Another addRoom won; this region stays listed and is freed with the pool.
        return;
    }
}

std::size_t StatePool::headroom() const noexcept
{
    // Free blocks on the class lists are not counted, so an allocation may still succeed at zero
    // headroom.
    std::size_t room = m_currentRest.load(std::memory_order_relaxed);
    if (const Region* spare = m_spare.load(std::memory_order_acquire))
        room += spare->size - kHeader;
    return room;
}

bool StatePool::needsRoom() const noexcept
{
    return headroom() < kLowWater && reserved() + kLowWater <= m_maximum;
}

}  // namespace vardun::lua
