#pragma once
// The demonstration circuit, built as a person would build it in the editor: entry -> Volume ->
// Pan -> exit with the settings of the demo the plug-in loads (tools/demo/DemoCircuit.h), through
// the component factory and the circuit controller (entries left, exits right, each node's default
// knob beside it). The entries and exits the view shows (an editor's) are the ones moved; a view
// without any gets them from the controller. Without `wired` the link from Pan to the exit is left
// out. Shared by corvane-circuit-view and the tests that build it in their own process.

#include <memory>
#include <vector>

#include "gui/components/circuit/KelIO.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/KelCircuidView.h"

namespace corvane::tools {

struct DemoCircuit {
    std::vector<std::shared_ptr<kel::gui::components::KelIO>> entries;
    std::vector<std::shared_ptr<kel::gui::components::KelIO>> exits;
    kel::gui::components::KelProcessorNode::Ptr volume;
    kel::gui::components::KelProcessorNode::Ptr pan;
    std::shared_ptr<kel::gui::components::KelParameter> volumeKnob;
    std::shared_ptr<kel::gui::components::KelParameter> panKnob;
};

/// The view must be registered with a plug-in instance and lie in a window with the circuit look.
DemoCircuit buildDemoCircuit(const kel::gui::components::KelCircuidView::Ptr& view, bool wired);

/// The knob the controller gave `node` by default; empty when there is none.
std::shared_ptr<kel::gui::components::KelParameter> defaultKnobOf(const kel::gui::components::KelCircuidView& view,
                                                                  const kel::gui::components::KelProcessorNode::Ptr& node);

}  // namespace corvane::tools
