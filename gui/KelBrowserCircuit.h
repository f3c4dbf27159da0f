#pragma once
// The browsers' road into the circuit: creators from the component factory, the model lookup of the
// view-model map and the circuit controller's placement. It holds no state; one instance serves
// every browser of the process. (A class of its own rather than a base of KelControl: the
// controller's placeComponent and addNode would gain overloads that make its callers' calls with a
// derived component pointer ambiguous.) Window thread only.

#include <memory>

#include "gui/components/browsers/IBrowserCircuit.h"

namespace kel::gui {

class KelBrowserCircuit : public components::IBrowserCircuit {
public:
    ComponentPtr createProcessor(const ViewPtr& view, const std::string& typeName) override;
    ComponentPtr createRemoteReceiver(const ViewPtr& view, const std::string& channel) override;
    ComponentPtr createFreeKnob(const ViewPtr& view) override;
    ComponentPtr createHostKnob(const ViewPtr& view, int hostParameter) override;
    /// Raises processing::ShellPluginException for a shell module whose location names no plug-in.
    ComponentPtr createPlugin(const ViewPtr& view, const ::processing::PluginInfo& plugin) override;
    std::shared_ptr<processing::ModelObject> findModel(const ViewPtr& view, const ComponentPtr& component) override;
    /// A processor node through the controller's addNode; any other component is placed.
    void addNode(const ViewPtr& view, const ComponentPtr& node) override;
    void placeComponent(const ViewPtr& view, const ComponentPtr& component) override;
    void connectParameter(const ViewPtr& view, const ComponentPtr& component,
                          const std::shared_ptr<processing::IParameter>& parameter) override;
};

/// The process's browser circuit.
std::shared_ptr<components::IBrowserCircuit> getBrowserCircuit();

}  // namespace kel::gui
