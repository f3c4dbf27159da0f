#pragma once
// The event that tells an object of type T changed; it carries the object.

#include <memory>

namespace vardun::com::events {

template <class T>
class ChangedEvent {
public:
    explicit ChangedEvent(std::shared_ptr<T> changed) : m_changed(std::move(changed)) {}

    const std::shared_ptr<T>& getChanged() const noexcept { return m_changed; }

private:
    std::shared_ptr<T> m_changed;
};

}  // namespace vardun::com::events
