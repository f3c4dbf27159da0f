#pragma once
// The event that tells a named property changed from one value to another. The values travel as a
// pair (old, new) of one value type in a type-erased holder.

#include <string>
#include <utility>

#include <boost/any.hpp>

namespace vardun::com::events {

class PropertyChanged {
public:
    PropertyChanged() = default;

    template <class T>
    PropertyChanged(std::string name, const T& oldValue, const T& newValue)
        : m_name(std::move(name)), m_values(std::pair<T, T>(oldValue, newValue))
    {
    }

    const std::string& getName() const noexcept { return m_name; }

    /// Copies the (old, new) pair into `out` when the event holds a pair of exactly type T; false,
    /// with `out` unchanged, when it holds nothing or another type.
    template <class T>
    bool getValues(std::pair<T, T>& out) const
    {
        if (m_values.empty())
            return false;
        try {
            out = boost::any_cast<std::pair<T, T>>(m_values);
            return true;
        } catch (const boost::bad_any_cast&) {
            return false;
        }
    }

private:
    std::string m_name;
    boost::any m_values;
};

}  // namespace vardun::com::events
