#pragma once
// The saved state of a hosted VST 3 plug-in: a text archive holding the form's version (1), the
// component's state and the controller's state, each as the bytes the plug-in wrote. A blob comes
// back from a stored circuit and is outside input: it is read with the checking state archive, and
// the plug-in is handed its states only after both were read. As hosts do, a separate controller
// learns the component's state from the component's own bytes (setComponentState): once both
// halves are connected, and on every restore between the component's state and its own.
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
    /// Either may be null (a missing one contributes an empty state). `separateController` false: the
    /// component is its own controller, which knows its state already.
    VST3PluginState(platform::vst3::IComponent* component, platform::vst3::IEditController* controller,
                    bool separateController = true) noexcept
        : m_component(component), m_controller(controller), m_separateController(separateController)
    {
    }

    /// Hands the component's current state to a separate controller. A state the component cannot
    /// give, or one the controller refuses, changes nothing: the controller keeps its own values.
    void handToController() const noexcept;

    /// The archive text. std::runtime_error "VST3PluginState::getState failed" when a plug-in's
    /// getState answers kResultFalse.
    std::string getState() const;
    /// Nothing for size 0. The archive's exception for a damaged blob (before any state is set);
    /// std::runtime_error "VST3PluginState::setState failed" when a plug-in's setState answers
    /// kResultFalse. Empty states are not handed over. In order: the component's setState, a separate
    /// controller's setComponentState with the same bytes (its answer is not a refusal of the
    /// state), the controller's setState.
    void setState(int size, const void* data) const;

private:
    platform::vst3::IComponent* m_component;
    platform::vst3::IEditController* m_controller;
    bool m_separateController;
};

}  // namespace kel::processing
