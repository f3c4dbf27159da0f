#pragma once
// Tells a component that the tree around it changed: a component got another parent (flag 128) or
// was shown or hidden (flag 256).

#include <cstdint>
#include <memory>

namespace vardun::tavik::components {
class AComponent;
}

namespace vardun::tavik::components::events {

class HierarchyEvent {
public:
    using ComponentPtr = std::shared_ptr<AComponent>;

    static constexpr std::uint32_t HIERARCHY_PARENT_CHANGED = 128;
    static constexpr std::uint32_t HIERARCHY_SHOWING_CHANGED = 256;

    HierarchyEvent(ComponentPtr source, int type, ComponentPtr changed, ComponentPtr changedParent,
                   std::uint32_t changeFlags)
        : m_source(std::move(source)), m_type(type), m_changed(std::move(changed)),
          m_changedParent(std::move(changedParent)), m_changeFlags(changeFlags)
    {
    }

    const ComponentPtr& getSource() const noexcept { return m_source; }
    int getType() const noexcept { return m_type; }
    const ComponentPtr& getChanged() const noexcept { return m_changed; }
    const ComponentPtr& getChangedParent() const noexcept { return m_changedParent; }
    std::uint32_t getChangeFlags() const noexcept { return m_changeFlags; }

private:
    ComponentPtr m_source;
    int m_type;
    ComponentPtr m_changed;
    ComponentPtr m_changedParent;
    std::uint32_t m_changeFlags;
};

}  // namespace vardun::tavik::components::events
