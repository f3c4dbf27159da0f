#pragma once
// The saved state of a hosted VST 3 plug-in: a text archive holding the form's version (1), the
// component's state and the controller's state, each as the bytes the plug-in wrote. A blob comes
// back from a stored circuit and is outside input: it is read with the checking state archive, and
// the plug-in is handed its states only after both were read.
//
// Threads: the thread that saves or restores the graph.

#include <string>

namespace platform::vst3 {
class IComponent;
class IEditController;
}  // namespace platform::vst3

namespace kel::processing {

class VST3PluginState {
public:
    /// Either may be null (a missing one contributes an empty state).
    VST3PluginState(platform::vst3::IComponent* component, platform::vst3::IEditController* controller) noexcept
        : m_component(component), m_controller(controller)
    {
    }

    /// The archive text. std::runtime_error "VST3PluginState::getState failed" when a plug-in's
    /// getState answers kResultFalse.
    std::string getState() const;
    /// Nothing for size 0. The archive's exception for a damaged blob (before any state is set);
    /// std::runtime_error "VST3PluginState::setState failed" when a plug-in's setState answers
    /// kResultFalse. Empty states are not handed over.
    void setState(int size, const void* data) const;

private:
    platform::vst3::IComponent* m_component;
    platform::vst3::IEditController* m_controller;
};

}  // namespace kel::processing
