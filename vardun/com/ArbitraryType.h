#pragma once
// A shared holder of one value of any type. Components keep client properties and layouts receive
// their constraints in it; readers ask for the type they expect and keep their default otherwise.

#include <memory>

#include <boost/any.hpp>

namespace vardun::com {

class ArbitraryType {
public:
    using Ptr = std::shared_ptr<ArbitraryType>;

    /// Wraps a copy of `value` into a new shared holder.
    template <class T>
    static Ptr create(const T& value)
    {
        return Ptr(new ArbitraryType(boost::any(value)));
    }

    /// Copies the held value into `out` when `holder` is set and holds exactly a T; false, with `out`
    /// unchanged, otherwise.
    template <class T>
    static bool get(const Ptr& holder, T& out)
    {
        if (!holder)
            return false;
        if (const T* value = boost::any_cast<T>(&holder->m_value)) {
            out = *value;
            return true;
        }
        return false;
    }

    /// Whether the holder holds a value of type T.
    template <class T>
    bool holds() const noexcept
    {
        return boost::any_cast<T>(&m_value) != nullptr;
    }

private:
    explicit ArbitraryType(boost::any value) : m_value(std::move(value)) {}

    boost::any m_value;
};

}  // namespace vardun::com
