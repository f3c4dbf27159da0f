#pragma once
// A process-wide table from a hosted plug-in's AEffect record to the object that answers its host
// calls (a VST 2 implementation, an older VST 2 node). The host callback looks entries up on any
// thread, the audio thread included, so a lookup never blocks and never allocates: entries are
// fixed slots of atomics scanned up to the highest slot ever used. Changes (open, close,
// destruction) are serialised by a mutex among themselves.
//
// A lookup answers a Handle that keeps the owner alive while the caller uses it: the owner is
// destroyed on another thread than the plug-in's call (a graph change, the host's window thread),
// so erasing an entry waits until no handle of that slot is left. The erasing thread's own handles
// (a plug-in's call that ends in the destruction of its own owner) are not waited for.
//
// An entry is replaced when the same record opens again (a freed record's address may be reused by
// the next plug-in), and removed only by the object it names, so a late destructor cannot erase the
// entry of a newer plug-in at the same address.

#include <array>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace platform::vst2 {
struct AEffect;
}

namespace processing {

template <class T, int Capacity = 4096>
class EffectTable {
    struct Slot;

public:
    /// An owner found by find, alive until the handle ends. Keep it for one call, on one thread.
    class Handle {
    public:
        Handle() noexcept = default;
        Handle(Handle&& other) noexcept : m_slot(other.m_slot), m_owner(other.m_owner)
        {
            other.m_slot = nullptr;
            other.m_owner = nullptr;
        }
        Handle& operator=(Handle&& other) noexcept
        {
            if (this != &other) {
                release();
                m_slot = other.m_slot;
                m_owner = other.m_owner;
                other.m_slot = nullptr;
                other.m_owner = nullptr;
            }
            return *this;
        }
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
        ~Handle() { release(); }

        T* get() const noexcept { return m_owner; }
        T* operator->() const noexcept { return m_owner; }
        explicit operator bool() const noexcept { return m_owner != nullptr; }

    private:
        friend class EffectTable;
        Handle(Slot* slot, T* owner) noexcept : m_slot(slot), m_owner(owner) {}

        void release() noexcept
        {
            if (m_slot == nullptr)
                return;
            forgetPin(m_slot);
            m_slot->users.fetch_sub(1);
            m_slot = nullptr;
            m_owner = nullptr;
        }

        Slot* m_slot = nullptr;
        T* m_owner = nullptr;
    };

    /// Files `owner` under `effect`, replacing another owner of the same record (whose calls under
    /// way are waited for). Throws std::runtime_error when every slot is taken.
    void insert(platform::vst2::AEffect* effect, T* owner)
    {
        Slot* replaced = nullptr;
        {
            const std::lock_guard<std::mutex> guard(m_mutex);
            const int used = m_used.load(std::memory_order_relaxed);
            int free = -1;
            for (int i = 0; i < used && replaced == nullptr; ++i) {
                auto* key = m_slots[i].key.load();
                if (key == effect) {
                    m_slots[i].owner.store(owner);
                    replaced = &m_slots[i];
                } else if (key == nullptr && free < 0) {
                    free = i;
                }
            }
            if (replaced == nullptr) {
                if (free < 0) {
                    if (used == Capacity)
                        throw std::runtime_error("too many hosted plug-ins");
                    free = used;
                    m_used.store(used + 1, std::memory_order_release);
                }
                m_slots[free].owner.store(owner);
                m_slots[free].key.store(effect);
            }
        }
        if (replaced != nullptr)
            waitForCalls(*replaced);
    }

    /// Removes the entry of `effect` when it names `owner`, then waits until no handle of it is
    /// left on another thread; any other entry stays.
    void erase(platform::vst2::AEffect* effect, T* owner) noexcept
    {
        Slot* erased = nullptr;
        {
            const std::lock_guard<std::mutex> guard(m_mutex);
            const int used = m_used.load(std::memory_order_relaxed);
            for (int i = 0; i < used && erased == nullptr; ++i) {
                if (m_slots[i].key.load() == effect && m_slots[i].owner.load() == owner) {
                    m_slots[i].key.store(nullptr);
                    m_slots[i].owner.store(nullptr);
                    erased = &m_slots[i];
                }
            }
        }
        if (erased != nullptr)
            waitForCalls(*erased);
    }

    /// The owner filed under `effect`, held for the handle's life; an empty handle when there is
    /// none. Any thread; never blocks, never allocates.
    Handle find(platform::vst2::AEffect* effect) noexcept
    {
        if (effect == nullptr)
            return {};
        const int used = m_used.load(std::memory_order_acquire);
        for (int i = 0; i < used; ++i) {
            Slot& slot = m_slots[i];
            if (slot.key.load() != effect)
                continue;
            // Counted first, then looked at again: an eraser that cleared the entry before this
            // count either is seen here, or sees the count and waits (both sides sequentially
            // consistent).
            if (!rememberPin(&slot))
                return {};  // nested past any real plug-in's calls: not answered
            slot.users.fetch_add(1);
            T* owner = slot.owner.load();
            if (slot.key.load() == effect && owner != nullptr)
                return Handle(&slot, owner);
            slot.users.fetch_sub(1);
            forgetPin(&slot);
            return {};
        }
        return {};
    }

private:
    struct Slot {
        std::atomic<platform::vst2::AEffect*> key{nullptr};
        std::atomic<T*> owner{nullptr};
        std::atomic<int> users{0};  // handles of this slot alive now
    };

    // The slots the calling thread holds handles of, so that it never waits for itself. A plain
    // thread-local record: the audio thread allocates nothing for it.
    static constexpr int kMaxPins = 16;
    struct Pins {
        std::array<const Slot*, kMaxPins> slots{};
        int count = 0;
    };
    static Pins& pinsOfThisThread() noexcept
    {
        static thread_local Pins pins;
        return pins;
    }
    static bool rememberPin(const Slot* slot) noexcept
    {
        Pins& pins = pinsOfThisThread();
        if (pins.count == kMaxPins)
            return false;
        pins.slots[static_cast<std::size_t>(pins.count++)] = slot;
        return true;
    }
    static void forgetPin(const Slot* slot) noexcept
    {
        Pins& pins = pinsOfThisThread();
        for (int i = pins.count - 1; i >= 0; --i) {
            if (pins.slots[static_cast<std::size_t>(i)] == slot) {
                pins.slots[static_cast<std::size_t>(i)] = pins.slots[static_cast<std::size_t>(pins.count - 1)];
                --pins.count;
                return;
            }
        }
    }
    static int ownPins(const Slot* slot) noexcept
    {
        const Pins& pins = pinsOfThisThread();
        int count = 0;
        for (int i = 0; i < pins.count; ++i)
            count += pins.slots[static_cast<std::size_t>(i)] == slot ? 1 : 0;
        return count;
    }

    // A call holds its handle only while the plug-in's request is answered.
    static void waitForCalls(const Slot& slot) noexcept
    {
        const int own = ownPins(&slot);
        while (slot.users.load() > own)
            std::this_thread::yield();
    }

    std::mutex m_mutex;
    std::atomic<int> m_used{0};
    std::array<Slot, Capacity> m_slots{};
};

}  // namespace processing
