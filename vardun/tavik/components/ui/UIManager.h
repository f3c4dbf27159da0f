#pragma once
// The process-wide store behind the look and feel: UI property values under keys such as
// "Button.normal", and the look and feel each window's root component was built with. Readers that
// cache property values compare changeCount with the value they last read at.
// Window thread only: nothing here is guarded.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "vardun/com/ArbitraryType.h"

namespace vardun::tavik::components {
class AComponent;
}

namespace vardun::tavik::components::ui {

class ALookAndFeel;

/// The C++ type of the UI properties stored as "long" (a 32-bit Windows long in the original
/// vocabulary): writers and readers of those keys both use this alias.
using UILong = long;

class UIManager {
public:
    using ComponentPtr = std::shared_ptr<AComponent>;
    using LookAndFeelPtr = std::shared_ptr<ALookAndFeel>;

    /// Raised by one in every installLookAndFeel and whenever a look and feel reloads its values;
    /// never reset.
    static inline std::uint32_t changeCount = 0;

    /// The singleton, created on first use. After its destruction at exit the first call raises
    /// std::logic_error "Dead Reference Detected"; a later call makes a new, empty manager.
    static UIManager& instance();

    /// The value under `key`; empty when missing.
    vardun::com::ArbitraryType::Ptr getProperty(const std::string& key) const;
    /// Stores `value` under `key`; leaves changeCount alone.
    void putProperty(const std::string& key, const vardun::com::ArbitraryType::Ptr& value);
    template <class T>
    bool getProperty(const std::string& key, T& out) const
    {
        return vardun::com::ArbitraryType::get(getProperty(key), out);
    }

    /// Files `lookAndFeel` for `root` (holding both), lets the root install its UI from it and raises
    /// changeCount.
    void installLookAndFeel(const ComponentPtr& root, const LookAndFeelPtr& lookAndFeel);
    LookAndFeelPtr getLookAndFeel(const ComponentPtr& root) const;
    /// Releases the entry of `root`; nothing when there is none.
    void removeLookAndFeel(const ComponentPtr& root);
    /// Raises changeCount: a look and feel that reloaded its values tells the cached readers.
    static void valuesChanged() { ++changeCount; }

    /// Tests only: forgets every property (the look-and-feel markers too) and raises changeCount, so
    /// the next install files its defaults again and the cached readers read anew.
    void resetPropertiesForTest();

    ~UIManager();

private:
    UIManager() = default;

    std::unordered_map<ComponentPtr, LookAndFeelPtr> m_lookAndFeels;
    std::unordered_map<std::string, vardun::com::ArbitraryType::Ptr> m_properties;
};

}  // namespace vardun::tavik::components::ui
