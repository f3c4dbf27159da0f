#pragma once
// Sent by a button (through its model's action sender) when it was clicked; carries the button.

#include <memory>

namespace vardun::tavik::components {
class AComponent;
}

namespace vardun::tavik::components::events {

class ActionEvent {
public:
    using ComponentPtr = std::shared_ptr<AComponent>;

    explicit ActionEvent(ComponentPtr source) : m_source(std::move(source)) {}
    const ComponentPtr& getSource() const noexcept { return m_source; }

private:
    ComponentPtr m_source;
};

}  // namespace vardun::tavik::components::events
