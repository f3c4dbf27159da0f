#pragma once
// The memory of one Lua state, for states that run on the audio thread: Lua's allocations come from
// regions reserved in advance, never from the system while the state is in real-time use.
//
// Blocks are handed out in power-of-two size classes (16 bytes to 64 MiB) from per-class free lists,
// else cut from the current region; Lua tells the size of every block it frees or resizes, so a
// block needs no header. The first region is reserved at construction. Growth:
// - off the audio thread (growth allowed) a region that runs out is followed by a new one at once;
// - in real-time use (setGrowthAllowed(false)) only a spare region prepared beforehand by addRoom
//   can follow; the owner asks its hand-over thread for addRoom when needsRoom() says the headroom
//   fell under kLowWater. Past the maximum, an allocation fails and Lua raises "not enough memory".
// Memory goes back to the system only when the pool is destroyed, after its state was closed.
//
// Threads: allocate/release/reallocate only on the thread that holds the state (its lock orders
// them); addRoom, headroom, needsRoom and reserved on any thread (the spare slot and the counters
// are atomic). No lock anywhere.

#include <atomic>
#include <cstddef>

namespace vardun::lua {

class StatePool {
public:
    static constexpr std::size_t kInitialSize = 16u << 20;
    static constexpr std::size_t kMaximumSize = 64u << 20;
    static constexpr std::size_t kLowWater = 1u << 20;

    /// Reserves the first region of `initial` bytes; the pool never holds more than `maximum`.
    /// std::bad_alloc when the first region cannot be had.
    explicit StatePool(std::size_t initial = kInitialSize, std::size_t maximum = kMaximumSize);
    ~StatePool();
    StatePool(const StatePool&) = delete;
    StatePool& operator=(const StatePool&) = delete;

    /// Lua's allocator over a StatePool passed as `ud` (lua_Alloc's contract).
    static void* luaAlloc(void* ud, void* ptr, std::size_t oldSize, std::size_t newSize) noexcept;

    void* allocate(std::size_t size) noexcept;
    void release(void* block, std::size_t size) noexcept;
    void* reallocate(void* block, std::size_t oldSize, std::size_t newSize) noexcept;

    /// Whether a full region may be reserved from the system when the current one runs out.
    void setGrowthAllowed(bool allowed) noexcept { m_growthAllowed.store(allowed, std::memory_order_relaxed); }
    bool isGrowthAllowed() const noexcept { return m_growthAllowed.load(std::memory_order_relaxed); }

    /// Prepares a spare region (up to the initial size, within the maximum) unless one is waiting.
    /// Off the audio thread: it asks the system for memory.
    void addRoom();
    /// Bytes that can still be cut without the system: the rest of the current region and the spare.
    std::size_t headroom() const noexcept;
    /// The headroom is under kLowWater and the maximum leaves room for more.
    bool needsRoom() const noexcept;
    /// Bytes taken from the system so far (regions and the spare).
    std::size_t reserved() const noexcept { return m_reserved.load(std::memory_order_relaxed); }

private:
    struct Region;

    static int classOf(std::size_t size) noexcept;
    Region* newRegion(std::size_t size) noexcept;
    bool switchRegion(std::size_t blockSize) noexcept;
    void retireRest() noexcept;

    static constexpr int kClasses = 23;  // 16 << 22 = 64 MiB

    void* m_free[kClasses] = {};
    char* m_cursor = nullptr;
    char* m_end = nullptr;
    std::atomic<std::size_t> m_currentRest{0};   // m_end - m_cursor, for readers on other threads
    std::atomic<Region*> m_spare{nullptr};       // prepared by addRoom, taken by the allocating thread
    std::atomic<Region*> m_regions{nullptr};     // every region, for the destructor
    std::atomic<std::size_t> m_reserved{0};
    std::atomic<bool> m_growthAllowed{true};
    std::size_t m_regionSize;
    std::size_t m_maximum;
};

}  // namespace vardun::lua
