#pragma once
// What the scene browser needs of the circuit to add to it: the component factory's creators (each
// builds a circuit component and its model object for the view) and the circuit controller's
// placement calls. The circuit controller hands the browser controller an implementation when it
// opens the browser. A creator answers empty when it made nothing; the plug-in creator raises
// processing::ShellPluginException for a shell module whose location names no plug-in.
// Window thread only.

#include <memory>
#include <string>

#include "processing/hosting/PluginInfo.h"

namespace vardun::tavik::components {
class AComponent;
}
namespace kel::processing {
class IParameter;
class ModelObject;
}  // namespace kel::processing

namespace kel::gui::components {

class KelCircuidView;
class KelComponent;

class IBrowserCircuit {
public:
    using ViewPtr = std::shared_ptr<KelCircuidView>;
    using ComponentPtr = std::shared_ptr<KelComponent>;
    virtual ~IBrowserCircuit() = default;

    // ---- creators (component factory) ----
    /// A built-in processor node of the view-factory type name ("internal.Volume").
    virtual ComponentPtr createProcessor(const ViewPtr& view, const std::string& typeName) = 0;
    /// A receiver node of the remote channel named `channel`.
    virtual ComponentPtr createRemoteReceiver(const ViewPtr& view, const std::string& channel) = 0;
    virtual ComponentPtr createFreeKnob(const ViewPtr& view) = 0;
    virtual ComponentPtr createHostKnob(const ViewPtr& view, int hostParameter) = 0;
    virtual ComponentPtr createPlugin(const ViewPtr& view, const ::processing::PluginInfo& plugin) = 0;

    // ---- model lookup (circuit controller's view-model map) ----
    /// The model object the view pairs with `component`, or empty.
    virtual std::shared_ptr<processing::ModelObject> findModel(const ViewPtr& view, const ComponentPtr& component) = 0;

    // ---- placement (circuit controller) ----
    virtual void addNode(const ViewPtr& view, const ComponentPtr& node) = 0;
    virtual void placeComponent(const ViewPtr& view, const ComponentPtr& component) = 0;
    /// Adds a knob for `parameter`, connected to `component`.
    virtual void connectParameter(const ViewPtr& view, const ComponentPtr& component,
                                  const std::shared_ptr<processing::IParameter>& parameter) = 0;
};

}  // namespace kel::gui::components
