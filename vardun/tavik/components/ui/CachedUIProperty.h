#pragma once
// A UI property value read on every paint or gesture, cached: the store is searched again only
// after the UI manager's change counter moved. The first call's default stands whenever the store has no
// value of exactly type T under the key. Window thread only.

#include <cstdint>
#include <string>
#include <utility>

#include "vardun/tavik/components/ui/UIManager.h"

namespace vardun::tavik::components::ui {

template <class T>
class CachedUIProperty {
public:
    explicit CachedUIProperty(std::string key) : m_key(std::move(key)) {}

    /// The cached value; `defaultValue` counts only on the first call.
    const T& get(const T& defaultValue)
    {
        if (!m_initialised) {
            m_default = defaultValue;
            m_initialised = true;
        }
        if (m_readAt != static_cast<std::int64_t>(UIManager::changeCount)) {
            // A key that went away gives the default again, not the last value read.
            m_value = m_default;
            UIManager::instance().getProperty(m_key, m_value);
            m_readAt = static_cast<std::int64_t>(UIManager::changeCount);
        }
        return m_value;
    }

    const std::string& getKey() const { return m_key; }

private:
    std::string m_key;
    T m_value{};
    T m_default{};
    bool m_initialised = false;
    std::int64_t m_readAt = -1;
};

}  // namespace vardun::tavik::components::ui
