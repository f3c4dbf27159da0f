#pragma once
// Tells a container's listeners that a child was added to it or removed from it.

#include <memory>

namespace vardun::tavik::components {
class AComponent;
}

namespace vardun::tavik::components::events {

class ContainerEvent {
public:
    static constexpr int COMPONENT_ADDED = 0;
    static constexpr int COMPONENT_REMOVED = 1;

    ContainerEvent(std::shared_ptr<AComponent> source, int type, std::shared_ptr<AComponent> child)
        : m_source(std::move(source)), m_type(type), m_child(std::move(child))
    {
    }

    const std::shared_ptr<AComponent>& getSource() const noexcept { return m_source; }
    int getType() const noexcept { return m_type; }
    const std::shared_ptr<AComponent>& getChild() const noexcept { return m_child; }

private:
    std::shared_ptr<AComponent> m_source;
    int m_type;
    std::shared_ptr<AComponent> m_child;
};

}  // namespace vardun::tavik::components::events
