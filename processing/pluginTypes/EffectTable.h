#pragma once
// A process-wide table from a hosted plug-in's AEffect record to the object that answers its host
// calls (a VST 2 implementation, an older VST 2 node). The host callback looks entries up on any
// thread, the audio thread included, so a lookup never blocks and never allocates: entries are
// fixed slots of atomics scanned up to the highest slot ever used. Changes (open, close,
// destruction) are serialised by a mutex among themselves.
//
// An entry is replaced when the same record opens again (a freed record's address may be reused by
// the next plug-in), and removed only by the object it names, so a late destructor cannot erase the
// entry of a newer plug-in at the same address.

#include <array>
#include <atomic>
#include <mutex>
#include <stdexcept>

namespace platform::vst2 {
struct AEffect;
}

namespace processing {

template <class T, int Capacity = 4096>
class EffectTable {
public:
    /// Files `owner` under `effect`, replacing another owner of the same record. Throws
    /// std::runtime_error when every slot is taken.
    void insert(platform::vst2::AEffect* effect, T* owner)
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        const int used = m_used.load(std::memory_order_relaxed);
        int free = -1;
        for (int i = 0; i < used; ++i) {
            auto* key = m_slots[i].key.load(std::memory_order_relaxed);
            if (key == effect) {
                m_slots[i].owner.store(owner, std::memory_order_release);
                return;
            }
            if (key == nullptr && free < 0)
                free = i;
        }
        if (free < 0) {
            if (used == Capacity)
                throw std::runtime_error("too many hosted plug-ins");
            free = used;
            m_used.store(used + 1, std::memory_order_release);
        }
        m_slots[free].owner.store(owner, std::memory_order_release);
        m_slots[free].key.store(effect, std::memory_order_release);
    }

    /// Removes the entry of `effect` when it names `owner`; any other entry stays.
    void erase(platform::vst2::AEffect* effect, T* owner) noexcept
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        const int used = m_used.load(std::memory_order_relaxed);
        for (int i = 0; i < used; ++i) {
            if (m_slots[i].key.load(std::memory_order_relaxed) == effect &&
                m_slots[i].owner.load(std::memory_order_relaxed) == owner) {
                m_slots[i].key.store(nullptr, std::memory_order_release);
                m_slots[i].owner.store(nullptr, std::memory_order_release);
            }
        }
    }

    /// The owner filed under `effect`, or null. Any thread; never blocks.
    T* find(platform::vst2::AEffect* effect) const noexcept
    {
        if (effect == nullptr)
            return nullptr;
        const int used = m_used.load(std::memory_order_acquire);
        for (int i = 0; i < used; ++i) {
            if (m_slots[i].key.load(std::memory_order_acquire) == effect)
                return m_slots[i].owner.load(std::memory_order_acquire);
        }
        return nullptr;
    }

private:
    struct Slot {
        std::atomic<platform::vst2::AEffect*> key{nullptr};
        std::atomic<T*> owner{nullptr};
    };

    std::mutex m_mutex;
    std::atomic<int> m_used{0};
    std::array<Slot, Capacity> m_slots{};
};

}  // namespace processing
