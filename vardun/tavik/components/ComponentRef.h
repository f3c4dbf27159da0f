#pragma once
// A component held either strongly or weakly. Containers keep their children in it, so a child can
// be owned by the container or only watched by it.

#include <memory>

namespace vardun::tavik::components {

class AComponent;

class ComponentRef {
public:
    ComponentRef() = default;
    /// Holds `strong` strongly; implicit, so a shared component is a ComponentRef wherever one is asked for.
    template <class T>
    ComponentRef(std::shared_ptr<T> strong) : m_strong(std::move(strong))  // NOLINT
    {
    }
    static ComponentRef weak(const std::shared_ptr<AComponent>& component)
    {
        ComponentRef ref;
        ref.m_weak = component;
        return ref;
    }

    /// The strong part when set, else the weak part locked (empty once that component is gone).
    std::shared_ptr<AComponent> get() const { return m_strong ? m_strong : m_weak.lock(); }
    bool isSet() const { return get() != nullptr; }
    bool isStrong() const noexcept { return m_strong != nullptr; }

    bool operator==(const ComponentRef& other) const { return get() == other.get(); }
    bool operator!=(const ComponentRef& other) const { return !(*this == other); }

private:
    std::shared_ptr<AComponent> m_strong;
    std::weak_ptr<AComponent> m_weak;
};

}  // namespace vardun::tavik::components
