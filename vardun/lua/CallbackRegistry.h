#pragma once
// A process-wide map from a bound object's uid to what a native function needs to reach that
// object. Every Lua state of the process shares it (several script plug-ins on the audio thread, the
// editor's state on the window thread), so each operation takes the registry's own guard, and only
// for the lookup: nothing that can call into Lua runs under it, since a garbage collection inside
// Lua may come back to erase entries.

#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vardun::lua {

template <class Entry>
class CallbackRegistry {
public:
    /// Stores `entry` under `uid`, replacing what was there. Any thread.
    void set(const std::string& uid, Entry entry)
    {
        {
            std::unique_lock lock(m_guard);
            auto [where, inserted] = m_entries.try_emplace(uid);
            std::swap(where->second, entry);
        }
        // `entry` now holds what was replaced, released after the guard like erase's.
    }

    /// Copies the entry under `uid` into `out`; false when there is none. Any thread, no allocation
    /// beyond what copying the entry needs.
    bool find(std::string_view uid, Entry& out) const
    {
        std::shared_lock lock(m_guard);
        auto found = m_entries.find(uid);
        if (found == m_entries.end())
            return false;
        out = found->second;
        return true;
    }

    /// Removes the entry under `uid`; an absent uid is no error. Any thread.
    void erase(std::string_view uid)
    {
        Entry removed{};  // released after the guard, in case its destructor ends an object
        {
            std::unique_lock lock(m_guard);
            auto found = m_entries.find(uid);
            if (found == m_entries.end())
                return;
            removed = std::move(found->second);
            m_entries.erase(found);
        }
    }

    bool contains(std::string_view uid) const
    {
        std::shared_lock lock(m_guard);
        return m_entries.find(uid) != m_entries.end();
    }

    std::size_t size() const
    {
        std::shared_lock lock(m_guard);
        return m_entries.size();
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };

    mutable std::shared_mutex m_guard;  // guards m_entries; taken by every thread that binds, calls or collects
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> m_entries;
};

}  // namespace vardun::lua
